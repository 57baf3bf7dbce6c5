/*
 * Checks how catalogue records are laid out, padded, counted and read, and how their text passes
 * between Windows-1252 bytes and the string shown in a box. Most tests are pairs: a _data slot
 * supplies rows of literal input and expected output, and the slot of the same name fetches them
 * by column name. The reading test puts a small in-memory device under RecordReader, so data
 * arrives in scraps and can fail at a chosen byte. The last test stands apart and checks how
 * runInParts passes on an exception.
 */
#include "BookRecord.h"
#include "DataFile.h"
#include "InParts.h"
#include "RecordReader.h"
#include "Windows1252.h"

#include <QTest>

#include <atomic>
#include <new>

using namespace shelfmark;

namespace {

// Bytes as a pipe brings them, a few at a time, and a read that fails at failAt (none when -1).
class Trickle : public QIODevice
{
public:
    Trickle(QByteArray bytes, qint64 failAt) : m_bytes(std::move(bytes)), m_failAt(failAt)
    {
        // Reads on a QIODevice that is not open are refused, so the device opens itself and is
        // ready for the reader at once.
        open(QIODevice::ReadOnly);
    }
    // A sequential device cannot seek or tell its full size beforehand, so the reader has to find
    // the length by counting what arrives.
    bool isSequential() const override { return true; }

protected:
    // Gives at most 7 bytes a call. Neither 999 nor 500 is a multiple of 7, so record ends fall
    // inside a scrap. With failAt at 1599, full scraps reach 1596, the next is cut to 3 bytes, and
    // the call after that finds m_at equal to failAt and returns -1. Past the last byte it returns
    // 0, which keeps a plain end apart from a failure.
    qint64 readData(char *data, qint64 most) override
    {
        if (m_at == m_failAt)
            return -1;
        qint64 end = std::min<qint64>(m_bytes.size(), m_at + std::min<qint64>(most, 7));
        if (m_failAt >= 0)
            end = std::min(end, m_failAt);
        std::copy(m_bytes.constData() + m_at, m_bytes.constData() + end, data);
        const qint64 got = end - m_at;
        m_at = end;
        return got;
    }
    // QIODevice declares this pure virtual, so the class could not be instantiated without it.
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    qint64 m_failAt;
    qint64 m_at = 0;
};

} // namespace

// Lets a Field travel in a QTest column. The macro has to stand outside any namespace, hence the
// qualified name.
Q_DECLARE_METATYPE(shelfmark::Field)

class TestRecordStore : public QObject
{
    Q_OBJECT

private slots:
    void layoutCoversTheRecord();
    void setField_data();
    void setField();
    void emptyRecordIsSpaces();
    void recordsForLength_data();
    void recordsForLength();
    void recordReader_data();
    void recordReader();
    void everyByteSurvivesDecodeAndEncode();
    void lineBreaks_data();
    void lineBreaks();
    void charactersOutsideTheCodePage_data();
    void charactersOutsideTheCodePage();
    void aPartThatThrowsIsThrownWhenAllHaveEnded();
};

void TestRecordStore::layoutCoversTheRecord()
{
    // Holds where the next field must begin. Comparing each offset with the sum of the widths
    // before it rules out both gaps and overlaps, and the final sum must fill the record exactly.
    int next = 0;
    for (int i = 0; i < FieldCount; ++i) {
        const FieldLayout layout = fieldLayout(static_cast<Field>(i));
        QCOMPARE(layout.offset, next);
        next += layout.width;
    }
    QCOMPARE(next, BookRecord::Size);
}

void TestRecordStore::setField_data()
{
    QTest::addColumn<Field>("field");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QByteArray>("readBack");

    QTest::newRow("short title is padded")
        << Field::Title << QByteArray("Dune") << QByteArray("Dune") + QByteArray(66, ' ')
        << QByteArray("Dune");
    QTest::newRow("leading blanks stay, trailing go")
        << Field::Title << QByteArray("  Dune  ") << QByteArray("  Dune") + QByteArray(64, ' ')
        << QByteArray("  Dune");
    QTest::newRow("five-digit year is cut")
        << Field::Year << QByteArray("19955") << QByteArray("1995") << QByteArray("1995");
    QTest::newRow("empty text") << Field::Price << QByteArray() << QByteArray(15, ' ')
                                << QByteArray();
    QTest::newRow("two lines") << Field::Description << QByteArray("ab\r\ncd")
                               << QByteArray("ab\r\ncd") + QByteArray(644, ' ')
                               << QByteArray("ab\r\ncd");
    QTest::newRow("full width") << Field::ISBN << QByteArray(20, 'x') << QByteArray(20, 'x')
                                << QByteArray(20, 'x');
    // The last input byte is a NUL, so the space before it is not trailing and stays. Only the
    // three padding spaces are removed on reading back. Both lengths are spelled out because the
    // literals contain NULs.
    QTest::newRow("only trailing 0x20 is removed")
        << Field::Pages << QByteArray("12\t\r\n \0", 7) << QByteArray("12\t\r\n \0   ", 10)
        << QByteArray("12\t\r\n \0", 7);
}

void TestRecordStore::setField()
{
    QFETCH(Field, field);
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, stored);
    QFETCH(QByteArray, readBack);

    BookRecord record;
    // Filled before the field under test, so a write that spills over into the author's bytes
    // shows up below.
    record.SetField(Field::Author, "neighbour");
    record.SetField(field, input);
    QCOMPARE(record.rawField(field).toByteArray(), stored);
    QCOMPARE(record.FieldText(field), readBack);
    if (field != Field::Author)
        QCOMPARE(record.FieldText(Field::Author), QByteArray("neighbour"));
}

void TestRecordStore::emptyRecordIsSpaces()
{
    BookRecord record;
    // Puts a byte in the title first, so the empty text must really overwrite what was there.
    record.SetField(Field::Title, "x");
    for (int i = 0; i < FieldCount; ++i)
        record.SetField(static_cast<Field>(i), "");
    QCOMPARE(record.bytes().toByteArray(), QByteArray(999, ' '));
    for (int i = 0; i < FieldCount; ++i)
        QVERIFY(record.FieldText(static_cast<Field>(i)).isEmpty());
}

void TestRecordStore::recordsForLength_data()
{
    QTest::addColumn<qint64>("length");
    QTest::addColumn<qint32>("count");
    QTest::newRow("empty") << qint64(0) << 0;
    QTest::newRow("fragment of 499") << qint64(499) << 0;
    // The border between a dropped tail and a counted one: 499 bytes past the last whole record
    // add nothing, 500 add a record. So 3496 bytes give 3 and 3497 give 4.
    QTest::newRow("fragment of 500") << qint64(500) << 1;
    QTest::newRow("one record") << qint64(999) << 1;
    QTest::newRow("3 records + 499") << qint64(999 * 3 + 499) << 3;
    QTest::newRow("3 records + 500") << qint64(999 * 3 + 500) << 4;
    QTest::newRow("3 records + 998") << qint64(999 * 3 + 998) << 4;
    QTest::newRow("100000 records") << qint64(99900000) << 100000;
}

void TestRecordStore::recordsForLength()
{
    QFETCH(qint64, length);
    QFETCH(qint32, count);
    QCOMPARE(DataFile::recordsForLength(length), count);
}

void TestRecordStore::recordReader_data()
{
    QTest::addColumn<qint64>("length");
    QTest::addColumn<qint64>("failAt"); // -1: no read fails
    QTest::addColumn<int>("records");
    QTest::addColumn<bool>("failed");
    QTest::newRow("a fragment of 500 is a record")
        << qint64(2 * 999 + 500) << qint64(-1) << 3 << false;
    QTest::newRow("a fragment of 499 is not") << qint64(999 + 499) << qint64(-1) << 1 << false;
    // The failure comes at byte 1599, 600 bytes into the second record. At a plain end of file
    // those 600 would count as a record.
    QTest::newRow("whole records") << qint64(3 * 999) << qint64(-1) << 3 << false;
    // What came before a failed read is no last fragment: the file goes on past it.
    QTest::newRow("a failed read") << qint64(3 * 999) << qint64(999 + 600) << 1 << true;
}

void TestRecordStore::recordReader()
{
    QFETCH(qint64, length);
    QFETCH(qint64, failAt);
    QFETCH(int, records);
    QFETCH(bool, failed);
    QByteArray bytes(length, Qt::Uninitialized);
    // Fills each record with its own letter, 'a' for the first and 'b' for the second, so bytes
    // taken from the wrong record are noticed.
    for (qint64 i = 0; i < length; ++i)
        bytes[i] = char('a' + i / 999);
    Trickle device(bytes, failAt);
    RecordReader reader(device);
    BookRecord record;
    int count = 0;
    while (reader.next(record)) {
        ++count;
        QCOMPARE(reader.count(), count);
        // A partial last record: the missing bytes as spaces.
        const QByteArrayView inFile = QByteArrayView(bytes)
                                          .sliced((count - 1) * 999)
                                          .first(std::min<qint64>(999, length - (count - 1) * 999));
        QCOMPARE(record.bytes().first(inFile.size()), inFile);
        // For a length of 2498, the third record has 500 bytes from the file and must end in 499
        // spaces. The same BookRecord is reused, so letters left from the second would fail here.
        QVERIFY(record.bytes().sliced(inFile.size()).count(' ') == 999 - inFile.size());
    }
    QCOMPARE(count, records);
    QCOMPARE(reader.failed(), failed);
    if (!failed)
        QCOMPARE(reader.length(), length);
}

void TestRecordStore::everyByteSurvivesDecodeAndEncode()
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    const QString text = decodeWindows1252(all);
    QCOMPARE(text.size(), 256);
    QCOMPARE(encodeWindows1252(text), all);
    // The code page's own characters and the five undefined bytes.
    QCOMPARE(text.at(0x80), QChar(0x20AC));
    QCOMPARE(text.at(0x9F), QChar(0x0178));
    QCOMPARE(text.at(0xE9), QChar(0x00E9));
    // Each of these decodes to the character with the byte's own number, so it can be told apart
    // and encoded back to the same byte.
    for (int undefined : {0x81, 0x8D, 0x8F, 0x90, 0x9D})
        QCOMPARE(text.at(undefined).unicode(), char16_t(undefined));
}

void TestRecordStore::lineBreaks_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QByteArray>("storedAgain");
    QTest::newRow("CR LF") << QByteArray("ab\r\ncd") << QStringLiteral("ab\ncd")
                           << QByteArray("ab\r\ncd");
    QTest::newRow("two breaks") << QByteArray("a\r\n\r\nb") << QStringLiteral("a\n\nb")
                                << QByteArray("a\r\n\r\nb");
    // Bytes the old boxes could not write are shown as breaks and stored back as CR LF.
    QTest::newRow("lone CR") << QByteArray("a\rb") << QStringLiteral("a\nb")
                             << QByteArray("a\r\nb");
    QTest::newRow("lone LF") << QByteArray("a\nb") << QStringLiteral("a\nb")
                             << QByteArray("a\r\nb");
}

void TestRecordStore::lineBreaks()
{
    QFETCH(QByteArray, stored);
    QFETCH(QString, shown);
    QFETCH(QByteArray, storedAgain);
    // Goes one way and then back from the shown text, not from the stored bytes. A lone CR is
    // therefore not restored: "a\rb" is shown as "a\nb" and stored as four bytes instead of three.
    QCOMPARE(boxTextFromField(stored), shown);
    QCOMPARE(fieldFromBoxText(shown), storedAgain);
    QCOMPARE(storedLength(shown), int(storedAgain.size()));
}

void TestRecordStore::charactersOutsideTheCodePage_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("stored");
    QTest::newRow("euro sign is in it") << QStringLiteral("5 €") << QByteArray("5 \x80");
    QTest::newRow("greek omega") << QStringLiteral("Ω-1") << QByteArray("?-1");
    // The emoji takes two UTF-16 units but gives a single '?', so a text of size 4 is stored in 3
    // bytes.
    QTest::newRow("emoji is one character") << QStringLiteral("a\U0001F4D6b") << QByteArray("a?b");
    // Byte 0x80 belongs to the euro sign, so U+0080 has no byte of its own and becomes '?', unlike
    // U+0081.
    QTest::newRow("C1 control without a byte") << QStringLiteral("\u0080") << QByteArray("?");
}

void TestRecordStore::charactersOutsideTheCodePage()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, stored);
    QCOMPARE(encodeWindows1252(text), stored);
    QCOMPARE(fieldFromBoxText(text), stored);
    QCOMPARE(storedLength(text), int(stored.size()));
}

// Memory running out on one thread of a walk must come back as a failure the caller reports,
// not end the process; and only once every part has ended, none left running.
void TestRecordStore::aPartThatThrowsIsThrownWhenAllHaveEnded()
{
    std::atomic<int> ended = 0;
    bool thrown = false;
    try {
        // Parts 0 and 2 throw while 1 and 3 count themselves, so two failures must come out as one
        // exception. The counter is atomic because parts may run on different threads.
        runInParts(4, [&](int part) {
            if (part == 2 || part == 0)
                throw std::bad_alloc();
            ++ended;
        });
    } catch (const std::bad_alloc &) {
        thrown = true;
    }
    QVERIFY(thrown);
    QCOMPARE(ended.load(), 2);
}

QTEST_APPLESS_MAIN(TestRecordStore)
#include "tst_record_store.moc"
