#include "CatalogueTool.h"

#include "BookRecord.h"
#include "CatalogueLock.h"
#include "CsvTable.h"
#include "DataFile.h"
#include "FieldRule.h"
#include "IoResult.h"
#include "Journal.h"
#include "ReplacementFile.h"
#include "SystemFile.h"
#include "Windows1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <functional>
#include <unistd.h>

namespace shelfmark::tools {
namespace {

constexpr std::array<Field, FieldCount> kFields = {
    Field::Title, Field::Author, Field::Year,  Field::Publisher, Field::Description,
    Field::ISBN,  Field::Type,   Field::Pages, Field::Price,
};

// Output and records go out in pieces of about this size.
constexpr qsizetype kPieceSize = 1 << 20;
constexpr qsizetype kRecordsPerPiece = kPieceSize / BookRecord::Size;

QString columnName(Field field)
{
    switch (field) {
    case Field::Title: return QStringLiteral("Title");
    case Field::Author: return QStringLiteral("Author");
    case Field::Year: return QStringLiteral("Year");
    case Field::Publisher: return QStringLiteral("Publisher");
    case Field::Description: return QStringLiteral("Description");
    case Field::ISBN: return QStringLiteral("ISBN");
    case Field::Type: return QStringLiteral("Type");
    case Field::Pages: return QStringLiteral("Pages");
    case Field::Price: return QStringLiteral("Price");
    }
    return QString();
}

// Header names a CSV may give a field, besides the field's own: those of a common book-list
// export, and the main window's caption. Compared without regard to case or outer blanks.
struct Alias {
    const char *name;
    Field field;
};
constexpr Alias kAliases[] = {
    {"Year Published", Field::Year},
    {"Original Publication Year", Field::Year},
    {"Number of Pages", Field::Pages},
    {"No. of pages", Field::Pages},
};

std::optional<Field> fieldNamed(const QString &header)
{
    const QString name = header.trimmed();
    for (const Field field : kFields) {
        if (columnName(field).compare(name, Qt::CaseInsensitive) == 0)
            return field;
    }
    for (const Alias &alias : kAliases) {
        if (QLatin1String(alias.name).compare(name, Qt::CaseInsensitive) == 0)
            return alias.field;
    }
    return std::nullopt;
}

// The field as stored, padding dropped: the bytes as they are, so that importing the text
// gives back the same bytes.
QString fieldValue(const BookRecord &record, Field field)
{
    return decodeWindows1252(trimTrailingSpaces(record.rawField(field)));
}

QString fileName(const QString &path)
{
    return path == QLatin1String("-") ? QStringLiteral("stdin") : QFileInfo(path).fileName();
}

// Text from a file, fit for a message on a terminal: control characters as \xHH, so that a
// NUL or a CR cannot cut or garble the line.
QString shown(QStringView text)
{
    QString result;
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0))
            result += QStringLiteral("\\x")
                      + QStringLiteral("%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
        else
            result += c;
    }
    return result;
}

QString plural(qint64 count, const char *one, const char *many)
{
    return QStringLiteral("%1 %2").arg(count).arg(QLatin1String(count == 1 ? one : many));
}

// Why path cannot be opened when its folder is missing, which the system's reason leaves
// unsaid; else the system's reason.
QString whyNot(const QString &path, const QString &reason)
{
    const QFileInfo info(path);
    if (!info.dir().exists())
        return QStringLiteral("the folder %1 does not exist").arg(info.path());
    return reason;
}

// Opens path, or standard input for "-", for reading; says why not on err. Read in sequence,
// so a pipe serves as well as a file.
bool openInput(QFile &file, const QString &path, QTextStream &err)
{
    const bool opened = path == QLatin1String("-")
                            ? file.open(STDIN_FILENO, QIODevice::ReadOnly)
                            : (file.setFileName(path), file.open(QIODevice::ReadOnly));
    if (opened)
        return true;
    err << "Cannot open " << fileName(path) << ": " << whyNot(path, file.errorString()) << '\n';
    return false;
}

// A catalogue read from its start to its end, a piece at a time, from a file or a pipe. A last
// fragment long enough to count as a record is one, its missing bytes spaces, as the program
// reads it.
class RecordStream
{
public:
    bool open(const QString &path, QTextStream &err)
    {
        m_name = fileName(path);
        // A change a dead ShelfMark left half made is finished first, as the window would.
        if (path != QLatin1String("-")) {
            Journal::Found found = Journal::Found::Nothing;
            const IoResult recovered = Journal::recoverIfFree(path, found);
            if (!recovered)
                err << recovered.what() << ": " << recovered.reason() << '\n';
            if (found == Journal::Found::Dropped)
                err << "A change to " << m_name
                    << " that a power cut or a crash cut short before it was stored is dropped\n";
        }
        return openInput(m_file, path, err);
    }

    // The next record; false at the end, or on a failed read (then failed() is true).
    bool next(BookRecord &record)
    {
        if (m_at + BookRecord::Size > m_block.size() && !refill())
            return false;
        const qsizetype take = std::min<qsizetype>(BookRecord::Size, m_block.size() - m_at);
        record.clear();
        std::memcpy(record.data(), m_block.constData() + m_at, size_t(take));
        m_at += take;
        ++m_count;
        return true;
    }

    bool failed(QTextStream &err) const
    {
        if (m_file.error() == QFileDevice::NoError)
            return false;
        err << "Cannot read " << m_name << ": " << m_file.errorString() << '\n';
        return true;
    }

    const QString &name() const { return m_name; }
    qint64 length() const { return m_length; }
    qint32 count() const { return m_count; }

    // The bytes past the last whole record: too few to count (the program ignores them, and
    // an added record overwrites them), or enough to count as a record whose missing bytes
    // read as spaces. Empty when the file ends on a record boundary.
    QString partialRecordNote() const
    {
        const qint64 rest = m_length % BookRecord::Size;
        if (rest == 0)
            return QString();
        const qint32 count = DataFile::recordsForLength(m_length);
        if (rest < (BookRecord::Size + 1) / 2)
            return QStringLiteral("%1 ends in %2 after record %3: too few to count as a "
                                  "record, so ShelfMark ignores them and the next added record "
                                  "overwrites them")
                .arg(m_name, plural(rest, "stray byte", "stray bytes"))
                .arg(count);
        return QStringLiteral("%1 ends in a partial record: record %2 holds only %3 of its %4 "
                              "bytes; ShelfMark reads the missing %5 as spaces")
            .arg(m_name)
            .arg(count)
            .arg(rest)
            .arg(BookRecord::Size)
            .arg(BookRecord::Size - rest);
    }

private:
    bool refill()
    {
        m_block.remove(0, m_at);
        m_at = 0;
        while (!m_ended && m_block.size() < kRecordsPerPiece * BookRecord::Size) {
            const QByteArray piece =
                m_file.read(kRecordsPerPiece * BookRecord::Size - m_block.size());
            if (piece.isEmpty()) {
                m_ended = true;
                break;
            }
            m_length += piece.size();
            m_block += piece;
        }
        if (m_block.size() >= BookRecord::Size)
            return true;
        // What is left at the end: a record when the count takes it as one.
        const bool lastRecord = !m_block.isEmpty() && DataFile::recordsForLength(m_length) > m_count
                                && m_file.error() == QFileDevice::NoError;
        if (!lastRecord)
            m_block.clear();
        return lastRecord;
    }

    QFile m_file;
    QString m_name;
    QByteArray m_block;
    qsizetype m_at = 0;
    qint64 m_length = 0;
    qint32 m_count = 0;
    bool m_ended = false;
};

// Walks every record, stopping early when visit returns false; false (with the reason on
// err) when the file cannot be read.
bool forEachRecord(const QString &path, QTextStream &err,
                   const std::function<bool(qint32, const BookRecord &)> &visit)
{
    RecordStream stream;
    if (!stream.open(path, err))
        return false;
    BookRecord record;
    while (stream.next(record)) {
        if (!visit(stream.count(), record))
            return true;
    }
    if (stream.failed(err))
        return false;
    const QString note = stream.partialRecordNote();
    if (!note.isEmpty())
        err << "warning: " << note << '\n';
    return true;
}

// Bytes for a device, handed on in large pieces; the first failed write is kept, and
// finish() reports it with the last piece.
class Output
{
public:
    explicit Output(QIODevice &device) : m_device(device) { m_bytes.reserve(kPieceSize + 4096); }

    QByteArray &bytes() { return m_bytes; }
    // False once a write has failed.
    bool pass()
    {
        if (m_bytes.size() >= kPieceSize)
            write();
        return m_ok;
    }
    bool finish(QTextStream &err)
    {
        write();
        if (auto *file = qobject_cast<QFileDevice *>(&m_device); file && m_ok)
            m_ok = file->flush();
        if (!m_ok)
            err << "Cannot write the output: " << m_device.errorString() << '\n';
        return m_ok;
    }

private:
    void write()
    {
        if (m_ok && !m_bytes.isEmpty())
            m_ok = m_device.write(m_bytes) == m_bytes.size();
        m_bytes.resize(0);
    }

    QIODevice &m_device;
    QByteArray m_bytes;
    bool m_ok = true;
};

// text as a JSON string, written in place: each character takes at most six bytes (\u00XX),
// and text decoded from Windows-1252 holds no surrogate.
void appendJsonString(QByteArray &out, QStringView text)
{
    const qsizetype start = out.size();
    out.resize(start + 2 + text.size() * 6);
    char *p = out.data() + start;
    *p++ = '"';
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const char escaped = u == u'"'    ? '"'
                             : u == u'\\' ? '\\'
                             : u == u'\n' ? 'n'
                             : u == u'\r' ? 'r'
                             : u == u'\t' ? 't'
                             : u == u'\b' ? 'b'
                             : u == u'\f' ? 'f'
                                          : '\0';
        if (escaped != '\0') {
            *p++ = '\\';
            *p++ = escaped;
        } else if (u < 0x20) {
            constexpr char kHex[] = "0123456789abcdef";
            p = std::copy_n("\\u00", 4, p);
            *p++ = kHex[u >> 4];
            *p++ = kHex[u & 0xF];
        } else if (u < 0x80) {
            *p++ = char(u);
        } else if (u < 0x800) {
            *p++ = char(0xC0 | (u >> 6));
            *p++ = char(0x80 | (u & 0x3F));
        } else {
            *p++ = char(0xE0 | (u >> 12));
            *p++ = char(0x80 | ((u >> 6) & 0x3F));
            *p++ = char(0x80 | (u & 0x3F));
        }
    }
    *p++ = '"';
    out.truncate(p - out.constData());
}

QString hexByte(unsigned char byte)
{
    return QStringLiteral("0x") + QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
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

// The name a new catalogue's file takes, beside the target, only when it cannot be made
// without one or on its way to replace an existing file: recognisably this tool's, with its
// process number, so that a later run can tell a leftover from a file being written.
} // namespace

int exportCsv(const QString &path, QIODevice &out, QTextStream &err, bool formulaSafe)
{
    Output output(out);
    QStringList values;
    for (const Field field : kFields)
        values.append(columnName(field));
    appendCsvRow(output.bytes(), values);
    const bool read = forEachRecord(path, err, [&](qint32, const BookRecord &record) {
        values.clear();
        for (const Field field : kFields)
            values.append(fieldValue(record, field));
        appendCsvRow(output.bytes(), values, formulaSafe);
        return output.pass();
    });
    const bool written = output.finish(err);
    return read && written ? ExitOk : ExitFailed;
}

int exportJson(const QString &path, QIODevice &out, QTextStream &err)
{
    Output output(out);
    QByteArray &bytes = output.bytes();
    bytes.append("[\n");
    bool first = true;
    const bool read = forEachRecord(path, err, [&](qint32, const BookRecord &record) {
        bytes.append(first ? "    {\n" : ",\n    {\n");
        first = false;
        for (const Field field : kFields) {
            bytes.append("        ");
            appendJsonString(bytes, columnName(field));
            bytes.append(": ");
            appendJsonString(bytes, fieldValue(record, field));
            bytes.append(field == Field::Price ? "\n" : ",\n");
        }
        bytes.append("    }");
        return output.pass();
    });
    bytes.append(first ? "]\n" : "\n]\n");
    const bool written = output.finish(err);
    return read && written ? ExitOk : ExitFailed;
}

int checkCatalogue(const QString &path, QTextStream &out, QTextStream &err)
{
    RecordStream stream;
    if (!stream.open(path, err))
        return ExitFailed;
    qint64 problems = 0;
    BookRecord record;
    while (stream.next(record)) {
        for (const Field field : kFields) {
            const QByteArrayView bytes = record.rawField(field);
            for (qsizetype i = 0; i < bytes.size(); ++i) {
                // Only these bytes can break the rule; the test keeps the walk fast.
                const char byte = bytes[i];
                if (byte != '\0' && byte != '\r' && byte != '\n')
                    continue;
                const QString why = FieldRule::faultAt(bytes, i);
                if (why.isNull())
                    continue;
                out << "record " << stream.count() << ", " << columnName(field) << ", byte "
                    << i + 1 << ": " << hexByte(static_cast<unsigned char>(byte)) << ", " << why
                    << '\n';
                ++problems;
            }
        }
    }
    if (stream.failed(err))
        return ExitFailed;
    const QString &name = stream.name();
    out << name << ": " << plural(stream.count(), "record", "records") << '\n';
    const QString note = stream.partialRecordNote();
    if (!note.isEmpty()) {
        out << note << '\n';
        ++problems;
    }
    if (problems == 0) {
        out << name << ": sound\n";
        return ExitOk;
    }
    out << name << ": damaged, " << plural(problems, "problem", "problems") << '\n';
    return ExitDamaged;
}

namespace {

// Where each column of the CSV goes, from its header row: a field, or nothing for a column
// skipped. False (with the reasons on err) unless every column is a field named once, a
// column with no name, or --ignore-unknown skips it; a Title column is needed.
bool readHeader(const CsvRow &header, const QString &csvName, const ImportOptions &options,
                QList<std::optional<Field>> &columns, QTextStream &err)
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

// A record from one row; false (with the reasons on err) when the row breaks a rule.
bool recordFromRow(const CsvRow &row, qint64 number, const QList<std::optional<Field>> &columns,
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
    ReplacementFile file(outPath);
    const QString outName = fileName(file.finalPath());
    const QString what = QStringLiteral("Cannot write %1").arg(outName);
    const auto failed = [&](int errorCode) {
        const IoResult failure = IoResult::fromErrno(what, errorCode);
        err << failure.what() << ": " << whyNot(file.finalPath(), failure.reason()) << '\n';
        return ExitFailed;
    };
    if (SystemFile::exists(file.finalPath()) && !options.replaceExisting) {
        err << outName << " already exists; --force replaces it\n";
        return ExitFailed;
    }
    if (!QFileInfo(file.finalPath()).dir().exists())
        return failed(ENOENT);
    // Held until the new catalogue is in place, and then on it: a window that opens the
    // catalogue while the rows are read opens it for reading only, so nothing it could add is
    // replaced.
    CatalogueLock lock;
    if (SystemFile::exists(file.finalPath())
        && lock.take(file.finalPath()) == CatalogueLock::Outcome::HeldElsewhere) {
        err << outName << ": " << lock.why() << "; it is not replaced\n";
        return ExitFailed;
    }
    // A journal of the old file would be applied to the new one at the next open.
    if (const int code = Journal::clearStale(file.finalPath()))
        return failed(code);
    file.setLock(&lock);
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
    QList<std::optional<Field>> columns;
    if (!readHeader(header, csvName, options, columns, err))
        return ExitFailed;

    ReplacementFile::removeStaleTemporaries(file.finalPath());
    const QString temporary = ReplacementFile::namedTemporaryFor(file.finalPath());
    if (const int created = file.createUnnamedOrNamed(temporary))
        return failed(created);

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
            if (const int code = file.write(piece.constData(), piece.size()))
                return failed(code);
            piece.resize(0); // keeps its room: no new allocation per piece
        }
    }
    if (!reader.error().isEmpty()) {
        err << csvName << ", " << reader.error() << '\n';
        return ExitFailed;
    }
    if (refused > 0) {
        err << plural(refused, "record was", "records were") << " refused, so " << outName
            << " was not written"
            << (options.cutLongFields ? "" : " (--cut shortens long fields instead)") << '\n';
        return ExitDamaged;
    }
    if (const int code = file.write(piece.constData(), piece.size()))
        return failed(code);
    // A replaced catalogue keeps who may read and change it; a mode that cannot be read stops
    // the import rather than give the new file another.
    const int mode = SystemFile::permissionsOf(file.finalPath());
    if (mode < 0 && mode != -ENOENT)
        return failed(-mode);
    if (const int code = file.commit(mode, options.replaceExisting)) {
        if (code == EEXIST && !options.replaceExisting) {
            err << outName << " already exists; --force replaces it\n";
            return ExitFailed;
        }
        if (file.failedStep() != ReplacementFile::Step::SyncFolder)
            return failed(code);
        const IoResult failure = IoResult::fromErrno(
            QStringLiteral("%1 was written, but its folder could not be synced; a power cut now "
                           "could undo it")
                .arg(outName),
            code);
        err << failure.what() << ": " << failure.reason() << '\n';
        return ExitFailed;
    }
    out << outName << ": " << plural(written, "record", "records") << " written\n";
    return ExitOk;
}

} // namespace shelfmark::tools
