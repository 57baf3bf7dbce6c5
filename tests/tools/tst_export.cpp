/*
 * Tests the conversion of fixed-size 999-byte catalogue records to CSV, JSON and HTML, the import
 * of CSV back into a catalogue, and the check for damage. Cases run in two ways: by calling the
 * library functions in this process, where faults can be injected into single file operations, or
 * by starting the real program in a scratch folder, where exit codes, pipes and full disks count.
 * The helpers build records byte by byte and reduce each run to an exit code, its output and its
 * error text. The tests then compare those, and the files left in the folder, with exact
 * expectations. Most data functions feed the test of the same name, one row at a time, and a
 * fixture made inside the test gives each row its own folder.
 */
#include "BookRecord.h"
#include "CatalogueFixture.h"
#include "CatalogueLock.h"
#include "CatalogueTool.h"
#include "HtmlList.h"
#include "InjectedFault.h"
#include "Journal.h"
#include "ReplacementFile.h"
#include "Windows1252.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringEncoder>
#include <QTest>

#include <cerrno>
#include <sys/stat.h>

using namespace shelfmark;
using namespace shelfmark::test;
using namespace shelfmark::tools;

namespace {

// A record from nine raw field values, in file order.
QByteArray record(const QList<QByteArray> &fields)
{
    // The widths the tests rely on are 70, 100, 4, 100, 650, 20, 30, 10 and 15 bytes in this
    // order, which add up to the 999 bytes of a record. The order is also that of the CSV columns
    // in kHeader.
    constexpr Field order[] = {Field::Title,     Field::Author,      Field::Year,
                               Field::Publisher, Field::Description, Field::ISBN,
                               Field::Type,      Field::Pages,       Field::Price};
    BookRecord result;
    // A list shorter than nine leaves the later fields as a new BookRecord has them, so
    // record({"A"}) is a record with a title alone. A list longer than nine would read past the
    // end of order, so callers must not pass one.
    for (qsizetype i = 0; i < fields.size(); ++i)
        result.SetField(order[i], fields.at(i));
    return result.bytes().toByteArray();
}

QByteArray titled(const QByteArray &title) { return record({title}); }

// Every byte the boxes can type (printable ASCII and the whole upper half of the code page),
// spread over the fields of as many records as it takes.
QByteArray everyWindows1252Character()
{
    // The loop gives 223 bytes: 0x20 to 0xFF is 224 values, less 0x7F, which the round trip covers
    // in its row of control bytes.
    QByteArray all;
    for (int byte = 0x20; byte <= 0xFF; ++byte) {
        if (byte != 0x7F)
            all.append(static_cast<char>(byte));
    }
    // Title takes bytes 0 to 69, Author 70 to 169 and Publisher the 53 that remain, since mid()
    // stops at the end of the array. The four-byte literals fill Year and the second Title with
    // bytes from the upper half, among them 0x81, 0x8D, 0x8F, 0x90 and 0x9D, to which Windows-1252
    // gives no printable character. The second record then holds all 223 in its Description.
    return record({all.left(70), all.mid(70, 100), "\x80\x81\x8D\x8F", all.mid(170, 100)})
           + record({"\x90\x9D\xA0\xFF", "", "", "", all});
}

// No field has padding left, so a reader that drops or adds one byte shows up at once. Commas and
// quotes fill Author and Publisher because quoting makes those values grow in the CSV: 100 quotes
// become 200, plus the two around them, and must still come back as 100 bytes.
QByteArray fullFields()
{
    const auto full = [](char c, int width) { return QByteArray(width, c); };
    // 648 letters and the two bytes of the line break make exactly 650, so the break sits at the
    // very end of the field.
    QByteArray description = QByteArray(648, 'd') + "\r\n";
    return record({full('t', 70), full(',', 100), "1995", full('"', 100), description,
                   full('9', 20), "Women's Interest" + QByteArray(14, '!'), full('1', 10),
                   full('$', 15)});
}

// The result of a job called in this process. The code starts at -1 so that a Run nobody filled in
// cannot pass for one that ended with ExitOk.
struct Run {
    int code = -1;
    QByteArray out;
    QString err;
};

// Both streams write straight into result, which therefore has to be declared before them and
// outlive them. The output is kept as raw bytes, since exports are compared byte for byte, while
// messages are kept as text.
template <typename Command> Run run(Command command)
{
    Run result;
    QBuffer out(&result.out);
    out.open(QIODevice::WriteOnly);
    QTextStream err(&result.err);
    result.code = command(out, err);
    err.flush();
    return result;
}

// Leaves out the last argument of exportCsv, so the values come out exact; the test of formulas
// passes true there itself.
Run runCsv(const QString &path)
{
    return run([&](QIODevice &out, QTextStream &err) { return exportCsv(path, out, err); });
}

// importCsv prints its report to a text stream, not to a device as the exports do. The report is
// collected in a string first and then written to out as UTF-8, so that run() can serve both kinds
// of job.
Run runImport(const QString &csv, const QString &dat, ImportOptions options = {})
{
    return run([&](QIODevice &out, QTextStream &err) {
        QString report;
        QTextStream reportStream(&report);
        const int code = importCsv(csv, dat, options, reportStream, err);
        reportStream.flush();
        out.write(report.toUtf8());
        return code;
    });
}

// Bridges the text report to a byte device in the same way as runImport, which is why tests look
// for UTF-8 bytes in the out of a check.
Run runCheck(const QString &path)
{
    return run([&](QIODevice &out, QTextStream &err) {
        QString report;
        QTextStream reportStream(&report);
        const int code = checkCatalogue(path, reportStream, err);
        reportStream.flush();
        out.write(report.toUtf8());
        return code;
    });
}

// QVERIFY and QCOMPARE return from the function they stand in, so this one must return void. A
// failure here marks the test as failed but does not by itself leave the test function that called
// it.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// A file that cannot be opened reads as empty. Where the difference between a missing and an empty
// file matters, the caller has to look at the folder or at QFile::exists as well.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The names stand in field order and the line ends in CR LF, exactly as an export begins. Tests
// also put it in front of their own rows, which then need eight commas each to give nine values.
const QByteArray kHeader = "Title,Author,Year,Publisher,Description,ISBN,Type,Pages,Price\r\n";

// The result of the real program. The code stays at -1, with both outputs empty, when the program
// did not start, did not end in time or was ended by a signal, so no expected exit code can match
// by accident.
struct ToolRun {
    int code = -1;
    QByteArray out;
    QByteArray err;
};

// The real program in folder; input, when given, arrives on its standard input through a
// pipe; outputFile, when given, takes its standard output.
ToolRun runTool(const QString &folder, const QStringList &arguments,
                const QByteArray &input = QByteArray(), const QString &outputFile = QString())
{
    // The program runs inside folder, so arguments can be bare names such as in.csv, and the names
    // in its messages are short enough to compare.
    QProcess tool;
    tool.setWorkingDirectory(folder);
    // With the output sent to a file, QProcess has nothing to hand back, and the out of the result
    // stays empty.
    if (!outputFile.isEmpty())
        tool.setStandardOutputFile(outputFile);
    tool.start(QStringLiteral(SHELFMARK_EXPORT), arguments);
    ToolRun result;
    if (!tool.waitForStarted(30000))
        return result;
    tool.write(input);
    // Closing the channel is what gives the program its end of input; without it a job that reads
    // standard input would wait until the time runs out. QProcess first delivers what write() has
    // queued. It is closed even with no input, so standard input is then simply empty.
    tool.closeWriteChannel();
    if (!tool.waitForFinished(60000) || tool.exitStatus() != QProcess::NormalExit)
        return result;
    result.code = tool.exitCode();
    result.out = tool.readAllStandardOutput();
    result.err = tool.readAllStandardError();
    return result;
}

// The byte order is always named by the caller, and the mark is written only when bom is true,
// which lets a test offer the same text with and without it.
QByteArray utf16(const QString &text, QStringConverter::Encoding encoding, bool bom)
{
    QStringEncoder encoder(encoding, bom ? QStringConverter::Flag::WriteBom
                                         : QStringConverter::Flag::Default);
    return encoder(text);
}

QStringList filesIn(const QString &folder)
{
    // Hidden matters most: temporaries and the journal begin with a dot and would otherwise go
    // unseen. Sorting by Name alone respects case, so names with a dot come first, then capitals,
    // then small letters: OUT.DAT stands before in.csv in the expected lists.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

} // namespace

// Qt Test finds its cases through the private slots, so a test has to be declared here to run. A
// slot whose name ends in _data is called first and supplies the rows for the slot with the same
// name without that ending.
class TestExport : public QObject
{
    Q_OBJECT

private slots:
    void readingJobsApplyOnlyAJournalThatFits_data();
    void readingJobsApplyOnlyAJournalThatFits();
    void journalThatCannotBeFinishedStopsTheJob();
    void roundTripIsByteIdentical_data();
    void roundTripIsByteIdentical();
    void csvQuotesWhatNeedsIt();
    void safeCsvDefusesFormulas();
    void jsonKeysInFieldOrder();
    void theCsvFilesPeopleHave_data();
    void theCsvFilesPeopleHave();
    void fullOutputIsAFailure_data();
    void fullOutputIsAFailure();
    void catalogueFromAPipe();
    void killedImportLeavesNothingBehind_data();
    void killedImportLeavesNothingBehind();
    void onlyDeadRunsTemporariesAreRemoved();
    void aLiveProcessKeepsItsTemporary_data();
    void aLiveProcessKeepsItsTemporary();
    void checkFindsDamage_data();
    void checkFindsDamage();
    void importRefusesAndWritesNothing_data();
    void importRefusesAndWritesNothing();
    void importCutsWhenAsked();
    void importNeverReplacesUnlessForced();
    void fileMadeMeanwhileIsNeverReplacedUnlessForced_data();
    void fileMadeMeanwhileIsNeverReplacedUnlessForced();
    void replacementWhoseModeCannotBeReadIsRefused();
    void failedWriteLeavesNoFile_data();
    void failedWriteLeavesNoFile();
    void missingCatalogueIsNotCreated();
    void commandLine_data();
    void commandLine();
};

// --check, --csv, --json and --html finish a change a dead window left half made only when its
// journal fits the file: one that does not is removed unapplied and said on standard error,
// and the file is read exactly as it is.
enum class Job { Check, Csv, Json, Html };

void TestExport::readingJobsApplyOnlyAJournalThatFits_data()
{
    QTest::addColumn<Job>("job");
    QTest::addColumn<int>("kind"); // 0 fits, 1 a shorter backup over it, 2 same length, 3 far
    const QList<std::pair<const char *, Job>> jobs = {
        {"--check", Job::Check}, {"--csv", Job::Csv}, {"--json", Job::Json}, {"--html", Job::Html}};
    // Four jobs times four kinds give sixteen rows, so each job meets each kind of journal.
    for (const auto &[name, job] : jobs) {
        QTest::addRow("%s, a journal that fits", name) << job << 0;
        QTest::addRow("%s, a shorter backup copied over the file", name) << job << 1;
        QTest::addRow("%s, a backup of the same length over it", name) << job << 2;
        QTest::addRow("%s, an offset of 10^12", name) << job << 3;
    }
}

void TestExport::readingJobsApplyOnlyAJournalThatFits()
{
    QFETCH(Job, job);
    QFETCH(int, kind);
    CatalogueFixture fixture;
    const QByteArray six = titlesBytes(numberedTitles(6));
    const QByteArray three = titlesBytes({"Alpha", "Beta", "Gamma"});
    const QByteArray record = titled("Changed");
    QByteArray expected;
    // Kinds 0 and 3 leave the catalogue alone after the journal is written. In kind 3 the journal
    // points to byte 10^12 of a file of 6 * 999 = 5994 bytes, so applying it would mean writing
    // far past the end.
    if (kind == 0 || kind == 3) {
        fixture.writeBytes(six);
        writeJournal(fixture, kind == 0 ? journalFor(fixture, 999, record, six)
                                        : firstFormatJournal(1'000'000'000'000, record, 6 * 999));
        expected = six;
        // The journal that fits changes the second record, bytes 999 to 1997, and nothing around
        // it. The new record is 999 bytes too, so the file keeps its length.
        if (kind == 0)
            expected.replace(999, 999, record);
    } else {
        // The journal of record 5 of 6 (or 2 of 3), then the backup put back by hand.
        fixture.writeBytes(kind == 1 ? six : titlesBytes({"One", "Two", "Three"}));
        const QByteArray before = fixture.bytes();
        writeJournal(fixture, journalFor(fixture, kind == 1 ? 4 * 999 : 999, record, before));
        // This must come after writeJournal: the journal has to be made against the old bytes and
        // then find others in their place.
        fixture.writeBytes(three);
        expected = three;
    }

    // The variable hides the helper of the same name from its own initializer on, which is why the
    // calls inside the lambda are spelled ::run.
    const Run run = [&] {
        switch (job) {
        case Job::Check: return runCheck(fixture.path());
        case Job::Csv: return runCsv(fixture.path());
        case Job::Json:
            return ::run([&](QIODevice &out, QTextStream &err) {
                return exportJson(fixture.path(), out, err);
            });
        case Job::Html:
            return ::run([&](QIODevice &out, QTextStream &err) {
                return exportHtml(fixture.path(), out, err);
            });
        }
        // No value of Job gets here. If one did, the code of -1 would fail the comparison with
        // ExitOk below.
        return Run();
    }();
    QCOMPARE(run.code, int(ExitOk));
    QCOMPARE(fixture.bytes(), expected);
    // The journal is gone in each of the four kinds, whether it was applied or turned down, so the
    // next run does not meet it again.
    QVERIFY(!QFile::exists(Journal::pathFor(fixture.path())));
    const QString unfitting = QStringLiteral("A record of an unfinished change to BOOK.DAT was "
                                             "found that does not fit this catalogue: ");
    // The message is counted, not just looked for, so that a job that says it twice fails as well.
    QCOMPARE(run.err.count(unfitting), kind == 0 ? 0 : 1);
    if (job == Job::Check)
        QVERIFY2(run.out.contains("BOOK.DAT: sound"), run.out.constData());
}

// A journal that cannot be read may stand for a torn record: the job says why and stops.
void TestExport::journalThatCannotBeFinishedStopsTheJob()
{
    CatalogueFixture fixture;
    const QByteArray six = titlesBytes(numberedTitles(6));
    fixture.writeBytes(six);
    writeJournal(fixture, journalFor(fixture, 999, titled("Changed"), six));
    // Naming the journal keeps the fault away from the catalogue itself, so the job can only fail
    // over the journal. It is set after writeJournal, once the journal is in place.
    InjectedFault unreadable(FileOp::Read, EIO, QStringLiteral(".BOOK.DAT.journal"));
    const Run check = runCheck(fixture.path());
    QCOMPARE(check.code, int(ExitFailed));
    QVERIFY2(check.err.startsWith(QStringLiteral("Cannot finish the change to BOOK.DAT that was "
                                                 "cut short: ")
                                  + QString::fromLocal8Bit(std::strerror(EIO))),
             qPrintable(check.err));
    // Neither file has changed: the catalogue still has its old bytes and the journal is still
    // there, so a later run that can read it is able to finish the change.
    QCOMPARE(fixture.bytes(), six);
    QVERIFY(QFile::exists(Journal::pathFor(fixture.path())));
}

void TestExport::roundTripIsByteIdentical_data()
{
    // Each row is the raw content of a catalogue, which must come back unchanged from CSV. Values
    // that a CSV reader could trim, merge or take for syntax are the ones worth adding here.
    QTest::addColumn<QByteArray>("catalogue");
    QTest::newRow("empty catalogue") << QByteArray();
    QTest::newRow("quotes and commas")
        << titled("\"Quoted\" title, with commas") + record({"a,b", "\"", "", ",\",\""});
    QTest::newRow("line breaks") << record({"T", "", "", "", "one\r\ntwo\r\n\r\nfour"})
                                        + record({"U\r\nV", "", "", "", "\r\n"});
    QTest::newRow("TAB and other control bytes") << record({"", "a\tb", "", "\x7F", "\x01\x1F"});
    QTest::newRow("every Windows-1252 character") << everyWindows1252Character();
    QTest::newRow("fields full to their width") << fullFields();
    // The second record is 999 spaces. It has no value in any field, yet it must become a row and
    // come back as a record, or the later records would move up.
    QTest::newRow("leading spaces and blank fields")
        << record({"  two spaces", " ", "", "   x"}) + QByteArray(999, ' ');
    // 3000 records make 2,997,000 bytes, enough to show a fault that only appears once the data no
    // longer fits in one buffer.
    QTest::newRow("many records") << [] {
        QByteArray bytes;
        for (int i = 0; i < 3000; ++i)
            bytes += titled("Title " + QByteArray::number(i));
        return bytes;
    }();
}

void TestExport::roundTripIsByteIdentical()
{
    QFETCH(QByteArray, catalogue);
    CatalogueFixture fixture;
    fixture.writeBytes(catalogue);

    const Run csv = runCsv(fixture.path());
    QCOMPARE(csv.code, int(ExitOk));
    // An exact export has nothing to remark on, so the error text must be empty and not merely
    // free of errors.
    QCOMPARE(csv.err, QString());
    QVERIFY(csv.out.startsWith(kHeader));
    const QString csvPath = QDir(fixture.folder()).filePath("books.csv");
    writeFile(csvPath, csv.out);

    const QString copy = QDir(fixture.folder()).filePath("COPY.DAT");
    const Run imported = runImport(csvPath, copy);
    QCOMPARE(imported.code, int(ExitOk));
    QCOMPARE(readFile(copy), catalogue);

    // The JSON holds the same values, decoded from the same bytes.
    const Run json =
        run([&](QIODevice &out, QTextStream &err) { return exportJson(fixture.path(), out, err); });
    QCOMPARE(json.code, int(ExitOk));
    const QJsonArray records = QJsonDocument::fromJson(json.out).array();
    // One JSON object per 999 bytes. The rows all hold whole records, so the division leaves no
    // remainder, and the empty catalogue has to give an array of size 0.
    QCOMPARE(records.size(), catalogue.size() / BookRecord::Size);
    for (qsizetype i = 0; i < records.size(); ++i) {
        BookRecord stored;
        // The stored bytes are copied in raw, without SetField, so the comparison is with what the
        // file holds and not with what a setter would make of it.
        std::memcpy(stored.data(), catalogue.constData() + i * BookRecord::Size, BookRecord::Size);
        const QJsonObject object = records.at(i).toObject();
        QCOMPARE(object.size(), FieldCount);
        QCOMPARE(object.value("Description").toString(),
                 decodeWindows1252(stored.FieldText(Field::Description)));
        QCOMPARE(object.value("Title").toString(),
                 decodeWindows1252(stored.FieldText(Field::Title)));
    }

    // The check must find no fault in any row, so TAB, 0x7F and other control bytes do not count
    // as damage, nor does a CR LF pair in a Title.
    const Run check = runCheck(fixture.path());
    QCOMPARE(check.code, int(ExitOk));
    QVERIFY2(check.out.endsWith("BOOK.DAT: sound\n"), check.out.constData());
}

void TestExport::csvQuotesWhatNeedsIt()
{
    CatalogueFixture fixture;
    // One value for each reason to quote: a comma, a quote mark, which is doubled, a line break
    // and a leading space. Plain values and empty ones stay bare. Byte 0x80 is the euro sign in
    // Windows-1252 and leaves as the three UTF-8 bytes E2 82 AC.
    fixture.writeBytes(
        record({"Plain", "Doe, Jane", "", "Say \"hi\"", "a\r\nb", "", "", "", "\x80 5"})
        + titled(" lead"));
    const Run csv = runCsv(fixture.path());
    QCOMPARE(csv.out,
             kHeader
                 + "Plain,\"Doe, Jane\",,\"Say \"\"hi\"\"\",\"a\r\nb\",,,,\xE2\x82\xAC 5\r\n"
                   "\" lead\",,,,,,,,\r\n");
}

void TestExport::safeCsvDefusesFormulas()
{
    CatalogueFixture fixture;
    // The first six values begin with =, +, -, @, TAB and CR, and each gets an apostrophe. The
    // last, a=b, has its sign in the middle and must stay as it is.
    const QByteArray risky = record({"=1+1", "+x", "-y", "@SUM(A1)", "\tz", "\r\nw", "a=b"});
    fixture.writeBytes(risky);
    const Run safe = run([&](QIODevice &out, QTextStream &err) {
        return exportCsv(fixture.path(), out, err, true);
    });
    QCOMPARE(safe.code, int(ExitOk));
    // The apostrophe goes in before quoting is decided. That is why the line break value has it
    // inside the quotes, and why the TAB value needs no quotes here although it gets them in the
    // exact export, where the TAB comes first.
    QCOMPARE(safe.out, kHeader + "'=1+1,'+x,'-y,'@SUM(A1),'\tz,\"'\r\nw\",a=b,,\r\n");
    // Without the option the values stay exact, so the round trip holds.
    QVERIFY(runCsv(fixture.path()).out.endsWith("=1+1,+x,-y,@SUM(A1),\"\tz\",\"\r\nw\",a=b,,\r\n"));
}

void TestExport::jsonKeysInFieldOrder()
{
    CatalogueFixture fixture;
    // The first and the last control characters, which JSON must escape.
    fixture.writeBytes(record({"T\"\\", "A", "1999", "P", "x\r\n\x01\x1F", "I", "Y", "9", "$"}));
    const Run json =
        run([&](QIODevice &out, QTextStream &err) { return exportJson(fixture.path(), out, err); });
    QCOMPARE(json.code, int(ExitOk));
    // The order is read from the raw text, because QJsonObject keeps its keys sorted and would
    // lose it. Starting at -1 also catches a missing key: indexOf then gives -1, which is not
    // greater than at.
    qsizetype at = -1;
    for (const char *key : {"Title", "Author", "Year", "Publisher", "Description", "ISBN", "Type",
                            "Pages", "Price"}) {
        const qsizetype found = json.out.indexOf("\"" + QByteArray(key) + "\":");
        QVERIFY2(found > at, key);
        at = found;
    }
    QJsonParseError error;
    const QJsonArray records = QJsonDocument::fromJson(json.out, &error).array();
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(records.at(0).toObject().value("Title").toString(), QStringLiteral("T\"\\"));
    QCOMPARE(records.at(0).toObject().value("Description").toString(),
             QStringLiteral("x\r\n\x01\x1F"));
    // Parsing alone would not show how the two control characters were written, so the raw output
    // is searched for their escapes.
    QVERIFY(json.out.contains("\\u0001\\u001f"));
}

void TestExport::theCsvFilesPeopleHave_data()
{
    // Code 1 stands for text that was read but whose header or values a catalogue cannot take,
    // code 2 for text that could not be decoded or an encoding nobody knows. An empty said means
    // the program must print nothing at all on standard error.
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("said");
    QTest::addColumn<QByteArray>("catalogue"); // empty: nothing may be written

    const QStringList none;
    const QString quiet; // nothing needs saying
    // Encodings.
    QTest::newRow("Windows-1252 (ANSI)") << QByteArray("Title,Author\r\nCaf\xE9 \x80,Jos\xE9\r\n")
                                         << QStringList{"--encoding", "windows-1252"} << 0 << quiet
                                         << record({"Caf\xE9 \x80", "Jos\xE9"});
    QTest::newRow("Latin-1") << QByteArray("Title\r\n\xC6r\xF8\r\n")
                             << QStringList{"--encoding", "latin1"} << 0 << quiet
                             << record({"\xC6r\xF8"});
    QTest::newRow("UTF-16 LE found by its mark")
        << utf16(u"Title,Price\r\nÉté,5 €\r\n"_qs, QStringConverter::Utf16LE, true) << none << 0
        << quiet << record({"\xC9t\xE9", "", "", "", "", "", "", "", "5 \x80"});
    QTest::newRow("UTF-16 BE found by its mark")
        << utf16(u"Title\r\nÉté\r\n"_qs, QStringConverter::Utf16BE, true) << none << 0 << quiet
        << record({"\xC9t\xE9"});
    QTest::newRow("UTF-16 named, no mark")
        << utf16(u"Title\r\nÉté\r\n"_qs, QStringConverter::Utf16LE, false)
        << QStringList{"--encoding", "utf-16le"} << 0 << quiet << record({"\xC9t\xE9"});
    QTest::newRow("UTF-8 with its mark")
        << QByteArray("\xEF\xBB\xBFTitle\r\nA\r\n") << none << 0 << quiet << record({"A"});
    // The column in a message counts values, not bytes: the bad byte is the third on its line but
    // belongs to the second value.
    QTest::newRow("not UTF-8: line and column")
        << QByteArray("Title,Author\r\nA,B\r\nC,\xE9t\xE9\r\n") << none << 2
        << "in.csv, line 3, column 2: bytes that are not UTF-8 text" << QByteArray();
    // 0xE9 opens a three-byte character in UTF-8. Followed by a plain letter, as in the row above,
    // it is an error on the spot; at the end of the file it is a character that was cut short,
    // hence the other message.
    QTest::newRow("not UTF-8 in its very last byte")
        << QByteArray("Title\r\nCaf\xE9") << none << 2
        << "in.csv, line 2, column 1: the text ends inside a character" << QByteArray();
    // The length is given because the text holds zero bytes, at which a plain literal would end.
    // The mark takes 2 bytes, six characters take 12, and the A has only its first half: 15 in
    // all.
    QTest::newRow("UTF-16 cut in half") << QByteArray("\xFF\xFET\0i\0t\0l\0e\0\n\0A", 15) << none
                                        << 2 << "the text ends inside a character" << QByteArray();
    QTest::newRow("an encoding nobody knows")
        << QByteArray("Title\r\nA\r\n") << QStringList{"--encoding", "klingon"} << 2
        << "\"klingon\" is no encoding" << QByteArray();
    // Delimiters and line ends.
    QTest::newRow("semicolons") << QByteArray("Title;Author;Year\r\nA;\"B; C\";1999\r\n") << none
                                << 0 << quiet << record({"A", "B; C", "1999"});
    // The delimiter comes from the header row, so an empty line ahead of it has to be passed over
    // before looking.
    QTest::newRow("semicolons after an empty line")
        << QByteArray("\r\nTitle;Author\r\nA;B\r\n") << none << 0 << quiet << record({"A", "B"});
    QTest::newRow("tabs") << QByteArray("Title\tAuthor\nA, a\tB\n") << none << 0 << quiet
                          << record({"A, a", "B"});
    // With both a semicolon and a TAB in the header neither is chosen and the comma holds. The
    // whole line is then one unknown name, shown with its TAB written as \x09.
    QTest::newRow("semicolons and tabs: commas")
        << QByteArray("Title;Year\tPages\r\nA;1\t2\r\n") << none << 1
        << "in.csv, line 1, column 1: the header names \"Title;Year\\x09Pages\"" << QByteArray();
    QTest::newRow("delimiter given")
        << QByteArray("Title|Author\r\nA,1|B\r\n") << QStringList{"--delimiter", "|"} << 0 << quiet
        << record({"A,1", "B"});
    // A lone CR ends a row outside quotes, while inside quotes it is a line break of the value and
    // is stored as CR LF.
    QTest::newRow("CR-only line ends")
        << QByteArray("Title,Description\rA,\"x\ry\"\rB,z\r") << none << 0 << quiet
        << record({"A", "", "", "", "x\r\ny"}) + record({"B", "", "", "", "z"});
    QTest::newRow("LF line breaks become CR LF")
        << QByteArray("Title,Description\nA,\"x\ny\n\"\n") << none << 0 << quiet
        << record({"A", "", "", "", "x\r\ny\r\n"});
    // Year has room for 4 bytes and the value has 6. Keeping four would leave "abc" and a CR
    // without its LF, which the check reports as damage, so the cut falls back to 3.
    QTest::newRow("a cut never splits a line break")
        << QByteArray("Title,Year\r\nA,\"abc\r\nd\"\r\n") << QStringList{"--cut"} << 0
        << "Year is 6 bytes; cut to its 3" << record({"A", "", "abc"});
    // Characters.
    QTest::newRow("combining accent")
        << QByteArray("Title\r\nCafe\xCC\x81\r\n") << none << 0 << quiet << record({"Caf\xE9"});
    QTest::newRow("the first combining mark, U+0300")
        << QByteArray("Title\r\nPie\xCC\x80\r\n") << none << 0 << quiet << record({"Pi\xE8"});
    // The literal is split before the b because b is a hex digit: written in one piece, the
    // compiler would read it as part of the escape \x92. The row for --replace needs the same
    // split.
    QTest::newRow("outside Windows-1252")
        << QByteArray("Title,Author\r\nOk,a\xE2\x86\x92"
                      "b\r\n")
        << none << 1
        << "record 1 (line 2, column 2): Author holds \"\u2192\" (U+2192), which a catalogue "
           "cannot store"
        << QByteArray();
    // Each character becomes one question mark, not each byte or UTF-16 unit: the arrow is three
    // bytes and the last character four bytes and two units, and the result is still "a?b?".
    QTest::newRow("--replace stores ?")
        << QByteArray("Title,Author\r\nOk,a\xE2\x86\x92"
                      "b\xF0\x9F\x98\x80\r\n")
        << QStringList{"--replace"} << 0 << "Author holds \"\u2192\" (U+2192); stored as \"?\""
        << record({"Ok", "a?b?"});
    // The length of 14 keeps the zero byte in the data. Here the import succeeds and still has
    // something to say, so the code is 0 and the message is not empty.
    QTest::newRow("NUL left out, and said") << QByteArray("Title\r\nD\0une\r\n", 14) << none << 0
                                            << "Title holds 1 NUL, left out" << record({"Dune"});
    // Columns.
    QTest::newRow("an extra column")
        << QByteArray("Title,Notes\r\nA,n\r\n") << none << 1
        << "in.csv, line 1, column 2: the header names \"Notes\"" << QByteArray();
    QTest::newRow("--ignore-unknown skips it")
        << QByteArray("Title,Notes\r\nA,n\r\n") << QStringList{"--ignore-unknown"} << 0 << quiet
        << record({"A"});
    // A column without a name is allowed as long as nothing stands under it; the row after this
    // one puts a value there and is refused.
    QTest::newRow("a trailing comma on every line")
        << QByteArray("Title,Author,\r\nA,B,\r\n") << none << 0 << quiet << record({"A", "B"});
    QTest::newRow("a value under no header") << QByteArray("Title,\r\nA,x\r\n") << none << 1
                                             << "record 1 (line 2, column 2): a value under no "
                                                "header"
                                             << QByteArray();
    QTest::newRow("no Title column") << QByteArray("Author\r\nX\r\n") << none << 1
                                     << "the header has no Title column" << QByteArray();
    // Two columns for one field: the first not empty, the field's own name first.
    QTest::newRow("two columns for one field")
        << QByteArray("Title,Year Published,Year\r\nA,1,2\r\nB,3,\r\n") << none << 0 << quiet
        << record({"A", "", "2"}) + record({"B", "", "3"});
    // Names are compared without regard to case or surrounding spaces, so these two are the same
    // name, while the message quotes the second as the file spells it.
    QTest::newRow("a name given twice")
        << QByteArray("Title,Year,year \r\nA,1,2\r\n") << none << 1
        << "line 1, column 3: the header names \"year \" twice" << QByteArray();
    QTest::newRow("the window's caption as a header")
        << QByteArray("title,NO. OF PAGES \r\nA,12\r\n") << none << 0 << quiet
        << record({"A", "", "", "", "", "", "", "12"});
    // Year comes from Year Published, 2005, and not from Original Publication Year, 1965. The ISBN
    // keeps its leading zero, as values are carried over as text and never as numbers.
    QTest::newRow("a book-list export")
        << QByteArray("Book Id,Title,Author,ISBN,My Rating,Publisher,Number of Pages,Year "
                      "Published,Original Publication Year\r\n"
                      "7,Dune,Frank Herbert,0441013597,5,Ace,604,2005,1965\r\n")
        << QStringList{"--ignore-unknown"} << 0 << quiet
        << record({"Dune", "Frank Herbert", "2005", "Ace", "", "0441013597", "", "604"});
    // Messages stay one clean line whatever the file holds.
    QTest::newRow("controls in a header name")
        << QByteArray("Title,No\x01te\0s\rA,n\r", 18) << none << 1
        << "the header names \"No\\x01te\\x00s\"" << QByteArray();
}

void TestExport::theCsvFilesPeopleHave()
{
    QFETCH(QByteArray, csv);
    QFETCH(QStringList, options);
    QFETCH(int, code);
    QFETCH(QString, said);
    QFETCH(QByteArray, catalogue);
    CatalogueFixture fixture;
    writeFile(QDir(fixture.folder()).filePath("in.csv"), csv);

    const ToolRun imported =
        runTool(fixture.folder(), QStringList{"--from-csv", "in.csv", "OUT.DAT"} + options);
    const QString err = QString::fromUtf8(imported.err);
    QCOMPARE(imported.code, code);
    if (said.isEmpty())
        QCOMPARE(err, QString());
    else
        QVERIFY2(err.contains(said), qPrintable(err));
    // Messages quote pieces of the input, so this holds for each row: no NUL and no CR may reach
    // the terminal or a log.
    QVERIFY2(!imported.err.contains('\0') && !imported.err.contains('\r'), imported.err);
    if (catalogue.isEmpty()) {
        // The listing includes hidden files, so a refused import may not leave a temporary behind
        // either.
        QCOMPARE(filesIn(fixture.folder()), QStringList{"in.csv"});
        return;
    }
    QCOMPARE(filesIn(fixture.folder()), (QStringList{"OUT.DAT", "in.csv"}));
    QCOMPARE(readFile(QDir(fixture.folder()).filePath("OUT.DAT")), catalogue);
    // Whatever came in, the result is a catalogue the check calls sound.
    QCOMPARE(runTool(fixture.folder(), {"OUT.DAT", "--check"}).code, 0);
}

void TestExport::fullOutputIsAFailure_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("--csv") << QStringList{"BOOK.DAT", "--csv"};
    QTest::newRow("--csv --safe") << QStringList{"BOOK.DAT", "--csv", "--safe"};
    QTest::newRow("--json") << QStringList{"BOOK.DAT", "--json"};
    QTest::newRow("--check") << QStringList{"BOOK.DAT", "--check"};
    QTest::newRow("--from-csv") << QStringList{"--from-csv", "in.csv", "NEW.DAT"};
    QTest::newRow("--help") << QStringList{"--help"};
    QTest::newRow("--version") << QStringList{"--version"};
}

void TestExport::fullOutputIsAFailure()
{
    QFETCH(QStringList, arguments);
    CatalogueFixture fixture;
    fixture.writeBytes(titled("Dune"));
    writeFile(QDir(fixture.folder()).filePath("in.csv"), kHeader + "Dune,,,,,,,,\r\n");
    // Writes to /dev/full fail with ENOSPC on Linux, which stands for a full disk under a
    // redirected output. A program that ignored the result of its last flush would still end with
    // 0 here.
    const ToolRun full = runTool(fixture.folder(), arguments, QByteArray(), "/dev/full");
    QCOMPARE(full.code, 2);
    QVERIFY2(full.err.contains("Cannot write the output: No space left on device"), full.err);
    // A catalogue written in full is said to be, though its report could not be printed.
    if (arguments.contains("--from-csv")) {
        QCOMPARE(readFile(QDir(fixture.folder()).filePath("NEW.DAT")), titled("Dune"));
        QVERIFY2(full.err.contains("NEW.DAT was written in full; only the report of it could "
                                   "not be printed"),
                 full.err);
    }
}

void TestExport::catalogueFromAPipe()
{
    CatalogueFixture fixture;
    // Two whole records and one byte more, 1999 bytes in all. The check calls that damage and ends
    // with 1, while the export leaves the stray byte out and succeeds.
    const QByteArray catalogue = titled("One") + titled("Two") + "x";
    const ToolRun check = runTool(fixture.folder(), {"-", "--check"}, catalogue);
    QCOMPARE(check.code, 1);
    QVERIFY2(check.out.contains("stdin: 2 records\nstdin ends in 1 stray byte after record 2"),
             check.out);
    const ToolRun csv = runTool(fixture.folder(), {"-", "--csv"}, catalogue);
    QCOMPARE(csv.code, 0);
    QCOMPARE(csv.out, kHeader + "One,,,,,,,,\r\nTwo,,,,,,,,\r\n");

    // And a CSV from a pipe makes a catalogue.
    const ToolRun imported = runTool(fixture.folder(), {"--from-csv", "-", "NEW.DAT"}, csv.out);
    QCOMPARE(imported.code, 0);
    QCOMPARE(readFile(QDir(fixture.folder()).filePath("NEW.DAT")), titled("One") + titled("Two"));
}

void TestExport::killedImportLeavesNothingBehind_data()
{
    // The appending rows set replacing as well, because an old file is there before the import and
    // may be all that is left after the kill.
    QTest::addColumn<bool>("named");
    QTest::addColumn<bool>("replacing");
    QTest::addColumn<bool>("appending");
    QTest::newRow("unnamed file, new catalogue") << false << false << false;
    QTest::newRow("unnamed file, replacing one") << false << true << false;
    QTest::newRow("named temporary, new catalogue") << true << false << false;
    QTest::newRow("named temporary, replacing one") << true << true << false;
    // --append: the old records and the new ones, or the old ones alone.
    QTest::newRow("unnamed file, appending") << false << true << true;
    QTest::newRow("named temporary, appending") << true << true << true;
}

void TestExport::killedImportLeavesNothingBehind()
{
    QFETCH(bool, named);
    QFETCH(bool, replacing);
    QFETCH(bool, appending);
    // Enough records for the file to be written in several pieces.
    QByteArray csv = kHeader;
    QByteArray expected;
    for (int i = 0; i < 2500; ++i) {
        csv += "Title " + QByteArray::number(i) + ",,,,,,,,\r\n";
        expected += titled("Title " + QByteArray::number(i));
    }
    const QByteArray old = titled("Old");
    // Appending is asked first, since its rows also have replacing set and would otherwise be run
    // as a plain replacement.
    const QStringList driverArguments{named ? "named" : "unnamed", appending   ? "append"
                                                                   : replacing ? "replace"
                                                                               : "new"};
    // The old record keeps its place at the front and the new ones follow it.
    if (appending)
        expected.prepend(old);
    // Runs the driver program, told to die at step at; 0 lets it finish and print how many steps
    // there were. QProcess reports a process ended by a signal as CrashExit, which becomes -1 here
    // and cannot be confused with an ordinary exit code.
    const auto runDriver = [&](const QString &folder, int at, QByteArray *out) {
        QProcess driver;
        driver.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        driver.start(QStringLiteral(KILL_EXPORT),
                     QStringList{QDir(folder).filePath("in.csv"), QDir(folder).filePath("OUT.DAT"),
                                 QString::number(at)}
                         + driverArguments);
        driver.waitForFinished(60000);
        if (out)
            *out = driver.readAllStandardOutput();
        return driver.exitStatus() == QProcess::CrashExit ? -1 : driver.exitCode();
    };
    const auto prepare = [&](const CatalogueFixture &fixture) {
        writeFile(QDir(fixture.folder()).filePath("in.csv"), csv);
        if (replacing)
            writeFile(QDir(fixture.folder()).filePath("OUT.DAT"), old);
    };

    // The first run goes through undisturbed and counts the steps, so the loop below can stop the
    // import at each of them without knowing what they are.
    int steps = 0;
    {
        CatalogueFixture fixture;
        prepare(fixture);
        QByteArray out;
        QCOMPARE(runDriver(fixture.folder(), 0, &out), 0);
        steps = out.trimmed().toInt();
        // A driver that counted no steps would leave the loop with nothing to do and the test
        // would pass untried.
        QVERIFY(steps >= 5);
        QCOMPARE(readFile(QDir(fixture.folder()).filePath("OUT.DAT")), expected);
        QCOMPARE(filesIn(fixture.folder()), (QStringList{"OUT.DAT", "in.csv"}));
    }
    for (int n = 1; n <= steps; ++n) {
        CatalogueFixture fixture;
        prepare(fixture);
        // Anything but -1 means the driver outlived the step it was to die at, and the folder
        // would show a finished import, not a broken one.
        QCOMPARE(runDriver(fixture.folder(), n, nullptr), -1);
        const QString target = QDir(fixture.folder()).filePath("OUT.DAT");
        // The killed run's lock ended with it and left nothing behind.
        const QStringList files = filesIn(fixture.folder());
        QCOMPARE(CatalogueLock::heldBy(target), QString());
        // A file with no name until it is whole leaves nothing to clear; only on its way over
        // an old file does it have a name of its own for a moment.
        if (!named && !replacing)
            QVERIFY2(!files.constFirst().startsWith(u'.'), qPrintable(files.join(u' ')));
        // The next run takes the lock (and lets it go) and clears what is its own; then only
        // the old or the new file is there.
        if (QFile::exists(target)) {
            // The lock lives only in this block and is released before the temporaries are
            // cleared.
            CatalogueLock next;
            QCOMPARE(next.take(target), CatalogueLock::Outcome::Taken);
        }
        ReplacementFile::removeStaleTemporaries(target);
        const QStringList left = filesIn(fixture.folder());
        const QString where =
            QStringLiteral("killed at step %1 of %2: %3").arg(n).arg(steps).arg(left.join(u' '));
        // Without OUT.DAT the import never reached its last step. That is right for a new
        // catalogue, but where an old one stood it would mean the old file was lost.
        if (left == QStringList{"in.csv"}) {
            QVERIFY2(!replacing, qPrintable(where));
            continue;
        }
        QVERIFY2(left == (QStringList{"OUT.DAT", "in.csv"}), qPrintable(where));
        const QByteArray found = readFile(target);
        // Only two contents are allowed, the whole new file or the untouched old one. A shorter or
        // mixed file fails, with the step at which it happened.
        QVERIFY2(found == expected || (replacing && found == old), qPrintable(where));
    }
}

void TestExport::onlyDeadRunsTemporariesAreRemoved()
{
    // A temporary is named after its target and the process that made it. Both parts decide: the
    // target must match, and the process must be gone or have this test's own number.
    CatalogueFixture fixture;
    const QDir folder(fixture.folder());
    // Process 1 always runs; a number past the kernel's limit never does.
    const QString living = ".OUT.DAT.shelfmark-export-1.tmp";
    const QString dead = ".OUT.DAT.shelfmark-export-99999999.tmp";
    const QString others = ".OTHER.DAT.shelfmark-export-99999999.tmp";
    // One with this process's own number is an earlier process's: this one has made none.
    const QString reused =
        QStringLiteral(".OUT.DAT.shelfmark-export-%1.tmp").arg(QCoreApplication::applicationPid());
    for (const QString &name : {living, dead, others, reused, QStringLiteral("OUT.DAT.new")})
        writeFile(folder.filePath(name), "x");
    ReplacementFile::removeStaleTemporaries(folder.filePath("OUT.DAT"));
    // The file for OTHER.DAT stays although its process is dead, because it belongs to another
    // target. OUT.DAT.new stays because its name is not that of a temporary.
    QCOMPARE(filesIn(fixture.folder()), (QStringList{others, living, "OUT.DAT.new"}));
}

void TestExport::aLiveProcessKeepsItsTemporary_data()
{
    QTest::addColumn<int>("answer"); // what kill(2) says of the process that made it
    QTest::addColumn<bool>("removed");

    // No fault is set in this row, so the real answer for process 1 counts. For a user without the
    // right to signal it that is EPERM, which has to lead to the same result.
    QTest::newRow("there") << 0 << false;
    // EPERM says that the process exists but may not be signalled, so its file must be kept; only
    // ESRCH proves that nobody has that number.
    QTest::newRow("there, another user's") << EPERM << false;
    QTest::newRow("gone") << ESRCH << true;
}

void TestExport::aLiveProcessKeepsItsTemporary()
{
    QFETCH(int, answer);
    QFETCH(bool, removed);
    CatalogueFixture fixture;
    const QDir folder(fixture.folder());
    const QString temporary = ".OUT.DAT.shelfmark-export-1.tmp";
    writeFile(folder.filePath(temporary), "x");
    {
        const InjectedFault probe =
            answer == 0 ? InjectedFault::none() : InjectedFault(FileOp::Signal, answer, temporary);
        ReplacementFile::removeStaleTemporaries(folder.filePath("OUT.DAT"));
        // Exactly one question about this file shows that the answer above was really used, and
        // that the file was not kept or removed for another reason.
        QCOMPARE(probe.calls(FileOp::Signal, temporary), 1);
    }
    QCOMPARE(QFile::exists(folder.filePath(temporary)), !removed);
}

void TestExport::checkFindsDamage_data()
{
    QTest::addColumn<QByteArray>("catalogue");
    QTest::addColumn<QStringList>("reported");

    // 300 bytes past the first record are reported as strays and do not raise the count of
    // records. In the row with 600 left-over bytes they count as record 2, of which 999 - 600 =
    // 399 bytes are missing.
    QTest::newRow("stray bytes at the end")
        << titled("One") + QByteArray(300, 'x')
        << QStringList{"BOOK.DAT: 1 record", "BOOK.DAT ends in 300 stray bytes after record 1",
                       "damaged, 1 problem"};
    QTest::newRow("one stray byte")
        << titled("One") + "x" << QStringList{"BOOK.DAT ends in 1 stray byte after record 1"};
    QTest::newRow("a partial record")
        << titled("One") + titled("Two").left(600)
        << QStringList{"BOOK.DAT: 2 records",
                       "record 2 holds only 600 of its 999 bytes; ShelfMark reads the missing "
                       "399 as spaces"};
    // Bytes are counted from 1 within their field, so the NUL after "Du" is byte 3. The length of
    // 5 keeps it in the literal.
    QTest::newRow("a zero byte in a title")
        << titled("Dune") + titled(QByteArray("Du\0ne", 5))
        << QStringList{"record 2, Title, byte 3: 0x00, a NUL, which ShelfMark never stores"};
    // In the Title, bytes 2 and 3 are a proper pair and pass, and the lone LF is byte 5. The
    // Description has a lone LF at byte 2 and a lone CR at byte 4, which makes three problems.
    QTest::newRow("line breaks out of place")
        << record({"A\r\nB\n", "", "", "", "x\ny\rz"})
        << QStringList{"record 1, Title, byte 5: 0x0A, a line break byte outside a 13 10 pair",
                       "record 1, Description, byte 2: 0x0A, a line break byte outside a 13 10 "
                       "pair",
                       "record 1, Description, byte 4: 0x0D", "damaged, 3 problems"};
}

void TestExport::checkFindsDamage()
{
    QFETCH(QByteArray, catalogue);
    QFETCH(QStringList, reported);
    CatalogueFixture fixture;
    fixture.writeBytes(catalogue);

    const Run check = runCheck(fixture.path());
    QCOMPARE(check.code, int(ExitDamaged));
    for (const QString &line : reported)
        QVERIFY2(check.out.contains(line.toUtf8()), qPrintable(check.out + "\nlacks: " + line));
    // The check only reports: a damaged catalogue keeps its bytes exactly.
    QCOMPARE(fixture.bytes(), catalogue);
}

void TestExport::importRefusesAndWritesNothing_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("reported");

    QTest::newRow("title one byte too long")
        << kHeader + "Fine,,,,,,,,\r\n" + QByteArray(71, 't') + ",,,,,,,,\r\n" + "Also fine,,,,,,,,"
        << int(ExitDamaged)
        << QStringList{
               "record 2 (line 3, column 1): Title is 71 bytes, more than its 70; not written",
               "1 record was refused, so OUT.DAT was not written"};
    QTest::newRow("line breaks count two")
        << kHeader + ",,,,\"" + QByteArray(648, 'd') + "\r\n\",,,,\r\n" + ",,,,\""
               + QByteArray(649, 'd') + "\r\n\",,,,\r\n"
        << int(ExitDamaged)
        << QStringList{"record 2 (line 4, column 5): Description is 651 bytes, more than its 650"};
    QTest::newRow("character outside Windows-1252")
        << kHeader + "Ok,\xE4\xB8\xAD,,,,,,,\r\n"
        << int(ExitDamaged)
        << QStringList{"record 1 (line 2, column 2): Author holds \"\xE4\xB8\xAD\" (U+4E2D), which "
                       "a catalogue cannot store"};
    QTest::newRow("too many values") << kHeader + "a,b,c,d,e,f,g,h,i,j\r\n"
                                     << int(ExitDamaged)
                                     << QStringList{"record 1 (line 2): 10 values where the header "
                                                    "has 9; not written"};
    QTest::newRow("unknown column")
        << QByteArray("Title,Author,Year,Publisher,Description,ISBN,Type,Pages,Cost\r\n")
        << int(ExitDamaged) << QStringList{"the header names \"Cost\", which is no field"};
    QTest::newRow("quote never closed")
        << kHeader + "\"Open,,,,,,,,\r\n"
        << int(ExitFailed)
        << QStringList{"in.csv, line 2, column 1: a quoted value is never closed"};
    QTest::newRow("not UTF-8") << kHeader + "\xE9t\xE9,,,,,,,,\r\n"
                               << int(ExitFailed) << QStringList{"not UTF-8 text"};
    QTest::newRow("empty file") << QByteArray() << int(ExitFailed) << QStringList{"no header row"};
    // The reader takes 256 KiB at a time: the first bytes of the cut character come in the
    // piece before the last, which holds only one, two or three bytes.
    for (int last = 1; last <= 3; ++last) {
        // The size is 262,144 bytes plus one, two or three, so exactly that many bytes are left
        // for the last read.
        const qsizetype size = (1 << 18) + last;
        // The last title ends in the first three bytes of a four-byte character.
        const QByteArray tail = QByteArray(",,,,,,,,ab\xF0\x9F\x98");
        QByteArray cut = kHeader;
        // The 11 is the length of the filler row added below. The loop stops while there is still
        // room for the tail, and the y's then fill the gap to the exact size; with this header
        // that is 5, 6 or 7 of them.
        while (cut.size() + 11 + tail.size() < size)
            cut += "x,,,,,,,,\r\n";
        cut += QByteArray(size - cut.size() - tail.size(), 'y') + tail;
        static const char *const where[] = {"its last byte alone", "its last two bytes",
                                            "all of it"};
        QTest::addRow("a character cut short, %s in the last read", where[last - 1])
            << cut << int(ExitFailed) << QStringList{"the text ends inside a character"};
    }
    QTest::newRow("text after a closing quote")
        << kHeader + "\"a\"b,,,,,,,,\r\n"
        << int(ExitFailed)
        << QStringList{"in.csv, line 2, column 1: text after the closing quote of a value"};
    // The character itself, not a sign of bytes that are not UTF-8.
    QTest::newRow("a real U+FFFD")
        << kHeader + "\xEF\xBF\xBD,,,,,,,,\r\n"
        << int(ExitDamaged)
        << QStringList{"record 1 (line 2, column 1): Title holds \"\xEF\xBF\xBD\" (U+FFFD), which "
                       "a catalogue cannot store"};
    // Only the first mark is taken off the text. The second stays as part of the first name, which
    // is then no longer Title.
    QTest::newRow("a second byte order mark is text")
        << "\xEF\xBB\xBF\xEF\xBB\xBF" + kHeader << int(ExitDamaged)
        << QStringList{"the header names \"\xEF\xBB\xBFTitle\", which is no field"};
}

void TestExport::importRefusesAndWritesNothing()
{
    QFETCH(QByteArray, csv);
    QFETCH(int, code);
    QFETCH(QStringList, reported);
    CatalogueFixture fixture;
    const QDir folder(fixture.folder());
    writeFile(folder.filePath("in.csv"), csv);

    const Run imported = runImport(folder.filePath("in.csv"), folder.filePath("OUT.DAT"));
    QCOMPARE(imported.code, code);
    for (const QString &line : reported)
        QVERIFY2(imported.err.contains(line), qPrintable(imported.err + "\nlacks: " + line));
    QCOMPARE(folder.entryList(QDir::Files), QStringList{"in.csv"});
}

void TestExport::importCutsWhenAsked()
{
    CatalogueFixture fixture;
    const QDir folder(fixture.folder());
    // The Title is 75 bytes for a width of 70, and the Year 5 for a width of 4. With cutLongFields
    // each is shortened and reported, and the import still ends with ExitOk.
    writeFile(folder.filePath("in.csv"), kHeader + QByteArray(75, 't') + ",,19955,,,,,,\r\n");

    ImportOptions options;
    options.cutLongFields = true;
    const Run imported = runImport(folder.filePath("in.csv"), folder.filePath("OUT.DAT"), options);
    QCOMPARE(imported.code, int(ExitOk));
    QVERIFY(imported.err.contains("record 1 (line 2, column 1): Title is 75 bytes; cut to its 70"));
    QVERIFY(imported.err.contains("record 1 (line 2, column 3): Year is 5 bytes; cut to its 4"));
    QCOMPARE(readFile(folder.filePath("OUT.DAT")), record({QByteArray(70, 't'), "", "1995"}));
}

void TestExport::importNeverReplacesUnlessForced()
{
    CatalogueFixture fixture;
    fixture.writeBytes(titled("Kept"));
    // A new file made with the usual umask of 022 would get 0644, so finding 0640 afterwards shows
    // that the mode was taken over from the old file.
    QCOMPARE(::chmod(QFile::encodeName(fixture.path()).constData(), 0640), 0);
    const QString csv = QDir(fixture.folder()).filePath("in.csv");
    writeFile(csv, kHeader + "New,,,,,,,,\r\n");

    const Run refused = runImport(csv, fixture.path());
    QCOMPARE(refused.code, int(ExitFailed));
    QVERIFY(refused.err.contains("BOOK.DAT already exists; --force replaces it"));
    QCOMPARE(fixture.bytes(), titled("Kept"));

    ImportOptions force;
    force.replaceExisting = true;
    const Run replaced = runImport(csv, fixture.path(), force);
    QCOMPARE(replaced.code, int(ExitOk));
    QCOMPARE(fixture.bytes(), titled("New"));
    struct stat info {
    };
    QCOMPARE(::stat(QFile::encodeName(fixture.path()).constData(), &info), 0);
    // The mask drops the bits for the file type and leaves the permissions, which the expected
    // 0640 consists of.
    QCOMPARE(info.st_mode & 07777, 0640u);
    QCOMPARE(QDir(fixture.folder()).entryList(QDir::Files), (QStringList{"BOOK.DAT", "in.csv"}));
}

void TestExport::fileMadeMeanwhileIsNeverReplacedUnlessForced_data()
{
    // The target can appear during either way of writing, so both are tried: through a file that
    // has no name until it is whole, and through a named temporary.
    QTest::addColumn<bool>("unnamedFiles");
    QTest::newRow("with unnamed files") << true;
    QTest::newRow("without them") << false;
}

// Another program makes OUT.DAT while the rows are read, after the tool looked: without --force
// its file is kept, at the very step that would have replaced it.
void TestExport::fileMadeMeanwhileIsNeverReplacedUnlessForced()
{
    QFETCH(bool, unnamedFiles);
    CatalogueFixture fixture;
    const QDir folder(fixture.folder());
    writeFile(folder.filePath("in.csv"), kHeader + "New,,,,,,,,\r\n");
    const QString target = folder.filePath("OUT.DAT");
    bool unnamedRefused = false;
    bool made = false;
    // The hook sees each operation before it happens; an errno as its result makes the operation
    // fail, and 0 lets it go ahead.
    setFaultHook([&](FileOp op, const QString &path) {
        // EOPNOTSUPP is what a file system without unnamed files answers. It is given only once,
        // because the named temporary made in its place also ends in .tmp and has to succeed.
        if (!unnamedFiles && !unnamedRefused && op == FileOp::Create && path.endsWith(".tmp")) {
            unnamedRefused = true;
            return EOPNOTSUPP;
        }
        // The other program's file appears just before the rename, after any earlier look at the
        // folder, so only the step that puts the new file in place can still notice it.
        if (op == FileOp::Rename && path == target && !made) {
            made = true;
            writeFile(target, "theirs");
        }
        return 0;
    });
    const Run imported = runImport(folder.filePath("in.csv"), target);
    // The hook refers to local variables of this function and must be gone before the first check,
    // since a failing check returns at once.
    setFaultHook({});
    // If the import never came to the rename, the hook made no file and the rest of the test would
    // prove nothing.
    QVERIFY(made);
    QCOMPARE(imported.code, int(ExitFailed));
    QVERIFY2(imported.err.contains("OUT.DAT already exists; --force replaces it"),
             qPrintable(imported.err));
    QCOMPARE(readFile(target), QByteArray("theirs"));
    // Here in.csv comes before OUT.DAT, unlike in the lists from filesIn, because QDir's own
    // default order ignores case.
    QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden), (QStringList{"in.csv", "OUT.DAT"}));
}

// The old file's mode cannot be read: the new one would be made with the default mode, which
// may let others read a catalogue kept private.
void TestExport::replacementWhoseModeCannotBeReadIsRefused()
{
    CatalogueFixture fixture;
    fixture.writeBytes(titled("Kept"));
    QCOMPARE(::chmod(QFile::encodeName(fixture.path()).constData(), 0600), 0);
    const QString csv = QDir(fixture.folder()).filePath("in.csv");
    writeFile(csv, kHeader + "New,,,,,,,,\r\n");
    ImportOptions force;
    force.replaceExisting = true;
    Run imported;
    {
        // The block limits the fault to the import, so that the checks after it see the real file
        // system again; imported is declared outside to survive it.
        InjectedFault fault(FileOp::Stat, EIO, QStringLiteral("BOOK.DAT"));
        imported = runImport(csv, fixture.path(), force);
    }
    QCOMPARE(imported.code, int(ExitFailed));
    QVERIFY2(imported.err.contains(QString::fromLocal8Bit(strerror(EIO))),
             qPrintable(imported.err));
    QCOMPARE(fixture.bytes(), titled("Kept"));
    QCOMPARE(QDir(fixture.folder()).entryList(QDir::Files | QDir::Hidden),
             (QStringList{"BOOK.DAT", "in.csv"}));
}

void TestExport::failedWriteLeavesNoFile_data()
{
    // The operation travels as a plain int and is cast back to FileOp in the test.
    QTest::addColumn<int>("op");
    QTest::addColumn<int>("error");
    QTest::addColumn<bool>("existing");
    QTest::newRow("disk full") << int(FileOp::Write) << ENOSPC << false;
    QTest::newRow("sync fails") << int(FileOp::Sync) << EIO << false;
    QTest::newRow("rename fails over an old file") << int(FileOp::Rename) << EIO << true;
    QTest::newRow("disk full over an old file") << int(FileOp::Write) << ENOSPC << true;
}

void TestExport::failedWriteLeavesNoFile()
{
    QFETCH(int, op);
    QFETCH(int, error);
    QFETCH(bool, existing);
    CatalogueFixture fixture;
    if (existing)
        fixture.writeBytes(titled("Old"));
    const QString csv = QDir(fixture.folder()).filePath("in.csv");
    writeFile(csv, kHeader + "New,,,,,,,,\r\n");

    ImportOptions options;
    // In the rows with an old file the import must be allowed to replace it, or it would be
    // refused before it reached the operation that is to fail.
    options.replaceExisting = existing;
    Run imported;
    {
        InjectedFault fault(static_cast<FileOp>(op), error);
        imported = runImport(csv, fixture.path(), options);
    }
    QCOMPARE(imported.code, int(ExitFailed));
    QVERIFY2(
        imported.err.contains("Cannot write BOOK.DAT: " + QString::fromLocal8Bit(strerror(error))),
        qPrintable(imported.err));
    // A failed import leaves things as they were: no catalogue where there was none, and the old
    // one with its old bytes where there was.
    QCOMPARE(fixture.exists(), existing);
    if (existing)
        QCOMPARE(fixture.bytes(), titled("Old"));
    const QStringList left = QDir(fixture.folder()).entryList(QDir::Files);
    QCOMPARE(left, (existing ? QStringList{"BOOK.DAT", "in.csv"} : QStringList{"in.csv"}));
}

void TestExport::missingCatalogueIsNotCreated()
{
    CatalogueFixture fixture;
    const Run csv = runCsv(fixture.path());
    QCOMPARE(csv.code, int(ExitFailed));
    QVERIFY(csv.err.contains("Cannot open BOOK.DAT: No such file or directory"));
    // Some ways of opening a file create it when it is missing. An export of a mistyped name must
    // not leave an empty catalogue behind.
    QVERIFY(!fixture.exists());
}

void TestExport::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("output");
    QTest::newRow("help reads like a manual") << QStringList{"--help"} << 0 << "Exit status:";
    QTest::newRow("csv") << QStringList{"BOOK.DAT", "--csv"} << 0
                         << "Title,Author,Year,Publisher,Description,ISBN,Type,Pages,Price";
    QTest::newRow("check") << QStringList{"BOOK.DAT", "--check"} << 0 << "BOOK.DAT: 1 record";
    QTest::newRow("two modes") << QStringList{"BOOK.DAT", "--csv", "--json"} << 2
                               << "give one of --csv, --json, --html, --check, --from-csv";
    QTest::newRow("force without import")
        << QStringList{"BOOK.DAT", "--csv", "--force"} << 2 << "--force goes with --from-csv";
    QTest::newRow("catalogue in a missing folder")
        << QStringList{"gone/BOOK.DAT", "--csv"} << 2
        << "Cannot open BOOK.DAT: the folder gone does not exist";
    // BOOK.DAT only serves as an input that exists. It is no CSV, yet the missing folder of the
    // target is what has to be reported.
    QTest::newRow("import into a missing folder")
        << QStringList{"--from-csv", "BOOK.DAT", "gone/OUT.DAT"} << 2
        << "Cannot write OUT.DAT: the folder gone does not exist";
    QTest::newRow("safe without csv")
        << QStringList{"BOOK.DAT", "--json", "--safe"} << 2 << "--safe goes with --csv";
    QTest::newRow("import without target")
        << QStringList{"--from-csv", "in.csv"} << 2 << "--from-csv needs FILE.csv and OUT.DAT";
}

void TestExport::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, code);
    QFETCH(QString, output);
    CatalogueFixture fixture;
    fixture.writeBytes(titled("Dune"));

    QProcess tool;
    tool.setWorkingDirectory(fixture.folder());
    tool.start(QStringLiteral(SHELFMARK_EXPORT), arguments);
    QVERIFY(tool.waitForFinished(30000));
    // An exit code means something only after a normal exit, so this comes before the code is
    // compared.
    QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
    QCOMPARE(tool.exitCode(), code);
    // Both channels are joined because the expected text may be on either: help and exports go to
    // standard output, complaints about the arguments to standard error.
    const QString printed =
        QString::fromUtf8(tool.readAllStandardOutput() + tool.readAllStandardError());
    QVERIFY2(printed.contains(output), qPrintable(printed));
}

// Starts the tests under a QCoreApplication, so they run without a display. The include after it
// brings in the meta-object code that Q_OBJECT needs for a class defined in a source file and not
// in a header.
QTEST_GUILESS_MAIN(TestExport)
#include "tst_export.moc"
