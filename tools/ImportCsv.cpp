// shelfmark-export --from-csv: a new catalogue from a CSV, its columns known by their headers.
#include "CatalogueTool.h"
#include "CsvTable.h"
#include "FieldNames.h"
#include "FieldRule.h"
#include "ImportColumns.h"
#include "KnownColumns.h"
#include "NewCatalogue.h"
#include "ToolSupport.h"
#include "Windows1252.h"

#include <QFile>

#include <algorithm>

namespace shelfmark::tools {
namespace {

constexpr qsizetype kRecordsPerPiece = kPieceSize / BookRecord::Size;

// A value as long as this is longer than any field, however a line break or a combining mark
// counts: what the reader keeps of a value, so that one never closed cannot fill memory.
constexpr qsizetype kValueLimit = 8 * 1024;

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

// What became of a row besides being a record.
enum class RowShape { Record, Empty, Short };

// Whether every value of the row is empty and none is quoted: a row of delimiters only, as
// spreadsheets leave below the data (--csv quotes the first value of an empty record).
bool isEmptyRow(const CsvRow &row)
{
    return !row.quoted && row.cut.isEmpty()
           && std::all_of(row.values.cbegin(), row.values.cend(),
                          [](const QString &value) { return value.isEmpty(); });
}

// The value field takes from the row: the first of its columns that is not empty, as people's
// files hold it (asStored); column is set to where it came from, or -1.
QString valueFor(const CsvRow &row, const ImportColumns &columns, Field field, qsizetype &column)
{
    column = -1;
    for (const qsizetype c : columns.sourcesOf(field)) {
        if (c >= row.values.size())
            continue;
        QString value = asStored(field, row.values.at(c));
        if (!value.isEmpty() || column < 0) {
            column = c;
            if (!value.isEmpty())
                return value;
        }
    }
    return QString();
}

// A record from one row; false (with the reasons on err) when the row breaks a rule.
bool recordFromRow(const CsvRow &row, qint64 number, const ImportColumns &columns,
                   const ImportOptions &options, BookRecord &record, RowShape &shape,
                   QTextStream &err)
{
    shape = RowShape::Record;
    if (isEmptyRow(row)) {
        shape = RowShape::Empty;
        return true;
    }
    if (row.count > columns.count()) {
        err << "record " << number << " (line " << row.line << "): " << row.count
            << " values where the header has " << columns.count() << "; not written\n";
        return false;
    }
    if (row.count < columns.count())
        shape = RowShape::Short;
    record.clear();
    bool sound = true;
    for (qsizetype c = 0; c < row.values.size(); ++c) {
        if (columns.isUnnamed(c) && !row.values.at(c).isEmpty() && !options.ignoreUnknown) {
            err << "record " << number << " (line " << row.line << ", column " << c + 1
                << "): a value under no header; not written\n";
            sound = false;
        }
    }
    for (const FieldNames &names : kFieldNames) {
        const Field field = names.field;
        qsizetype c = -1;
        const QString found = valueFor(row, columns, field, c);
        if (c < 0)
            continue;
        // Only a message needs it: made on demand, it costs nothing on the common path.
        const auto where = [&] {
            return QStringLiteral("record %1 (line %2, column %3)")
                .arg(number)
                .arg(row.line)
                .arg(c + 1);
        };
        const int width = fieldWidth(field);
        const auto cut = std::find_if(row.cut.cbegin(), row.cut.cend(),
                                      [&](const auto &entry) { return entry.first == c; });
        if (cut != row.cut.cend() && !options.cutLongFields) {
            err << where() << ": " << columnName(field) << " is " << cut->second
                << " characters, more than its " << width << " bytes; not written\n";
            sound = false;
            continue;
        }
        QString composedValue;
        const QString &value = composed(found, composedValue);
        QByteArray encoded = encodeWindows1252(value);
        const QString bad = unstorableCharacter(value, encoded);
        if (!bad.isNull()) {
            if (!options.replaceUnstorable) {
                err << where() << ": " << columnName(field) << " holds " << described(bad)
                    << ", which a catalogue cannot store (Windows-1252); not written (--replace "
                       "stores it as \"?\")\n";
                sound = false;
                continue;
            }
            err << where() << ": " << columnName(field) << " holds " << described(bad)
                << "; stored as \"?\"\n";
        }
        qsizetype nuls = 0;
        const QByteArray bytes = FieldRule::normalized(std::move(encoded), &nuls);
        if (nuls > 0)
            err << where() << ": " << columnName(field) << " holds " << plural(nuls, "NUL", "NULs")
                << ", left out\n";
        if (bytes.size() > width || cut != row.cut.cend()) {
            if (options.cutLongFields) {
                err << where() << ": " << columnName(field) << " is "
                    << (cut != row.cut.cend() ? cut->second : bytes.size())
                    << (cut != row.cut.cend() ? " characters" : " bytes") << "; cut to its "
                    << FieldRule::fittingLength(bytes, width) << '\n';
            } else {
                err << where() << ": " << columnName(field) << " is " << bytes.size()
                    << " bytes, more than its " << width << "; not written\n";
                sound = false;
            }
        }
        record.SetField(field, bytes);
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
    reader.setLimits(ImportColumns::NameLimit, ImportColumns::ColumnLimit + 1);
    if (!reader.next(header)) {
        err << csvName
            << (reader.error().isEmpty() ? QStringLiteral(": no header row")
                                         : QStringLiteral(", ") + reader.error())
            << '\n';
        return ExitFailed;
    }
    if (!reader.notice().isEmpty())
        out << csvName << ": " << reader.notice() << '\n';
    ImportColumns columns;
    if (!columns.read(header, csvName, options, err) || !file.create())
        return ExitFailed;
    out << columns.report(csvName);
    // One value more than the header has tells a row that is too long.
    reader.setLimits(kValueLimit, columns.count() + 1);

    QByteArray piece;
    piece.reserve(kRecordsPerPiece * BookRecord::Size);
    qint64 written = 0;
    qint64 refused = 0;
    qint64 emptyRows = 0;
    qint64 shortRows = 0;
    BookRecord record;
    CsvRow row;
    RowShape shape = RowShape::Record;
    for (qint64 number = 1; reader.next(row);) {
        if (!recordFromRow(row, number, columns, options, record, shape, err)) {
            ++refused;
            ++number;
            continue;
        }
        if (shape == RowShape::Empty) {
            ++emptyRows;
            continue;
        }
        ++number;
        shortRows += shape == RowShape::Short ? 1 : 0;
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
    if (emptyRows > 0)
        out << plural(emptyRows, "empty row", "empty rows") << " skipped\n";
    if (shortRows > 0)
        out << plural(shortRows, "row was", "rows were")
            << " shorter than the header; the values missing at its end are empty\n";
    return ExitOk;
}

} // namespace shelfmark::tools
