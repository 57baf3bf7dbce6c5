/*
 * Runs the export tool as a separate process on a list.csv in a fixture's folder and judges it by
 * its exit code, its two output streams and the bytes of the catalogue it leaves. The data slots
 * hold the input, the options and the expected texts; the test slots write the list, call
 * runTool() and decode the result with recordsOf(). Two tests prepare more first: one may hold the
 * catalogue's lock, one leaves a journal beside it. Another takes its commands from the tool's own
 * help and runs them in a shell. Messages are compared by their wording, so a changed text in the
 * tool needs a change here too.
 */
#include "BookRecord.h"
#include "CatalogueFixture.h"
#include "CatalogueLock.h"
#include "FieldNames.h"
#include "Windows1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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
    void headerRefused_data();
    void headerRefused();
    void reportInWholeLinesInOrder();
    void everyHelpExampleRuns();
    void appendToACatalogue_data();
    void appendToACatalogue();
    void appendSaysWhatItsOpenFinished();
};

namespace {

struct ToolRun {
    // Stays -1 when the tool did not start, crashed or ran out of time. No test expects that
    // value, so such a run fails at the comparison of the code.
    int code = -1;
    QString out;
    QString err;
};

// Starts the tool with folder as its working directory, so bare names such as OUT.DAT mean files
// of the fixture. With merged channels both streams end up in out, in the order they were written,
// and err stays empty.
ToolRun runTool(const QString &folder, const QStringList &arguments,
                QProcess::ProcessChannelMode channels = QProcess::SeparateChannels)
{
    QProcess tool;
    tool.setProcessChannelMode(channels);
    tool.setWorkingDirectory(folder);
    tool.start(QStringLiteral(SHELFMARK_EXPORT), arguments);
    ToolRun result;
    // False also when the program cannot be started at all. The exit status is asked first because
    // an exit code means something only after a normal exit.
    if (!tool.waitForFinished(60000) || tool.exitStatus() != QProcess::NormalExit)
        return result;
    result.code = tool.exitCode();
    result.out = QString::fromUtf8(tool.readAllStandardOutput());
    result.err = QString::fromUtf8(tool.readAllStandardError());
    return result;
}

// Gives an empty array when the file cannot be opened; everyFieldArrives() checks for that before
// it runs the tool.
QByteArray listFile(const QString &name)
{
    QFile file(QStringLiteral(SHELFMARK_LISTS "/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// list.csv in the fixture's folder.
bool writeList(const CatalogueFixture &fixture, const QByteArray &bytes)
{
    QFile file(QDir(fixture.folder()).filePath(QStringLiteral("list.csv")));
    // Opened without the Text flag, so line ends reach the file exactly as the test wrote them. A
    // short write counts as a failure.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Every record of a catalogue as its nine values, in field order.
Records recordsOf(const QByteArray &bytes)
{
    Records records;
    // Steps by whole records; a shorter piece at the end would be left out of the result.
    for (qsizetype at = 0; at + BookRecord::Size <= bytes.size(); at += BookRecord::Size) {
        BookRecord record;
        std::memcpy(record.data(), bytes.constData() + at, BookRecord::Size);
        QStringList values;
        for (const FieldNames &names : kFieldNames)
            values.append(decodeWindows1252(record.FieldText(names.field)));
        records.append(values);
    }
    return records;
}

// The price may be left out, as few of the lists have one. A null QString equals an empty one, so
// the missing value matches an empty field read back.
QStringList row(const QString &title, const QString &author, const QString &year,
                const QString &publisher, const QString &description, const QString &isbn,
                const QString &type, const QString &pages, const QString &price = QString())
{
    return {title, author, year, publisher, description, isbn, type, pages, price};
}

} // namespace

void TestImportLists::everyFieldArrives_data()
{
    // "file" is the list's whole content, "options" what follows the three fixed arguments,
    // "records" what OUT.DAT must then hold.
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<Records>("records");
    // Lines the report must hold: where the columns went, what was skipped.
    QTest::addColumn<QStringList>("told");

    // A binding is no book type: Type stays empty. A review's <br/> is a line break.
    QTest::newRow("Goodreads")
        << listFile(QStringLiteral("goodreads.csv")) << QStringList()
        << Records{row("The Lantern Keeper", "Ada Finch", "2011", "Harbour Books", "", "0300000011",
                       "", "352"),
                   // ISBN and ISBN13 both ="", Year Published empty.
                   row("Salt, and Other Stories", "Moss Penhaligon", "1951", "Tideway", "", "", "",
                       ""),
                   // Only ISBN13, and a review of three lines in Goodreads' markup.
                   row("Quiet Orbits", "Lena Ostrova", "2019", "Northlight",
                       "A slow, lovely book.\r\n\r\nRead it <b>twice</b>.\r\n", "9781400000017", "",
                       "288")}
        << QStringList{"column 1, \"Book Id\": skipped",
                       "column 7, \"ISBN13\": ISBN where column 6 is empty (Goodreads)",
                       "column 11, \"Binding\": Type when it is a book type (Goodreads)",
                       "column 14, \"Original Publication Year\": Year where column 13 is empty "
                       "(Goodreads)",
                       "OUT.DAT: 3 records written",
                       "3 bindings were no book type and left out of Type (--map COLUMN=Type "
                       "stores them as they are)"};
    // The same file, but a binding named by --map skips the test for book types: all three values
    // are stored as they stand, and the line about left out bindings is not expected.
    QTest::newRow("Goodreads, a binding mapped to Type")
        << listFile(QStringLiteral("goodreads.csv")) << QStringList{"--map", "Binding=Type"}
        << Records{row("The Lantern Keeper", "Ada Finch", "2011", "Harbour Books", "", "0300000011",
                       "Hardcover", "352"),
                   row("Salt, and Other Stories", "Moss Penhaligon", "1951", "Tideway", "", "",
                       "Paperback", ""),
                   row("Quiet Orbits", "Lena Ostrova", "2019", "Northlight",
                       "A slow, lovely book.\r\n\r\nRead it <b>twice</b>.\r\n", "9781400000017",
                       "Kindle Edition", "288")}
        << QStringList{"column 11, \"Binding\": Type (--map)", "OUT.DAT: 3 records written"};
    // As LibraryThing writes it: UTF-16 with its mark, values between TABs, ISBNs in brackets.
    QStringEncoder toUtf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    // The sample is kept as UTF-8 and turned into UTF-16 here. The encoder writes its byte order
    // mark only at the start of its first output, so it serves for this one file.
    const QByteArray libraryThing = toUtf16(QString::fromUtf8(listFile("librarything.txt")));
    // Its Publication gives the publisher only; its Summary, made of title and author, is no
    // Description; its Media are no book types.
    const Records libraryThingRecords{row("The Lantern Keeper", "Finch, Ada", "2011",
                                          "Harbour Books", "A keeper of lights.", "0300000011", "",
                                          "352"),
                                      row(u"Ångström Days"_qs, u"Søren, Katrine"_qs, "1998",
                                          "Fjord Press", "A gift.", "", "", "210")};
    QTest::newRow("LibraryThing") << libraryThing << QStringList() << libraryThingRecords
                                  << QStringList{
                                         "column 4, \"Primary Author\": Author (LibraryThing)",
                                         "column 14, \"Summary\": skipped",
                                         "column 22, \"Page Count\": Pages (LibraryThing)",
                                         "OUT.DAT: 2 records written"};
    // The same two records must come out of this form of the export, again with no option given;
    // only the report lines looked for are different ones.
    QTest::newRow("LibraryThing, its CSV export")
        << listFile(QStringLiteral("librarything.csv")) << QStringList() << libraryThingRecords
        << QStringList{"column 7, \"Secondary Author Role\": skipped",
                       "column 8, \"Publication\": Publisher (LibraryThing)",
                       "OUT.DAT: 2 records written"};
    // The <p> tags stay in the Description as text. Of the date in pubdate only the year is kept,
    // since that is what the record is expected to hold.
    QTest::newRow("calibre")
        << listFile(QStringLiteral("calibre.csv")) << QStringList()
        << Records{row("The Lantern Keeper", "Ada Finch", "2011", "Harbour Books",
                       "<p>A keeper of lights.</p>", "9780300000016", "", ""),
                   row("Quiet Orbits", "Lena Ostrova", "2018", "Northlight", "", "", "", "")}
        << QStringList{"column 11, \"pubdate\": Year (calibre)", "OUT.DAT: 2 records written"};
    // Values are stored as the list spells them: the ISBN keeps its hyphens and the price its
    // dollar sign. The report says Binding fills Type only with a book type, and here Type stays
    // empty.
    QTest::newRow("Tellico")
        << listFile(QStringLiteral("tellico.csv")) << QStringList()
        << Records{row("The Lantern Keeper", "Ada Finch", "2011", "Harbour Books",
                       "A keeper of lights.", "0-300-00001-1", "", "352", "$24.00"),
                   row("Salt, and Other Stories", "Moss Penhaligon", "1951", "Tideway",
                       "Found in a market.", "", "", "")}
        << QStringList{"column 5, \"Binding\": Type when it is a book type (Tellico)",
                       "column 8, \"Copyright Year\": Year where column 9 is empty (Tellico)",
                       "column 27, \"Comments\": Description where column 26 is empty (Tellico)",
                       "column 31, \"Date Created\": skipped", "OUT.DAT: 2 records written"};
    // Excel in German: semicolons, ANSI, and rows of semicolons only below the data.
    QTest::newRow("a German spreadsheet")
        << listFile(QStringLiteral("excel-de.csv")) << QStringList{"--encoding", "windows-1252"}
        << Records{row("Die Laterne", "Ada Finch", "2011", "Hafen Verlag",
                       u"Ein Leuchtturmwärter."_qs, "0300000011", "Roman", "352", u"24,00 €"_qs),
                   row("Salz", "Moss Penhaligon", "1951", "Tideway", "", "", "", "")}
        << QStringList{"OUT.DAT: 2 records written", "2 empty rows skipped",
                       "1 row was shorter than the header; the values missing at its end are "
                       "empty"};
    // Empty rows are counted and left out instead of becoming empty records. A row that ends early
    // is accepted, with empty values for the rest. "Hardcover" goes into Type here without any
    // --map.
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
    // A sample that is missing or cannot be read stops the test here, before it could look like a
    // fault of the tool.
    QVERIFY(!file.isEmpty());
    CatalogueFixture fixture;
    QVERIFY(writeList(fixture, file));

    const ToolRun run =
        runTool(fixture.folder(), QStringList{"--from-csv", "list.csv", "OUT.DAT"} + options);
    QVERIFY2(run.code == 0, qPrintable(run.err));
    // On success the report goes to standard output, so standard error must be empty, even when
    // columns or rows were skipped.
    QCOMPARE(run.err, QString());
    // Compares whole lists, so a record too many or too few fails as well as a wrong value.
    QCOMPARE(recordsOf(fileContents(QDir(fixture.folder()).filePath("OUT.DAT"))), records);
    // Each text may be a part of a line: "1 row was shorter than the header" also matches the
    // longer sentence the German list expects in full.
    for (const QString &line : told)
        QVERIFY2(run.out.contains(line), qPrintable(run.out));
}

void TestImportLists::mapWinsOverTheTable_data()
{
    // "code" also decides whether OUT.DAT may exist. An empty "said" means that nothing at all may
    // stand on standard error.
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QStringList>("maps");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("said");
    QTest::addColumn<Records>("records");

    // Has both Year and Year Published, with different values, so the stored year shows which
    // column won: 1965 for the first, 2005 for the second.
    const QByteArray list("Name,Writer,Bookshelves,Year,Year Published\r\n"
                          "Dune,Frank Herbert,sf,1965,2005\r\n");
    // Nothing maps a year here, so the column with the field's own name wins and 1965 is stored.
    // "author" in small letters must still name the field.
    QTest::newRow("names columns the table does not know")
        << list << QStringList{"Name=Title", "Writer=author", "Bookshelves=Type"} << 0 << QString()
        << Records{row("Dune", "Frank Herbert", "1965", "", "", "", "sf", "")};
    // --map comes before the field's own name.
    QTest::newRow("over the table")
        << list
        << QStringList{"Name=Title", "Writer=Author", "Bookshelves=-", "Year Published=Year"} << 0
        << QString() << Records{row("Dune", "Frank Herbert", "2005", "", "", "", "", "")};
    // "name" must find the column "Name" whatever its case. With Year skipped, Year Published is
    // free to fill the field, hence 2005, and the skipped Writer leaves Author empty.
    QTest::newRow("skips a known column")
        << list << QStringList{"name=Title", "Writer=-", "Year=-"} << 0 << QString()
        << Records{row("Dune", "", "2005", "", "", "", "", "")};
    // A field can be named by its caption too: "No. of pages" means Pages.
    QTest::newRow("the window's caption as the field")
        << QByteArray("Title,Leaves\r\nDune,604\r\n") << QStringList{"Leaves=No. of pages"} << 0
        << QString() << Records{row("Dune", "", "", "", "", "", "", "604")};
    // The file itself is sound and the argument is wrong, so the code is 2 and not 1.
    QTest::newRow("a column the header lacks")
        << list << QStringList{"Name=Title", "Writer=Author", "Editor=Author"} << 2
        << "--map Editor=Author: list.csv, line 1 has no column \"Editor\"" << Records();
    // Also 2: the name after the equals sign has to be a field, and the message repeats the word
    // that is none.
    QTest::newRow("no such field") << list << QStringList{"Name=Title", "Writer=Scribe"} << 2
                                   << "--map Writer=Scribe: \"Scribe\" is no field" << Records();
    // Both mappings are valid, but skipping Name leaves no column for Title. The header is then
    // refused, with code 1.
    QTest::newRow("still no Title")
        << list << QStringList{"Writer=Author", "Name=-"} << 1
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
    QVERIFY(writeList(fixture, csv));
    QStringList arguments{"--from-csv", "list.csv", "OUT.DAT"};
    // Each mapping goes in with a --map of its own.
    for (const QString &map : maps)
        arguments << QStringLiteral("--map") << map;

    const ToolRun run = runTool(fixture.folder(), arguments);
    QCOMPARE(run.code, code);
    // A failed run may say more than the text looked for, but a successful one must say nothing
    // here.
    if (said.isEmpty())
        QCOMPARE(run.err, QString());
    else
        QVERIFY2(run.err.contains(said), qPrintable(run.err));
    const QString out = QDir(fixture.folder()).filePath("OUT.DAT");
    // The file must be there after code 0 and must not be there after any other, so a refused list
    // leaves nothing behind.
    QCOMPARE(QFile::exists(out), code == 0);
    if (code == 0) {
        QCOMPARE(recordsOf(fileContents(out)), records);
        // The report marks a column placed by an option, which tells the user where the value's
        // field came from.
        QVERIFY2(run.out.contains(QStringLiteral("(--map)")), qPrintable(run.out));
    }
}

// No value is kept whole past what a field could hold, so these cost no more memory than a
// short one (bench/export.sh measures it); what they get told must still be right and short.
void TestImportLists::longValuesAndHeaders_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("said");
    QTest::addColumn<QString>("title");

    // Far over the 70 bytes of a Title, so a message that repeated the value would be noticed by
    // its length.
    const QByteArray longTitle(100000, 'w');
    QTest::newRow("a long value")
        << "Title\r\n" + longTitle + "\r\n"
        << QStringList() << 1
        << "record 1 (line 2, column 1): Title is 100000 characters, more than its 70 bytes; "
           "not written"
        << QString();
    // With --cut the same list succeeds: the first 70 characters are kept, and the cut is still
    // reported on standard error.
    QTest::newRow("a long value, cut")
        << "Title\r\n" + longTitle + "\r\n"
        << QStringList{"--cut"} << 0 << "Title is 100000 characters; cut to its 70"
        << QString(70, u'w');
    QTest::newRow("a quote never closed")
        << "Title\r\n\"" + longTitle + "\r\n" + longTitle + "\r\n"
        << QStringList() << 2 << "line 2, column 1: a quoted value is never closed" << QString();
    // A name in a message is shortened to its first 60 characters, followed by its full length.
    QTest::newRow("a long header name")
        << "Title," + longTitle + "\r\nA,b\r\n"
        << QStringList() << 1
        << "the header names \"" + QString(60, u'w') + "... (100000 characters)\"" << QString();
    // 5000 commas after "Title" make 5001 columns, far over the limit of 1024 that the message
    // names.
    QTest::newRow("a header of too many columns")
        << "Title" + QByteArray(5000, ',') + "\r\nA\r\n"
        << QStringList() << 1 << "the header has 5001 columns, more than the 1024" << QString();
}

void TestImportLists::longValuesAndHeaders()
{
    QFETCH(QByteArray, csv);
    QFETCH(QStringList, options);
    QFETCH(int, code);
    QFETCH(QString, said);
    QFETCH(QString, title);
    CatalogueFixture fixture;
    QVERIFY(writeList(fixture, csv));

    const ToolRun run =
        runTool(fixture.folder(), QStringList{"--from-csv", "list.csv", "OUT.DAT"} + options);
    QCOMPARE(run.code, code);
    QVERIFY2(run.err.contains(said), qPrintable(run.err));
    // Short whatever the input: even one copy of the long value would take 100000 characters.
    QVERIFY2(run.err.size() < 2000, qPrintable(run.err.left(2000)));
    // value(0) gives an empty default when there is no record or no field, so a missing record
    // fails the comparison and does not stop the program.
    if (!title.isEmpty())
        QCOMPARE(
            recordsOf(fileContents(QDir(fixture.folder()).filePath("OUT.DAT"))).value(0).value(0),
            title);
}

// A header the tool cannot take is a refused file (exit 1), said in a few lines; a wrong option
// is exit 2. The hint to --cut comes only where --cut would let the row in.
void TestImportLists::headerRefused_data()
{
    // "said" must be found on standard error and "unsaid" must not. The second list catches a hint
    // that would not help the user.
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("said");
    QTest::addColumn<QStringList>("unsaid");

    // The first record taken for the header: one line says so, not one for each value.
    QTest::newRow("a Goodreads file without its header row")
        << listFile(QStringLiteral("goodreads-no-header.csv")) << QStringList() << 1
        << QStringList{"list.csv, line 1 looks like a record, not a header row: \"100001\" and "}
        << QStringList{"which is no field", "\n."};
    // One unknown name is not enough to take the header for a record, so the message names the
    // column and makes no such guess.
    QTest::newRow("a column no exporter writes")
        << QByteArray("Title,Shelf Mark\r\nDune,A4\r\n") << QStringList() << 1
        << QStringList{"the header names \"Shelf Mark\", which is no field"}
        << QStringList{"looks like a record"};
    // The header alone would be accepted; it is the option that asks for a column it does not
    // have.
    QTest::newRow("--map naming no column is a wrong argument")
        << QByteArray("Title\r\nDune\r\n") << QStringList{"--map", "Name=Title"} << 2
        << QStringList{"has no column \"Name\""} << QStringList();
    // 80 characters against 70: shortening would let the row in, so the message offers it.
    QTest::newRow("a value too long: --cut helps")
        << QByteArray("Title\r\n") + QByteArray(80, 'x') + "\r\n"
        << QStringList() << 1 << QStringList{"(--cut shortens long fields instead)"}
        << QStringList();
    // The two bytes are the UTF-8 form of U+0169, which Windows-1252 does not have. Shortening the
    // title would not remove it, so only --replace may be offered.
    QTest::newRow("a character Windows-1252 lacks: --cut does not help")
        << QByteArray("Title\r\nT\xC5\xA9\r\n") << QStringList() << 1
        << QStringList{"(--replace stores it as \"?\")", "1 record was refused"}
        << QStringList{"--cut"};
    // Two values for one column: no option is offered, because neither a shorter value nor a
    // replaced character changes their number.
    QTest::newRow("too many values: --cut does not help")
        << QByteArray("Title\r\nA,B\r\n") << QStringList() << 1
        << QStringList{"2 values where the header has 1; not written"} << QStringList{"--cut"};
}

void TestImportLists::headerRefused()
{
    QFETCH(QByteArray, csv);
    QFETCH(QStringList, options);
    QFETCH(int, code);
    QFETCH(QStringList, said);
    QFETCH(QStringList, unsaid);
    CatalogueFixture fixture;
    QVERIFY(writeList(fixture, csv));

    // --from-csv stands between the two file names here and before them in the other tests, so it
    // must work as a plain switch. The order of the names still decides which is read and which is
    // written.
    const ToolRun run =
        runTool(fixture.folder(), options + QStringList{"list.csv", "--from-csv", "OUT.DAT"});
    QCOMPARE(run.code, code);
    for (const QString &line : said)
        QVERIFY2(run.err.contains(line), qPrintable(run.err));
    for (const QString &line : unsaid)
        QVERIFY2(!run.err.contains(line), qPrintable(run.err));
    // All the rows of this test end in a failure, so none may leave a catalogue behind.
    QVERIFY(!QFile::exists(QDir(fixture.folder()).filePath("OUT.DAT")));
}

// Standard output and standard error joined in one file (> log 2>&1): the column table comes
// first and whole, then every refusal on a line of its own, in the order of the rows, however
// many there are.
void TestImportLists::reportInWholeLinesInOrder()
{
    constexpr int kRows = 600; // far more than one buffer of messages
    QByteArray csv("Book Id,Title,Author,My Rating\r\n");
    // Each title holds U+014D, in UTF-8 bytes, which Windows-1252 does not have, so each of the
    // 600 records is refused with one line.
    for (int i = 1; i <= kRows; ++i)
        csv += QByteArray::number(i) + ",T\xC5\x8D" + QByteArray::number(i) + ",A,4\r\n";
    CatalogueFixture fixture;
    QVERIFY(writeList(fixture, csv));

    // With merged channels the tool writes both streams to one pipe, so a line flushed late or in
    // pieces would be found out of place in run.out.
    const ToolRun run =
        runTool(fixture.folder(), {"--from-csv", "list.csv", "OUT.DAT"}, QProcess::MergedChannels);
    QCOMPARE(run.code, 1);
    // Skipping empty parts drops the one after the last line feed, so last() below is the closing
    // message.
    const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.value(0), QStringLiteral("list.csv: where the columns go"));
    QCOMPARE(lines.value(1), QStringLiteral("  column 1, \"Book Id\": skipped"));
    QCOMPARE(lines.value(4), QStringLiteral("  column 4, \"My Rating\": skipped"));
    // One heading and four column lines make 5, then one line for each of the 600 refusals and one
    // closing line: 606. Checked before the loop takes lines by index.
    QCOMPARE(lines.size(), 5 + kRows + 1);
    for (int i = 1; i <= kRows; ++i) {
        const QString expected = QStringLiteral("record %1 (line %2, column 2): Title holds "
                                                "\"\u014D\" (U+014D), which a catalogue cannot "
                                                "store (Windows-1252); not written (--replace "
                                                "stores it as \"?\")")
                                     .arg(i)
                                     .arg(i + 1);
        QCOMPARE(lines.at(4 + i), expected);
    }
    QCOMPARE(lines.last(), QStringLiteral("600 records were refused, so OUT.DAT was not written"));
}

// Each example of --help, run as it is written there, in a folder holding the files it names.
void TestImportLists::everyHelpExampleRuns()
{
    // The help needs no files, so this run takes the current folder.
    const ToolRun help = runTool(QDir::currentPath(), {"--help"});
    QCOMPARE(help.code, 0);
    QStringList examples;
    // An example is a line that starts with two spaces, a dollar sign and a space; mid(4) removes
    // those four characters and leaves the command.
    for (const QString &line : help.out.split(u'\n')) {
        if (line.startsWith(QLatin1String("  $ ")))
            examples.append(line.mid(4));
    }
    // Without this, a help text laid out differently would yield no examples and the test would
    // pass without running one.
    QVERIFY(examples.size() >= 7);
    const QString toolFolder = QFileInfo(QStringLiteral(SHELFMARK_EXPORT)).absolutePath();
    // Each example gets a new folder, so nothing one of them writes can help or disturb the next.
    for (const QString &example : examples) {
        CatalogueFixture fixture;
        const QDir folder(fixture.folder());
        // HOME is set to the fixture's folder further down, so this is a folder in the home the
        // example sees, and the user's own files stay out of it.
        QVERIFY(folder.mkpath(QStringLiteral(".local/share/shelfmark")));
        const QByteArray catalogue = titlesBytes({"Dune", "Emma"});
        const auto put = [&](const QString &name, const QByteArray &bytes) {
            QFile file(folder.filePath(name));
            return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
        };
        QVERIFY(put(QStringLiteral(".local/share/shelfmark/BOOK.DAT"), catalogue));
        QVERIFY(put(QStringLiteral("BOOK.DAT"), catalogue));
        QVERIFY(put(QStringLiteral("books.csv"), "Title,Author\r\nDune,Frank Herbert\r\n"));
        QVERIFY(put(QStringLiteral("goodreads_library_export.csv"), listFile("goodreads.csv")));
        QVERIFY(put(QStringLiteral("my.csv"), "Name,Notes,Author\r\nDune,lent,Herbert\r\n"));
        // Semicolons between the values, and the byte 0xE4 for an a with two dots: right in
        // Windows-1252 but not valid UTF-8 before a "g".
        QVERIFY(put(QStringLiteral("list.csv"), "Title;Author\r\nDie Laterne;Ada W\xE4gner\r\n"));
        // The example that reads a catalogue it does not make finds one there.
        if (!example.contains(QLatin1String("--from-csv")))
            QVERIFY(put(QStringLiteral("NEW.DAT"), catalogue));

        QProcess shell;
        // Starts from the real environment, because bash and the commands in an example still have
        // to be found; only HOME and PATH are changed.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), fixture.folder());
        // The tool's folder is put in front, so the examples run the tool under test even where
        // another is installed.
        environment.insert(QStringLiteral("PATH"),
                           toolFolder + u':' + environment.value(QStringLiteral("PATH")));
        shell.setProcessEnvironment(environment);
        shell.setWorkingDirectory(fixture.folder());
        // The command is handed to bash as one string, so quotes, pipes and redirections in it
        // work as they would when typed.
        shell.start(QStringLiteral("bash"), {QStringLiteral("-c"), example});
        QVERIFY(shell.waitForFinished(60000));
        // The exit code is that of the whole command line. A failure shows the example with what
        // it wrote on standard error, since the loop alone would not tell which one it was.
        QVERIFY2(shell.exitCode() == 0,
                 qPrintable(example + u'\n' + QString::fromUtf8(shell.readAllStandardError())));
    }
}

// --append: the list's records after the catalogue's, all of them or none; a catalogue that a
// window holds is left alone, as is one that is not there.
void TestImportLists::appendToACatalogue_data()
{
    // "present" says whether BOOK.DAT is there before the run, "held" whether this test keeps its
    // lock during the run, and "added" which titles must follow the old ones.
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("present");
    QTest::addColumn<bool>("held");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("said");
    QTest::addColumn<QStringList>("added");

    // Three old records and three from the list make the 6 in the message.
    QTest::newRow("a Goodreads list")
        << listFile(QStringLiteral("goodreads.csv")) << QStringList() << true << false << 0
        << "BOOK.DAT: 3 records added after its 3; it holds 6"
        << QStringList{"The Lantern Keeper", "Salt, and Other Stories", "Quiet Orbits"};
    // "Fine" could be stored by itself, but the row after it holds a character Windows-1252 lacks,
    // and one refused row keeps the whole list out.
    QTest::newRow("a row refused: nothing added")
        << QByteArray("Title\r\nFine\r\nT\xC5\xA9\r\n") << QStringList() << true << false << 1
        << "1 record was refused, so BOOK.DAT is unchanged" << QStringList();
    QTest::newRow("held by a window")
        << listFile(QStringLiteral("goodreads.csv")) << QStringList() << true << true << 2
        << "Cannot open BOOK.DAT for changes" << QStringList();
    // --append does not create a catalogue: the file must still be absent after the run.
    QTest::newRow("no catalogue there")
        << listFile(QStringLiteral("goodreads.csv")) << QStringList() << false << false << 2
        << "BOOK.DAT does not exist" << QStringList();
    // The two options exclude each other, so the run ends with code 2 before the catalogue is
    // changed.
    QTest::newRow("--force with it")
        << listFile(QStringLiteral("goodreads.csv")) << QStringList{"--force"} << true << false << 2
        << "give one of them" << QStringList();
}

void TestImportLists::appendToACatalogue()
{
    QFETCH(QByteArray, csv);
    QFETCH(QStringList, options);
    QFETCH(bool, present);
    QFETCH(bool, held);
    QFETCH(int, code);
    QFETCH(QString, said);
    QFETCH(QStringList, added);
    CatalogueFixture fixture;
    QVERIFY(writeList(fixture, csv));
    const QStringList old{"One", "Two", "Three"};
    if (present)
        fixture.writeTitles(old);
    // Taken after the titles are written and before the run, as the measure for "unchanged" below.
    const QByteArray before = fixture.bytes();
    // Declared in the test's own scope so that a lock taken below lasts through the whole run of
    // the tool.
    CatalogueLock window;
    if (held)
        QCOMPARE(window.take(fixture.path()), CatalogueLock::Outcome::Taken);

    // BOOK.DAT comes right after --append, and list.csv is the only other file name.
    // appendSaysWhatItsOpenFinished() gives the same arguments in another order.
    const ToolRun run = runTool(
        fixture.folder(), QStringList{"--append", "BOOK.DAT", "list.csv", "--from-csv"} + options);
    QCOMPARE(run.code, code);
    // A success is told on standard output and a failure on standard error, so the text is looked
    // for only in the stream it belongs to.
    QVERIFY2((code == 0 ? run.out : run.err).contains(said), qPrintable(run.out + run.err));
    // The run may neither create a missing catalogue nor remove one that was there.
    QCOMPARE(fixture.exists(), present);
    const QByteArray after = fixture.bytes();
    if (code != 0) {
        // A failed append must leave the catalogue the same byte for byte, not just with the same
        // number of records.
        QCOMPARE(after, before);
        return;
    }
    // The old records must still be the first bytes of the file; the new ones only follow them.
    QCOMPARE(after.left(before.size()), before);
    QStringList titles;
    for (const QStringList &record : recordsOf(after))
        titles.append(record.first());
    QCOMPARE(titles, old + added);
    // Only BOOK.DAT and list.csv may be left. Hidden files are counted too, so a journal or a
    // temporary file with a leading dot would be noticed.
    QVERIFY(QDir(fixture.folder()).entryList(QDir::Files | QDir::Hidden).size() == 2);
}

// A change a dead run left half made is finished as --append opens the catalogue, and what was
// done with it is said on standard error, as the reading jobs say it.
void TestImportLists::appendSaysWhatItsOpenFinished()
{
    CatalogueFixture fixture;
    QVERIFY(writeList(fixture, listFile(QStringLiteral("goodreads.csv"))));
    // The catalogue has to be there before the journal is put beside it, as the journal speaks of
    // a change to this file.
    fixture.writeTitles({"One", "Two", "Three"});
    // Torn: its write never began.
    writeJournal(fixture, QByteArray("SMJRNL02") + QByteArray(20, '\0'));
    // The journal has to be dealt with before the records are added. As its change was never
    // stored, the count still starts from 3.
    const ToolRun run =
        runTool(fixture.folder(), QStringList{"--from-csv", "list.csv", "--append", "BOOK.DAT"});
    QCOMPARE(run.code, 0);
    QVERIFY2(run.out.contains(u"BOOK.DAT: 3 records added after its 3; it holds 6"),
             qPrintable(run.out));
    // Code 0 together with a text on standard error: the append worked, but the user has to learn
    // that an earlier change was lost.
    QVERIFY2(run.err.contains(u"A change to BOOK.DAT was cut short, by a power cut or a crash, "
                              u"before it was stored: It had not been reported as done"),
             qPrintable(run.err));
    // The journal is gone after the run. entryList() sorts by name, so the two names can be
    // compared in this order.
    QCOMPARE(QDir(fixture.folder()).entryList(QDir::Files | QDir::Hidden),
             (QStringList{"BOOK.DAT", "list.csv"}));
}

// No application object is made. That is enough for QProcess here, because waitForFinished() does
// its waiting without an event loop.
QTEST_APPLESS_MAIN(TestImportLists)
#include "tst_import_lists.moc"
