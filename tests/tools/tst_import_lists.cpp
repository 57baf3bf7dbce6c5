/*
 * Runs the export tool as a separate process on a CSV list in a scratch folder, then checks its
 * exit code, what it printed and the catalogue it wrote. Each test writes list.csv, has runTool
 * import it into OUT.DAT, and reads that file back through recordsOf as rows of nine strings. The
 * data functions build their expected rows with row, in the same field order. The three tests
 * cover columns recognised by their header, columns assigned with --map, and values or headers far
 * beyond what a field holds.
 */
#include "BookRecord.h"
#include "CatalogueFixture.h"
#include "FieldNames.h"
#include "Windows1252.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringEncoder>
#include <QTest>

using namespace shelfmark;
using namespace shelfmark::test;

using Records = QList<QStringList>;

// The book lists people move from, as their exporters write them (tests/tools/lists: each
// exporter's own header row, rows of the shapes their files have), go in with no option but
// an encoding where the file cannot say it, and every field of every record comes out right.
class TestImportLists : public QObject
{
    Q_OBJECT

private slots:
    void everyFieldArrives_data();
    void everyFieldArrives();
    void mapWinsOverTheTable_data();
    void mapWinsOverTheTable();
    void longValuesAndHeaders_data();
    void longValuesAndHeaders();
};

namespace {

// A code of -1 means the tool did not start, did not finish in time or crashed; both texts are
// then empty. No test expects -1, so each of these fails the comparison of codes.
struct ToolRun {
    int code = -1;
    QString out;
    QString err;
};

ToolRun runTool(const QString &folder, const QStringList &arguments)
{
    QProcess tool;
    // The relative names list.csv and OUT.DAT resolve in this folder, and the messages can be
    // compared without a path in them.
    tool.setWorkingDirectory(folder);
    tool.start(QStringLiteral(SHELFMARK_EXPORT), arguments);
    ToolRun result;
    // waitForFinished also gathers both output channels while it waits, so a long report cannot
    // block the tool on a full pipe. If the minute runs out, QProcess's destructor kills the tool.
    if (!tool.waitForFinished(60000) || tool.exitStatus() != QProcess::NormalExit)
        return result;
    result.code = tool.exitCode();
    result.out = QString::fromUtf8(tool.readAllStandardOutput());
    result.err = QString::fromUtf8(tool.readAllStandardError());
    return result;
}

// An unreadable list gives no bytes instead of an error; everyFieldArrives refuses an empty file,
// so a row that takes its bytes straight from here fails there.
QByteArray listFile(const QString &name)
{
    QFile file(QStringLiteral(SHELFMARK_LISTS "/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every record of a catalogue as its nine values, in field order.
Records recordsOf(const QByteArray &bytes)
{
    Records records;
    // Only whole records are read: bytes left over at the end, fewer than BookRecord::Size, are
    // passed over.
    for (qsizetype at = 0; at + BookRecord::Size <= bytes.size(); at += BookRecord::Size) {
        BookRecord record;
        std::memcpy(record.data(), bytes.constData() + at, BookRecord::Size);
        QStringList values;
        // The order of kFieldNames decides the order of the values, and row() below must keep to
        // the same one.
        for (const FieldNames &names : kFieldNames)
            values.append(decodeWindows1252(record.FieldText(names.field)));
        records.append(values);
    }
    return records;
}

// Most lists have no price, so it may be left out; a null QString compares equal to an empty one.
QStringList row(const QString &title, const QString &author, const QString &year,
                const QString &publisher, const QString &description, const QString &isbn,
                const QString &type, const QString &pages, const QString &price = QString())
{
    return {title, author, year, publisher, description, isbn, type, pages, price};
}

} // namespace

void TestImportLists::everyFieldArrives_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<Records>("records");
    // Lines the report must hold: where the columns went, what was skipped.
    QTest::addColumn<QStringList>("told");

    // The first record has an ISBN in column 6 and keeps it; the third has none there and takes
    // column 7. In the same way the second gets 1951 from column 14, its column 13 being empty.
    // The report counts columns from 1.
    QTest::newRow("Goodreads")
        << listFile(QStringLiteral("goodreads.csv")) << QStringList()
        << Records{row("The Lantern Keeper", "Ada Finch", "2011", "Harbour Books", "", "0300000011",
                       "Hardcover", "352"),
                   // ISBN and ISBN13 both ="", Year Published empty.
                   row("Salt, and Other Stories", "Moss Penhaligon", "1951", "Tideway", "", "",
                       "Paperback", ""),
                   // Only ISBN13, and a review over two lines.
                   row("Quiet Orbits", "Lena Ostrova", "2019", "Northlight",
                       "A slow, lovely book.\r\nRead it twice.", "9781400000017", "Kindle Edition",
                       "288")}
        << QStringList{"column 1, \"Book Id\": skipped",
                       "column 7, \"ISBN13\": ISBN where column 6 is empty (Goodreads)",
                       "column 14, \"Original Publication Year\": Year where column 13 is empty "
                       "(Goodreads)",
                       "OUT.DAT: 3 records written"};
    // As LibraryThing writes it: UTF-16 with its mark, values between TABs, ISBNs in brackets.
    QStringEncoder toUtf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    // The list is kept as UTF-8 and converted here. The byte order mark tells the tool the
    // encoding, so the row needs no --encoding.
    const QByteArray libraryThing = toUtf16(QString::fromUtf8(listFile("librarything.txt")));
    // The publisher is expected with its year and edition, as the list gives it. The accented
    // letters all exist in Windows-1252, so the catalogue can hold them.
    QTest::newRow("LibraryThing")
        << libraryThing << QStringList()
        << Records{row("The Lantern Keeper", "Finch, Ada", "2011",
                       "Harbour Books (2011), Edition: 1", "A keeper of lights.", "0300000011",
                       "Hardcover", "352"),
                   row(u"Ångström Days"_qs, u"Søren, Katrine"_qs, "1998", "Fjord Press (1998)",
                       "A gift.", "", "Paperback", "210")}
        << QStringList{"column 4, \"Primary Author\": Author (LibraryThing)",
                       "column 22, \"Page Count\": Pages (LibraryThing)",
                       "OUT.DAT: 2 records written"};
    // The paragraph tags in the description are part of the value and stay in the record.
    QTest::newRow("calibre")
        << listFile(QStringLiteral("calibre.csv")) << QStringList()
        << Records{row("The Lantern Keeper", "Ada Finch", "2011", "Harbour Books",
                       "<p>A keeper of lights.</p>", "9780300000016", "", ""),
                   row("Quiet Orbits", "Lena Ostrova", "2018", "Northlight", "", "", "", "")}
        << QStringList{"column 11, \"pubdate\": Year (calibre)", "OUT.DAT: 2 records written"};
    // Here the column further left is the fallback: column 8 serves only where column 9 is empty,
    // so position does not decide which one wins. The hyphens of the ISBN and the currency sign of
    // the price are kept.
    QTest::newRow("Tellico")
        << listFile(QStringLiteral("tellico.csv")) << QStringList()
        << Records{row("The Lantern Keeper", "Ada Finch", "2011", "Harbour Books",
                       "A keeper of lights.", "0-300-00001-1", "Hardback", "352", "$24.00"),
                   row("Salt, and Other Stories", "Moss Penhaligon", "1951", "Tideway",
                       "Found in a market.", "", "Paperback", "")}
        << QStringList{"column 8, \"Copyright Year\": Year where column 9 is empty (Tellico)",
                       "OUT.DAT: 2 records written"};
    // Excel in German: semicolons, ANSI, and rows of semicolons only below the data.
    QTest::newRow("a German spreadsheet")
        << listFile(QStringLiteral("excel-de.csv")) << QStringList{"--encoding", "windows-1252"}
        << Records{row("Die Laterne", "Ada Finch", "2011", "Hafen Verlag",
                       u"Ein Leuchtturmwärter."_qs, "0300000011", "Roman", "352", u"24,00 €"_qs),
                   row("Salz", "Moss Penhaligon", "1951", "Tideway", "", "", "", "")}
        << QStringList{"OUT.DAT: 2 records written", "2 empty rows skipped",
                       "1 row was shorter than the header; the values missing at its end are "
                       "empty"};
    QTest::newRow("Google Sheets")
        << listFile(QStringLiteral("sheets.csv")) << QStringList()
        << Records{row("Quiet Orbits", "Lena Ostrova", "2019", "", "", "", "", ""),
                   row("The Lantern Keeper", "Ada Finch", "2011", "Harbour Books", "", "0300000011",
                       "Hardcover", "352", "24.00")}
        << QStringList{"OUT.DAT: 2 records written", "2 empty rows skipped",
                       "1 row was shorter than the header"};
}

void TestImportLists::everyFieldArrives()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, options);
    QFETCH(Records, records);
    QFETCH(QStringList, told);
    QVERIFY(!file.isEmpty());
    CatalogueFixture fixture;
    QFile in(QDir(fixture.folder()).filePath(QStringLiteral("list.csv")));
    QVERIFY(in.open(QIODevice::WriteOnly) && in.write(file) == file.size());
    // Closing writes out what QFile still buffers; the tool, another process, would otherwise find
    // a short or empty list.
    in.close();

    const ToolRun run =
        runTool(fixture.folder(), QStringList{"--from-csv", "list.csv", "OUT.DAT"} + options);
    QVERIFY2(run.code == 0, qPrintable(run.err));
    // Skipped columns, empty rows and short rows are no errors: they are told on standard output,
    // and standard error stays empty.
    QCOMPARE(run.err, QString());
    // Comparing the whole list also catches a missing, additional or misplaced record.
    QCOMPARE(recordsOf(fileContents(QDir(fixture.folder()).filePath("OUT.DAT"))), records);
    for (const QString &line : told)
        QVERIFY2(run.out.contains(line), qPrintable(run.out));
}

void TestImportLists::mapWinsOverTheTable_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QStringList>("maps");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("said");
    QTest::addColumn<Records>("records");

    // The list has two columns that can give the year, 1965 and 2005, so the expected Year shows
    // which of them won.
    const QByteArray list("Name,Writer,Bookshelves,Year,Year Published\r\n"
                          "Dune,Frank Herbert,sf,1965,2005\r\n");
    // Nothing maps the year here, and the column with the field's own name wins: 1965. The field
    // in "Writer=author" is found whatever its case.
    QTest::newRow("names columns the table does not know")
        << list << QStringList{"Name=Title", "Writer=author", "Bookshelves=Type"} << 0 << QString()
        << Records{row("Dune", "Frank Herbert", "1965", "", "", "", "sf", "")};
    // --map comes before the field's own name.
    QTest::newRow("over the table")
        << list
        << QStringList{"Name=Title", "Writer=Author", "Bookshelves=-", "Year Published=Year"} << 0
        << QString() << Records{row("Dune", "Frank Herbert", "2005", "", "", "", "", "")};
    // With Year skipped, Year Published takes its place and gives 2005. "name" finds the column
    // Name, and Bookshelves, not mapped here, leaves Type empty.
    QTest::newRow("skips a known column")
        << list << QStringList{"name=Title", "Writer=-", "Year=-"} << 0 << QString()
        << Records{row("Dune", "", "2005", "", "", "", "", "")};
    QTest::newRow("the window's caption as the field")
        << QByteArray("Title,Leaves\r\nDune,604\r\n") << QStringList{"Leaves=No. of pages"} << 0
        << QString() << Records{row("Dune", "", "", "", "", "", "", "604")};
    // In this row and the next, one bad --map refuses the whole import with code 2, although the
    // others are good.
    QTest::newRow("a column the header lacks")
        << list << QStringList{"Name=Title", "Writer=Author", "Editor=Author"} << 2
        << "--map Editor=Author: list.csv, line 1 has no column \"Editor\"" << Records();
    QTest::newRow("no such field") << list << QStringList{"Name=Title", "Writer=Scribe"} << 2
                                   << "--map Writer=Scribe: \"Scribe\" is no field" << Records();
    // Skipping Name leaves no column for the title, and an import without one is refused.
    QTest::newRow("still no Title")
        << list << QStringList{"Writer=Author", "Name=-"} << 2
        << "the header has no Title column; --map COLUMN=Title names one" << Records();
}

void TestImportLists::mapWinsOverTheTable()
{
    QFETCH(QByteArray, csv);
    QFETCH(QStringList, maps);
    QFETCH(int, code);
    QFETCH(QString, said);
    QFETCH(Records, records);
    CatalogueFixture fixture;
    QFile in(QDir(fixture.folder()).filePath(QStringLiteral("list.csv")));
    QVERIFY(in.open(QIODevice::WriteOnly) && in.write(csv) == csv.size());
    in.close();
    QStringList arguments{"--from-csv", "list.csv", "OUT.DAT"};
    // Every mapping is passed with a --map of its own.
    for (const QString &map : maps)
        arguments << QStringLiteral("--map") << map;

    const ToolRun run = runTool(fixture.folder(), arguments);
    QCOMPARE(run.code, code);
    if (said.isEmpty())
        QCOMPARE(run.err, QString());
    else
        QVERIFY2(run.err.contains(said), qPrintable(run.err));
    const QString out = QDir(fixture.folder()).filePath("OUT.DAT");
    // A refused import must not leave an OUT.DAT behind, not even an empty one.
    QCOMPARE(QFile::exists(out), code == 0);
    if (code == 0) {
        QCOMPARE(recordsOf(fileContents(out)), records);
        // The report marks the columns that were placed by hand; every successful row has at least
        // one.
        QVERIFY2(run.out.contains(QStringLiteral("(--map)")), qPrintable(run.out));
    }
}

// No value is kept whole past what a field could hold, so these cost no more memory than a
// short one (bench/export.sh measures it); what they get told must still be right and short.
void TestImportLists::longValuesAndHeaders_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QStringList>("options");
    // In these rows 1 goes with a record that was not written, 2 with a list refused as a whole,
    // and 0 with success.
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("said");
    // Left empty where no title is to be compared.
    QTest::addColumn<QString>("title");

    // Far over the title's 70 bytes. The messages must still give the full count, 100000, though
    // the value is not kept whole.
    const QByteArray longTitle(100000, 'w');
    QTest::newRow("a long value")
        << "Title\r\n" + longTitle + "\r\n"
        << QStringList() << 1
        << "record 1 (line 2, column 1): Title is 100000 characters, more than its 70 bytes; "
           "not written"
        << QString();
    QTest::newRow("a long value, cut")
        << "Title\r\n" + longTitle + "\r\n"
        << QStringList{"--cut"} << 0 << "Title is 100000 characters; cut to its 70"
        << QString(70, u'w');
    QTest::newRow("a quote never closed")
        << "Title\r\n\"" + longTitle + "\r\n" + longTitle + "\r\n"
        << QStringList() << 2 << "line 2, column 1: a quoted value is never closed" << QString();
    QTest::newRow("a long header name")
        << "Title," + longTitle + "\r\nA,b\r\n"
        << QStringList() << 2
        << "the header names \"" + QString(60, u'w') + "... (256 characters)\"" << QString();
    // 5000 commas separate 5001 columns, so the tool has to go on counting past its limit of 1024
    // to give the right number.
    QTest::newRow("a header of too many columns")
        << "Title" + QByteArray(5000, ',') + "\r\nA\r\n"
        << QStringList() << 2 << "the header has 5001 columns, more than the 1024" << QString();
}

void TestImportLists::longValuesAndHeaders()
{
    QFETCH(QByteArray, csv);
    QFETCH(QStringList, options);
    QFETCH(int, code);
    QFETCH(QString, said);
    QFETCH(QString, title);
    CatalogueFixture fixture;
    QFile in(QDir(fixture.folder()).filePath(QStringLiteral("list.csv")));
    QVERIFY(in.open(QIODevice::WriteOnly) && in.write(csv) == csv.size());
    in.close();

    const ToolRun run =
        runTool(fixture.folder(), QStringList{"--from-csv", "list.csv", "OUT.DAT"} + options);
    QCOMPARE(run.code, code);
    QVERIFY2(run.err.contains(said), qPrintable(run.err));
    // A message that quoted a value whole would have over 100000 characters. The failure text is
    // cut for the same reason.
    QVERIFY2(run.err.size() < 2000, qPrintable(run.err.left(2000)));
    // value(0) gives an empty default where the catalogue has no record, so the comparison fails
    // instead of reading out of range.
    if (!title.isEmpty())
        QCOMPARE(
            recordsOf(fileContents(QDir(fixture.folder()).filePath("OUT.DAT"))).value(0).value(0),
            title);
}

// No application object is made. QProcess's waitForFinished works without an event loop; a version
// of runTool that waited for signals would need one.
QTEST_APPLESS_MAIN(TestImportLists)
#include "tst_import_lists.moc"
