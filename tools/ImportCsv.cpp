// shelfmark-export --from-csv: a new catalogue from a CSV, its columns known by their headers.
#include "CatalogueTool.h"
#include "CsvTable.h"
#include "FieldNames.h"
#include "FieldRule.h"
#include "NewCatalogue.h"
#include "ToolSupport.h"
#include "Windows1252.h"

#include <QFile>

namespace shelfmark::tools {
namespace {

constexpr qsizetype kRecordsPerPiece = kPieceSize / BookRecord::Size;

// The columns of the CSV, from its header row: the field each one goes to, or none for a
// column skipped.
using ColumnMap = QList<std::optional<Field>>;

// Header names a CSV may give a field besides the field's own name and its caption in the
// window: those of a common book-list export.
struct Alias {
    const char *name;
    Field field;
};
constexpr Alias kAliases[] = {
    {"Year Published", Field::Year},
    {"Original Publication Year", Field::Year},
    {"Number of Pages", Field::Pages},
};

// The field a header names, compared without regard to case or outer blanks.
std::optional<Field> fieldNamed(const QString &header)
{
    const QString name = header.trimmed();
    for (const FieldNames &names : kFieldNames) {
        if (QLatin1String(names.name).compare(name, Qt::CaseInsensitive) == 0
            || QLatin1String(names.caption).compare(name, Qt::CaseInsensitive) == 0)
            return names.field;
    }
    for (const Alias &alias : kAliases) {
        if (QLatin1String(alias.name).compare(name, Qt::CaseInsensitive) == 0)
            return alias.field;
    }
    return std::nullopt;
}

QLatin1String columnName(Field field) { return QLatin1String(fieldNames(field).name); }

// The column map of a header row. False (with the reasons on err) unless every column is a
// field named once, a column with no name, or --ignore-unknown skips it; a Title column is
// needed.
bool readHeader(const CsvRow &header, const QString &csvName, const ImportOptions &options,
                ColumnMap &columns, QTextStream &err)
{
    columns.clear();
    bool sound = true;
    for (qsizetype c = 0; c < header.values.size(); ++c) {
        const QString &name = header.values.at(c);
        const QString where =
            QStringLiteral("%1, line %2, column %3").arg(csvName).arg(header.line).arg(c + 1);
        std::optional<Field> field = fieldNamed(name);
        if (field && columns.contains(field)) {
            if (!options.ignoreUnknown) {
                err << where << ": the header names " << columnName(*field) << " twice (as \""
                    << shown(name) << "\"); --ignore-unknown keeps the first\n";
                sound = false;
            }
            field.reset();
        } else if (!field && !name.trimmed().isEmpty() && !options.ignoreUnknown) {
            err << where << ": the header names \"" << shown(name)
                << "\", which is no field of a record; --ignore-unknown skips such columns\n";
            sound = false;
        }
        columns.append(field);
    }
    if (sound && !columns.contains(Field::Title)) {
        err << csvName << ", line " << header.line << ": the header has no Title column\n";
        sound = false;
    }
    return sound;
}

// The first character of text that Windows-1252 cannot hold, or a null QString.
QString unstorableCharacter(const QString &text, const QByteArray &encoded)
{
    if (!encoded.contains('?'))
        return QString();
    const QString stored = decodeWindows1252(encoded);
    for (qsizetype i = 0, j = 0; i < text.size(); ++i, ++j) {
        const bool pair =
            text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        if (stored[j] != text[i])
            return text.mid(i, pair ? 2 : 1);
        i += pair ? 1 : 0;
    }
    return QString();
}

QString described(const QString &character)
{
    const char32_t code = character.size() == 2
                              ? QChar::surrogateToUcs4(character.at(0), character.at(1))
                              : character.at(0).unicode();
    return QStringLiteral("\"%1\" (U+%2)")
        .arg(shown(character),
             QStringLiteral("%1").arg(uint(code), 4, 16, QLatin1Char('0')).toUpper());
}

// text in NFC: text itself, or the composed form kept in storage. NFC changes nothing in text
// without a combining mark or a character that composes, all of which lie from U+0300 up.
const QString &composed(const QString &text, QString &storage)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x300) {
            storage = text.normalized(QString::NormalizationForm_C);
            return storage;
        }
    }
    return text;
}

// A record from one row; false (with the reasons on err) when the row breaks a rule.
bool recordFromRow(const CsvRow &row, qint64 number, const ColumnMap &columns,
                   const QStringList &header, const ImportOptions &options, BookRecord &record,
                   QTextStream &err)
{
    if (row.values.size() != columns.size()) {
        err << "record " << number << " (line " << row.line << "): " << row.values.size()
            << " values where the header has " << columns.size() << "; not written\n";
        return false;
    }
    record.clear();
    bool sound = true;
    for (qsizetype c = 0; c < columns.size(); ++c) {
        // Only a message needs it: made on demand, it costs nothing on the common path.
        const auto where = [&] {
            return QStringLiteral("record %1 (line %2, column %3)")
                .arg(number)
                .arg(row.line)
                .arg(c + 1);
        };
        const std::optional<Field> field = columns.at(c);
        if (!field) {
            if (!row.values.at(c).isEmpty() && header.at(c).trimmed().isEmpty()
                && !options.ignoreUnknown) {
                err << where() << ": a value under no header; not written\n";
                sound = false;
            }
            continue;
        }
        QString composedValue;
        const QString &value = composed(row.values.at(c), composedValue);
        QByteArray encoded = encodeWindows1252(value);
        const QString bad = unstorableCharacter(value, encoded);
        if (!bad.isNull()) {
            if (!options.replaceUnstorable) {
                err << where() << ": " << columnName(*field) << " holds " << described(bad)
                    << ", which a catalogue cannot store (Windows-1252); not written (--replace "
                       "stores it as \"?\")\n";
                sound = false;
                continue;
            }
            err << where() << ": " << columnName(*field) << " holds " << described(bad)
                << "; stored as \"?\"\n";
        }
        qsizetype nuls = 0;
        const QByteArray bytes = FieldRule::normalized(std::move(encoded), &nuls);
        if (nuls > 0)
            err << where() << ": " << columnName(*field) << " holds " << plural(nuls, "NUL", "NULs")
                << ", left out\n";
        const int width = fieldWidth(*field);
        if (bytes.size() > width) {
            if (options.cutLongFields) {
                err << where() << ": " << columnName(*field) << " is " << bytes.size()
                    << " bytes; cut to its " << FieldRule::fittingLength(bytes, width) << '\n';
            } else {
                err << where() << ": " << columnName(*field) << " is " << bytes.size()
                    << " bytes, more than its " << width << "; not written\n";
                sound = false;
            }
        }
        record.SetField(*field, bytes);
    }
    return sound;
}

} // namespace

int importCsv(const QString &csvPath, const QString &outPath, const ImportOptions &options,
              QTextStream &out, QTextStream &err)
{
    const QString csvName = fileName(csvPath);
    QFile csvFile;
    if (!openInput(csvFile, csvPath, err))
        return ExitFailed;
    NewCatalogue file(outPath, options.replaceExisting, err);
    if (!file.claim())
        return ExitFailed;
    CsvReader reader(csvFile, options.encoding, options.delimiter);
    if (!reader.isValid()) {
        err << reader.error() << '\n';
        return ExitFailed;
    }
    CsvRow header;
    if (!reader.next(header)) {
        err << csvName
            << (reader.error().isEmpty() ? QStringLiteral(": no header row")
                                         : QStringLiteral(", ") + reader.error())
            << '\n';
        return ExitFailed;
    }
    ColumnMap columns;
    if (!readHeader(header, csvName, options, columns, err) || !file.create())
        return ExitFailed;

    QByteArray piece;
    piece.reserve(kRecordsPerPiece * BookRecord::Size);
    qint64 written = 0;
    qint64 refused = 0;
    BookRecord record;
    CsvRow row;
    for (qint64 number = 1; reader.next(row); ++number) {
        if (!recordFromRow(row, number, columns, header.values, options, record, err)) {
            ++refused;
            continue;
        }
        if (refused > 0)
            continue;
        piece.append(record.bytes().data(), BookRecord::Size);
        ++written;
        if (piece.size() >= kRecordsPerPiece * BookRecord::Size) {
            if (!file.write(piece.constData(), piece.size()))
                return ExitFailed;
            piece.resize(0); // keeps its room: no new allocation per piece
        }
    }
    if (!reader.error().isEmpty()) {
        err << csvName << ", " << reader.error() << '\n';
        return ExitFailed;
    }
    if (refused > 0) {
        err << plural(refused, "record was", "records were") << " refused, so " << file.name()
            << " was not written"
            << (options.cutLongFields ? "" : " (--cut shortens long fields instead)") << '\n';
        return ExitDamaged;
    }
    if (!file.write(piece.constData(), piece.size()) || !file.commit())
        return ExitFailed;
    out << file.name() << ": " << plural(written, "record", "records") << " written\n";
    return ExitOk;
}

} // namespace shelfmark::tools
