/*
 * Feeds small CSV texts held in memory to CsvReader and compares the rows, error and notice that
 * come back. QtTest calls a _data slot first and then runs the slot of the same name once per row
 * of that table, where QFETCH picks the columns up by name and type, so both must match addColumn.
 * The tests share readAll(), which makes a new reader for each text and reads until next() returns
 * false, so no reader state passes between rows.
 */
#include "CsvTable.h"

#include <QBuffer>
#include <QTest>

using namespace shelfmark;

using CutValues = QList<std::pair<qsizetype, qint64>>;
// The alias is needed because the macro would take the comma inside std::pair as a separator
// between its arguments. QtTest needs the metatype to carry the list in a data column. A pair
// holds the index of a shortened value and its full length.
Q_DECLARE_METATYPE(CutValues)

// What the reader keeps of a row must be bounded whatever the text holds, and what it leaves
// out must be counted, so that the import can still say what was wrong; its choice of encoding
// and the line it names for a bad byte are what the user acts on.
class TestCsvReader : public QObject
{
    Q_OBJECT

private slots:
    void keepsWithinItsLimits_data();
    void keepsWithinItsLimits();
    void byteOrderMarkWins_data();
    void byteOrderMarkWins();
    void badByteIsNamedAtItsLine_data();
    void badByteIsNamedAtItsLine();
};

namespace {

struct Read {
    QList<CsvRow> rows;
    QString error;
    QString notice;
};

Read readAll(const QByteArray &bytes, const QString &encoding = QString(),
             qsizetype valueLimit = -1, qsizetype valuesLimit = -1)
{
    QByteArray copy = bytes;
    QBuffer device(&copy);
    device.open(QIODevice::ReadOnly);
    CsvReader reader(device, encoding);
    // A negative valueLimit leaves the reader's own limits in force; valuesLimit is passed on just
    // together with it.
    if (valueLimit >= 0)
        reader.setLimits(valueLimit, valuesLimit);
    Read read;
    CsvRow row;
    while (reader.next(row))
        read.rows.append(row);
    // A bad byte ends the loop as the end of the text does, so the error is asked for afterwards.
    read.error = reader.error();
    read.notice = reader.notice();
    return read;
}

} // namespace

void TestCsvReader::keepsWithinItsLimits_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<int>("count");
    QTest::addColumn<CutValues>("cut");

    const QByteArray longWord(100, 'a');
    QTest::newRow("within") << QByteArray("abc,de\r\n") << QStringList({"abc", "de"}) << 2
                            << CutValues();
    QTest::newRow("a long plain value")
        << longWord + ",b\r\n"
        << QStringList({QString(10, u'a'), "b"}) << 2 << CutValues({{0, 100}});
    // Index 1 is the quoted value; its line break counts as two characters, so its full length is
    // 100 + 2 + 100 = 202.
    QTest::newRow("a long quoted value over lines")
        << "x,\"" + longWord + "\r\n" + longWord + "\"\r\n"
        << QStringList({"x", QString(10, u'a')}) << 2 << CutValues({{1, 202}});
    // The outer two of the 26 quotes enclose the value and the other 24 make 12 pairs, so 12
    // characters are counted and 10 kept.
    QTest::newRow("quotes doubled count once")
        << QByteArray(26, '"') + "\r\n"
        << QStringList({QString(10, u'"')}) << 1 << CutValues({{0, 12}});
    // With room for 4 values, e and f are dropped but still counted, and cut stays empty because
    // no kept value was shortened.
    QTest::newRow("more values than kept")
        << QByteArray("a,b,c,d,e,f\r\n") << QStringList({"a", "b", "c", "d"}) << 6 << CutValues();
}

void TestCsvReader::keepsWithinItsLimits()
{
    QFETCH(QByteArray, text);
    QFETCH(QStringList, values);
    QFETCH(int, count);
    QFETCH(CutValues, cut);
    const Read read = readAll(text, QString(), 10, 4);
    QCOMPARE(read.error, QString());
    // QCOMPARE leaves the function when it fails, so first() below is not reached with an empty
    // list.
    QCOMPARE(read.rows.size(), 1);
    QCOMPARE(read.rows.first().values, values);
    QCOMPARE(read.rows.first().count, count);
    QCOMPARE(read.rows.first().cut, cut);
}

void TestCsvReader::byteOrderMarkWins_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("notice");

    // The length is given because the text holds zero bytes, at which a plain literal would end: 2
    // bytes of mark and 7 characters of 2 bytes each make 16.
    const QByteArray utf16le("\xFF\xFET\0i\0t\0l\0\xE9\0\r\0\n\0", 16);
    QTest::newRow("UTF-8 mark over windows-1252")
        << QByteArray("\xEF\xBB\xBFTitl\xC3\xA9\r\n") << QStringLiteral("windows-1252")
        << QStringLiteral(u"Titl\u00E9")
        << QStringLiteral("the file starts with a UTF-8 byte order mark, so it is read as UTF-8, "
                          "not as windows-1252");
    QTest::newRow("UTF-16 mark over utf-8")
        << utf16le << QStringLiteral("utf-8") << QStringLiteral(u"Titl\u00E9")
        << QStringLiteral("the file starts with a UTF-16LE byte order mark, so it is read as "
                          "UTF-16LE, not as utf-8");
    QTest::newRow("UTF-8 mark, UTF-8 given")
        << QByteArray("\xEF\xBB\xBFTitle\r\n") << QStringLiteral("utf-8") << QStringLiteral("Title")
        << QString();
    QTest::newRow("UTF-16 mark, utf-16 given")
        << utf16le << QStringLiteral("utf-16") << QStringLiteral(u"Titl\u00E9") << QString();
    QTest::newRow("UTF-8 mark, nothing given")
        << QByteArray("\xEF\xBB\xBFTitle\r\n") << QString() << QStringLiteral("Title") << QString();
    // E9 before a carriage return is not valid UTF-8, so the right title shows that the given
    // encoding was used.
    QTest::newRow("no mark: the encoding given")
        << QByteArray("Titl\xE9\r\n") << QStringLiteral("windows-1252")
        << QStringLiteral(u"Titl\u00E9") << QString();
}

void TestCsvReader::byteOrderMarkWins()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, encoding);
    QFETCH(QString, first);
    QFETCH(QString, notice);
    const Read read = readAll(text, encoding);
    QCOMPARE(read.error, QString());
    QCOMPARE(read.rows.size(), 1);
    QCOMPARE(read.rows.first().values, QStringList({first}));
    QCOMPARE(read.notice, notice);
}

void TestCsvReader::badByteIsNamedAtItsLine_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("error");

    // The byte FF never occurs in UTF-8. The column counts values, not characters: the byte is the
    // second character of its line but lies in value 1.
    QTest::newRow("plain value")
        << QByteArray("Title,Author\r\nOne,A\r\nT\xFFwo,B\r\n")
        << QStringLiteral("line 3, column 1: bytes that are not UTF-8 text (--encoding names "
                          "another)");
    // The value starts on line 2; the bad byte is on line 3, and the value ends on line 4.
    QTest::newRow("quoted value over lines")
        << QByteArray("Title,Author\r\nOne,\"first\r\nsec\xFFond\r\nthird\"\r\n")
        << QStringLiteral("line 3, column 2: bytes that are not UTF-8 text (--encoding names "
                          "another)");
}

void TestCsvReader::badByteIsNamedAtItsLine()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, error);
    QCOMPARE(readAll(text).error, error);
}

QTEST_APPLESS_MAIN(TestCsvReader)
#include "tst_csv_reader.moc"
