// libFuzzer target: any bytes as a field, as box text, as a whole BOOK.DAT and as a CSV file.
#include "BookRecord.h"
#include "Catalogue.h"
#include "CsvTable.h"
#include "DataFile.h"
#include "FieldRule.h"
#include "RecordReader.h"
#include "Windows1252.h"

#include <QBuffer>
#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <cstring>

using namespace shelfmark;

namespace {

void check(bool holds, const char *what)
{
    if (!holds) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

void checkText(QByteArrayView bytes)
{
    // Every byte survives decoding and encoding.
    check(encodeWindows1252(decodeWindows1252(bytes)) == bytes, "decode-encode round trip");
    // What a box makes of a field is stored as it is shown: a second pass changes nothing.
    const QString shown = boxTextFromField(bytes);
    const QByteArray stored = fieldFromBoxText(shown);
    check(storedLength(shown) == stored.size(), "stored length");
    check(fieldFromBoxText(boxTextFromField(stored)) == stored, "box text settles");
    // ... but for a NUL, which is never stored.
    check(boxTextFromField(stored) == QString(shown).remove(QChar(0)), "box text round trip");

    // The same bytes as UTF-16 text, as a paste might bring: any code units, lone surrogates too.
    const QStringView pasted(reinterpret_cast<const char16_t *>(bytes.data()), bytes.size() / 2);
    check(fieldFromBoxText(pasted).size() == storedLength(pasted), "paste length");

    for (int i = 0; i < FieldCount; ++i) {
        const Field field = static_cast<Field>(i);
        BookRecord record;
        record.SetField(field, bytes);
        const qsizetype width = fieldWidth(field);
        check(record.rawField(field).size() == width, "field width");
        check(record.FieldText(field)
                  == trimTrailingSpaces(bytes.first(FieldRule::fittingLength(bytes, width))),
              "field text");
    }
}

void checkFile(QByteArrayView bytes)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("BOOK.DAT"));
    {
        QFile file(path);
        check(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "temp file");
        check(file.write(bytes.data(), bytes.size()) == bytes.size(), "temp file write");
    }
    Catalogue catalogue(path);
    check(catalogue.open().ok(), "open");
    const qint32 count = catalogue.count();
    check(count == DataFile::recordsForLength(bytes.size()), "count");

    QStringList titles;
    check(catalogue.readTitles(titles).ok() && titles.size() == count, "titles");
    qint32 visited = 0;
    check(
        catalogue
            .scan(1,
                  [&](qint32 number, const BookRecord &scanned) {
                      check(number == ++visited, "scan order");
                      BookRecord read;
                      check(catalogue.read(number, read).ok(), "read");
                      check(read == scanned, "read equals scan");
                      // A partial last record reads with spaces for what is missing.
                      const QByteArrayView inFile =
                          bytes
                              .sliced(std::min<qsizetype>(bytes.size(),
                                                          qsizetype(number - 1) * BookRecord::Size))
                              .first(std::min<qsizetype>(
                                  BookRecord::Size,
                                  std::max<qsizetype>(
                                      0, bytes.size() - qsizetype(number - 1) * BookRecord::Size)));
                      check(read.bytes().first(inFile.size()) == inFile, "record bytes");
                      for (qsizetype k = inFile.size(); k < BookRecord::Size; ++k)
                          check(read.bytes()[k] == ' ', "missing bytes read as spaces");
                      check(titles.at(number - 1)
                                == decodeWindows1252(read.FieldText(Field::Title)),
                            "title");
                      return false;
                  })
            .ok(),
        "scan");
    check(visited == count, "scan visits every record");

    // The streaming reader, as the export tool reads, gives the same records, fed in any
    // piece sizes a pipe may bring.
    QFile stream(path);
    check(stream.open(QIODevice::ReadOnly), "stream open");
    RecordReader reader(stream);
    BookRecord streamed;
    while (reader.next(streamed)) {
        BookRecord read;
        check(catalogue.read(qint32(reader.count()), read).ok() && read == streamed, "streamed");
    }
    check(!reader.failed() && reader.count() == count && reader.length() == bytes.size(),
          "stream count");
    if (count > 0) {
        qint32 found = 0;
        BookRecord last;
        check(catalogue.read(count, last).ok(), "read last");
        check(catalogue.findFirstTitle(last.FieldText(Field::Title), found).ok(), "find");
        check(found >= 1 && found <= count, "find finds a record that is there");
    }
}

QList<CsvRow> csvRows(const QByteArray &bytes, const QString &encoding,
                      std::optional<QChar> delimiter, bool *sound, qsizetype valueLimit = -1,
                      qsizetype valuesLimit = -1)
{
    QBuffer device;
    device.setData(bytes);
    device.open(QIODevice::ReadOnly);
    CsvReader reader(device, encoding, delimiter);
    if (valueLimit >= 0)
        reader.setLimits(valueLimit, valuesLimit);
    QList<CsvRow> rows;
    CsvRow row;
    int line = 0;
    while (reader.next(row)) {
        check(row.line > line && !row.values.isEmpty(), "rows in order");
        line = row.line;
        rows.append(row);
    }
    *sound = reader.isValid() && reader.error().isEmpty();
    return rows;
}

// The CSV reader in every encoding and delimiter; what it reads, written out again as CSV,
// reads back as the same values.
void checkCsv(const QByteArray &bytes)
{
    for (const char *encoding : {"", "windows-1252", "utf-16"}) {
        for (const std::optional<QChar> delimiter :
             {std::optional<QChar>(), std::optional<QChar>(u';')}) {
            bool sound = false;
            const QList<CsvRow> rows =
                csvRows(bytes, QString::fromLatin1(encoding), delimiter, &sound);
            // A row of one empty value writes as an empty line, which is no row.
            QByteArray again = "\r\n";
            QList<QStringList> expected;
            for (const CsvRow &row : rows) {
                if (row.values == QStringList{QString()})
                    continue;
                appendCsvRow(again, row.values);
                // UTF-8 holds no lone surrogate (UTF-16 input may): it is written as "?".
                // A value that begins with U+FEFF keeps it: only the file's first bytes are a BOM.
                QStringList written;
                for (const QString &value : row.values)
                    written.append(QStringDecoder(QStringDecoder::Utf8,
                                                  QStringDecoder::Flag::ConvertInitialBom)
                                       .decode(value.toUtf8()));
                expected.append(written);
            }
            bool soundAgain = false;
            const QList<CsvRow> reread = csvRows(again, QString(), u',', &soundAgain);
            check(soundAgain, "written CSV reads");
            check(reread.size() == expected.size(), "written CSV row count");
            for (qsizetype i = 0; i < reread.size(); ++i)
                check(reread.at(i).values == expected.at(i), "written CSV values");
            Q_UNUSED(sound);
        }
    }
    // Within limits, the reader keeps the start of what it reads without them, and counts
    // the rest.
    bool sound = false;
    const QList<CsvRow> whole = csvRows(bytes, QString(), std::nullopt, &sound);
    bool limitedSound = false;
    constexpr qsizetype valueLimit = 5;
    constexpr qsizetype valuesLimit = 3;
    const QList<CsvRow> limited =
        csvRows(bytes, QString(), std::nullopt, &limitedSound, valueLimit, valuesLimit);
    check(limited.size() == whole.size() && limitedSound == sound, "limited rows");
    for (qsizetype i = 0; i < limited.size(); ++i) {
        const CsvRow &kept = limited.at(i);
        const CsvRow &all = whole.at(i);
        check(kept.count == all.values.size() && kept.quoted == all.quoted, "limited count");
        check(kept.values.size() == std::min(all.values.size(), valuesLimit), "limited values");
        for (qsizetype v = 0; v < kept.values.size(); ++v)
            check(kept.values.at(v) == all.values.at(v).left(valueLimit), "limited value");
        for (const auto &[column, length] : kept.cut)
            check(length > valueLimit && length == all.values.at(column).size(), "cut length");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    checkText(bytes);
    checkFile(bytes);
    checkCsv(bytes.toByteArray());
    return 0;
}
