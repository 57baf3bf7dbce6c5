#include "CatalogueTool.h"

#include "BookRecord.h"
#include "Catalogue.h"
#include "CatalogueLock.h"
#include "CsvTable.h"
#include "DataFile.h"
#include "ReplacementFile.h"
#include "SystemFile.h"
#include "Windows1252.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <cerrno>
#include <functional>

namespace shelfmark::tools {
namespace {

constexpr std::array<Field, FieldCount> kFields = {
    Field::Title, Field::Author, Field::Year,  Field::Publisher, Field::Description,
    Field::ISBN,  Field::Type,   Field::Pages, Field::Price,
};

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

// The field as stored, padding dropped. Line breaks stay the bytes they are (13 10, or a
// lone one), so that importing the text gives back the same bytes.
QString fieldValue(const BookRecord &record, Field field)
{
    return decodeWindows1252(trimTrailingSpaces(record.rawField(field)));
}

QString fileName(const QString &path) { return QFileInfo(path).fileName(); }

// Opens the catalogue for reading; says why not on err.
bool openCatalogue(Catalogue &catalogue, QTextStream &err)
{
    const IoResult opened = catalogue.openForReading();
    if (!opened) {
        err << opened.what() << ": " << opened.reason() << '\n';
        return false;
    }
    return true;
}

// The bytes past the last whole record: too few to count (the program ignores them, and an
// added record overwrites them), or enough to count as a record whose missing bytes read as
// spaces. Empty when the file ends on a record boundary.
QString partialRecordNote(const QString &name, qint64 length)
{
    const qint64 rest = length % BookRecord::Size;
    if (rest == 0)
        return QString();
    const qint32 count = DataFile::recordsForLength(length);
    if (rest < (BookRecord::Size + 1) / 2)
        return QStringLiteral("%1 ends in %2 stray bytes after record %3: too few to count as a "
                              "record, so ShelfMark ignores them and the next added record "
                              "overwrites them")
            .arg(name)
            .arg(rest)
            .arg(count);
    return QStringLiteral("%1 ends in a partial record: record %2 holds only %3 of its %4 "
                          "bytes; ShelfMark reads the missing %5 as spaces")
        .arg(name)
        .arg(count)
        .arg(rest)
        .arg(BookRecord::Size)
        .arg(BookRecord::Size - rest);
}

// The length of the file, or -1 with the reason on err.
qint64 fileLength(const QString &path, QTextStream &err)
{
    SystemFile file;
    const int error = file.open(path, SystemFile::Access::ReadOnly);
    const qint64 length = error != 0 ? -error : file.size();
    if (length < 0) {
        const IoResult failure =
            IoResult::fromErrno(QStringLiteral("Cannot read the length of %1").arg(fileName(path)),
                                static_cast<int>(-length));
        err << failure.what() << ": " << failure.reason() << '\n';
        return -1;
    }
    return length;
}

// Walks every record; false (with the reason on err) when the file cannot be read.
bool forEachRecord(const QString &path, QTextStream &err,
                   const std::function<void(qint32, const BookRecord &)> &visit)
{
    Catalogue catalogue(path);
    if (!openCatalogue(catalogue, err))
        return false;
    const qint64 length = fileLength(path, err);
    if (length < 0)
        return false;
    const QString note = partialRecordNote(fileName(path), length);
    if (!note.isEmpty())
        err << "warning: " << note << '\n';
    const IoResult walked = catalogue.scan(1, [&visit](qint32 number, const BookRecord &record) {
        visit(number, record);
        return false;
    });
    if (!walked) {
        err << walked.what() << ": " << walked.reason() << '\n';
        return false;
    }
    return true;
}

bool writeAll(QIODevice &out, const QByteArray &bytes, QTextStream &err)
{
    if (out.write(bytes) == bytes.size())
        return true;
    err << "Cannot write the output: " << out.errorString() << '\n';
    return false;
}

// Why the program's boxes could not have typed the byte at index of a field, or empty. Only
// the description box takes line breaks, and it stores each as 13 10.
QString foreignByte(Field field, QByteArrayView bytes, qsizetype index)
{
    const auto byte = static_cast<unsigned char>(bytes[index]);
    const bool lineBreakByte = byte == 13 || byte == 10;
    if (lineBreakByte && field == Field::Description) {
        const bool paired = byte == 13 ? index + 1 < bytes.size() && bytes[index + 1] == '\n'
                                       : index > 0 && bytes[index - 1] == '\r';
        if (paired)
            return QString();
        return QStringLiteral("a line break byte outside a 13 10 pair");
    }
    if (lineBreakByte)
        return QStringLiteral("a line break in a one-line field");
    if (byte < 0x20 || byte == 0x7F)
        return QStringLiteral("a control character");
    return QString();
}

QString hexByte(unsigned char byte)
{
    return QStringLiteral("0x") + QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
}

// The first character of text that Windows-1252 cannot hold, or a null QString.
QString unstorableCharacter(const QString &text)
{
    const QString stored = decodeWindows1252(encodeWindows1252(text));
    if (stored == text)
        return QString();
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (stored.size() <= i || stored[i] != text[i]) {
            const bool pair = text[i].isHighSurrogate() && i + 1 < text.size();
            return text.mid(i, pair ? 2 : 1);
        }
    }
    return text.right(1);
}

} // namespace

int exportCsv(const QString &path, QIODevice &out, QTextStream &err)
{
    QByteArray bytes;
    QStringList header;
    for (const Field field : kFields)
        header.append(columnName(field));
    appendCsvRow(bytes, header);
    bool written = true;
    const bool read = forEachRecord(path, err, [&](qint32, const BookRecord &record) {
        QStringList values;
        for (const Field field : kFields)
            values.append(fieldValue(record, field));
        appendCsvRow(bytes, values);
        // Flushed in large pieces, so a big catalogue never sits in memory whole.
        if (written && bytes.size() >= (1 << 20)) {
            written = writeAll(out, bytes, err);
            bytes.clear();
        }
    });
    if (!read || !written || !writeAll(out, bytes, err))
        return ExitFailed;
    return ExitOk;
}

int exportJson(const QString &path, QIODevice &out, QTextStream &err)
{
    QJsonArray records;
    const bool read = forEachRecord(path, err, [&records](qint32, const BookRecord &record) {
        QJsonObject object;
        for (const Field field : kFields)
            object.insert(columnName(field), fieldValue(record, field));
        records.append(object);
    });
    if (!read || !writeAll(out, QJsonDocument(records).toJson(QJsonDocument::Indented), err))
        return ExitFailed;
    return ExitOk;
}

int checkCatalogue(const QString &path, QTextStream &out, QTextStream &err)
{
    const QString name = fileName(path);
    Catalogue catalogue(path);
    if (!openCatalogue(catalogue, err))
        return ExitFailed;
    const qint64 length = fileLength(path, err);
    if (length < 0)
        return ExitFailed;

    int problems = 0;
    out << name << ": " << catalogue.count() << (catalogue.count() == 1 ? " record" : " records")
        << '\n';
    const QString note = partialRecordNote(name, length);
    if (!note.isEmpty()) {
        out << note << '\n';
        ++problems;
    }
    const IoResult walked = catalogue.scan(1, [&](qint32 number, const BookRecord &record) {
        for (const Field field : kFields) {
            const QByteArrayView bytes = record.rawField(field);
            for (qsizetype i = 0; i < bytes.size(); ++i) {
                const QString why = foreignByte(field, bytes, i);
                if (why.isEmpty())
                    continue;
                out << "record " << number << ", " << columnName(field) << ", byte " << i + 1
                    << ": " << hexByte(static_cast<unsigned char>(bytes[i])) << ", " << why
                    << ", which ShelfMark could not have written\n";
                ++problems;
            }
        }
        return false;
    });
    if (!walked) {
        err << walked.what() << ": " << walked.reason() << '\n';
        return ExitFailed;
    }
    if (problems == 0) {
        out << name << ": sound\n";
        return ExitOk;
    }
    out << name << ": damaged, " << problems << (problems == 1 ? " problem" : " problems") << '\n';
    return ExitDamaged;
}

namespace {

// The catalogue's columns in the order the CSV has them, from its header row; false (with
// the reason) unless the header names each of the nine fields once and nothing else.
bool readHeader(const QStringList &header, QList<Field> &columns, QString &error)
{
    columns.clear();
    for (const QString &name : header) {
        const auto found = std::find_if(kFields.begin(), kFields.end(), [&name](Field field) {
            return columnName(field).compare(name.trimmed(), Qt::CaseInsensitive) == 0;
        });
        if (found == kFields.end()) {
            error =
                QStringLiteral("the header names \"%1\", which is no field of a record").arg(name);
            return false;
        }
        if (columns.contains(*found)) {
            error = QStringLiteral("the header names %1 twice").arg(columnName(*found));
            return false;
        }
        columns.append(*found);
    }
    for (const Field field : kFields) {
        if (!columns.contains(field)) {
            error = QStringLiteral("the header has no %1 column").arg(columnName(field));
            return false;
        }
    }
    return true;
}

// A free name for the new file beside target, so nothing of the user's is overwritten.
QString temporaryNameFor(const QString &target)
{
    QString candidate = target + QStringLiteral(".new");
    for (int n = 1; SystemFile::exists(candidate); ++n)
        candidate = QStringLiteral("%1.new%2").arg(target).arg(n);
    return candidate;
}

} // namespace

int importCsv(const QString &csvPath, const QString &outPath, const ImportOptions &options,
              QTextStream &out, QTextStream &err)
{
    const QString csvName = fileName(csvPath);
    QFile csvFile(csvPath);
    if (!csvFile.open(QIODevice::ReadOnly)) {
        err << "Cannot open " << csvName << ": " << csvFile.errorString() << '\n';
        return ExitFailed;
    }
    const QByteArray raw = csvFile.readAll();
    if (csvFile.error() != QFileDevice::NoError) {
        err << "Cannot read " << csvName << ": " << csvFile.errorString() << '\n';
        return ExitFailed;
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(raw);
    if (utf8.hasError()) {
        err << csvName << ": not UTF-8 text\n";
        return ExitFailed;
    }
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);

    QList<CsvRow> rows;
    QString error;
    if (!parseCsv(text, rows, error)) {
        err << csvName << ", " << error << '\n';
        return ExitFailed;
    }
    QList<Field> columns;
    if (rows.isEmpty()) {
        err << csvName << ": no header row\n";
        return ExitFailed;
    }
    if (!readHeader(rows.first().values, columns, error)) {
        err << csvName << ": " << error << '\n';
        return ExitFailed;
    }

    QByteArray catalogue;
    catalogue.reserve((rows.size() - 1) * BookRecord::Size);
    int refused = 0;
    for (qsizetype r = 1; r < rows.size(); ++r) {
        const CsvRow &row = rows.at(r);
        const QString where = QStringLiteral("record %1 (line %2)").arg(r).arg(row.line);
        if (row.values.size() != columns.size()) {
            err << where << ": " << row.values.size() << " values where the header has "
                << columns.size() << "; not written\n";
            ++refused;
            continue;
        }
        BookRecord record;
        bool recordRefused = false;
        for (qsizetype c = 0; c < columns.size(); ++c) {
            const Field field = columns.at(c);
            const QString &value = row.values.at(c);
            const QString bad = unstorableCharacter(value);
            if (!bad.isNull()) {
                err << where << ": " << columnName(field) << " holds \"" << bad
                    << "\", which a catalogue cannot store (Windows-1252); not written\n";
                recordRefused = true;
                continue;
            }
            const QByteArray bytes = encodeWindows1252(value);
            const int width = fieldWidth(field);
            if (bytes.size() > width) {
                if (options.cutLongFields) {
                    err << where << ": " << columnName(field) << " is " << bytes.size()
                        << " bytes; cut to its " << width << '\n';
                } else {
                    err << where << ": " << columnName(field) << " is " << bytes.size()
                        << " bytes, more than its " << width << "; not written\n";
                    recordRefused = true;
                }
            }
            record.SetField(field, bytes);
        }
        if (recordRefused) {
            ++refused;
            continue;
        }
        catalogue.append(record.bytes().data(), BookRecord::Size);
    }
    if (refused > 0) {
        err << refused << (refused == 1 ? " record was" : " records were") << " refused, so "
            << fileName(outPath) << " was not written"
            << (options.cutLongFields ? "" : " (--cut shortens long fields instead)") << '\n';
        return ExitDamaged;
    }

    const QString outName = fileName(outPath);
    const QString what = QStringLiteral("Cannot write %1").arg(outName);
    const auto failed = [&err, &what](int errorCode) {
        const IoResult failure = IoResult::fromErrno(what, errorCode);
        err << failure.what() << ": " << failure.reason() << '\n';
        return ExitFailed;
    };
    ReplacementFile file(outPath);
    if (SystemFile::exists(file.finalPath()) && !options.replaceExisting) {
        err << outName << " already exists; --force replaces it\n";
        return ExitFailed;
    }
    if (const QString holder = CatalogueLock::heldBy(file.finalPath()); !holder.isEmpty()) {
        err << outName << " is open for changes in " << holder << "; it is not replaced\n";
        return ExitFailed;
    }
    if (const int code = file.create(temporaryNameFor(file.finalPath())))
        return failed(code);
    if (const int code = file.write(catalogue.constData(), catalogue.size()))
        return failed(code);
    // A replaced catalogue keeps who may read and change it.
    const int mode = SystemFile::permissionsOf(file.finalPath());
    if (const int code = file.commit(mode, options.replaceExisting)) {
        if (code == EEXIST && !options.replaceExisting) {
            err << outName << " already exists; --force replaces it\n";
            return ExitFailed;
        }
        return failed(code);
    }
    if (const int code = SystemFile::syncFolderOf(file.finalPath())) {
        const IoResult failure = IoResult::fromErrno(
            QStringLiteral("%1 was written, but its folder could not be synced; a power cut now "
                           "could undo it")
                .arg(outName),
            code);
        err << failure.what() << ": " << failure.reason() << '\n';
        return ExitFailed;
    }
    const qsizetype written = catalogue.size() / BookRecord::Size;
    out << outName << ": " << written << (written == 1 ? " record" : " records") << " written\n";
    return ExitOk;
}

} // namespace shelfmark::tools
