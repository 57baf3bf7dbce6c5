// libFuzzer target: any bytes as a field, as box text and as a whole BOOK.DAT.
#include "BookRecord.h"
#include "Catalogue.h"
#include "DataFile.h"
#include "FieldRule.h"
#include "Windows1252.h"

#include <QFile>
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
    check(boxTextFromField(stored) == shown, "box text round trip");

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
    if (count > 0) {
        qint32 found = 0;
        BookRecord last;
        check(catalogue.read(count, last).ok(), "read last");
        check(catalogue.findFirstTitle(last.FieldText(Field::Title), found).ok(), "find");
        check(found >= 1 && found <= count, "find finds a record that is there");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    checkText(bytes);
    checkFile(bytes);
    return 0;
}
