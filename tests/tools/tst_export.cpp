#include "BookRecord.h"
#include "CatalogueFixture.h"
#include "CatalogueTool.h"
#include "InjectedFault.h"
#include "Windows1252.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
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
    constexpr Field order[] = {Field::Title,     Field::Author,      Field::Year,
                               Field::Publisher, Field::Description, Field::ISBN,
                               Field::Type,      Field::Pages,       Field::Price};
    BookRecord result;
    for (qsizetype i = 0; i < fields.size(); ++i)
        result.SetField(order[i], fields.at(i));
    return result.bytes().toByteArray();
}

QByteArray titled(const QByteArray &title) { return record({title}); }

// Every byte the boxes can type (printable ASCII and the whole upper half of the code page),
// spread over the fields of as many records as it takes.
QByteArray everyWindows1252Character()
{
    QByteArray all;
    for (int byte = 0x20; byte <= 0xFF; ++byte) {
        if (byte != 0x7F)
            all.append(static_cast<char>(byte));
    }
    return record({all.left(70), all.mid(70, 100), "\x80\x81\x8D\x8F", all.mid(170, 100)})
           + record({"\x90\x9D\xA0\xFF", "", "", "", all});
}

QByteArray fullFields()
{
    const auto full = [](char c, int width) { return QByteArray(width, c); };
    QByteArray description = QByteArray(648, 'd') + "\r\n";
    return record({full('t', 70), full(',', 100), "1995", full('"', 100), description,
                   full('9', 20), "Women's Interest" + QByteArray(14, '!'), full('1', 10),
                   full('$', 15)});
}

struct Run {
    int code = -1;
    QByteArray out;
    QString err;
};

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

Run runCsv(const QString &path)
{
    return run([&](QIODevice &out, QTextStream &err) { return exportCsv(path, out, err); });
}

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

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const QByteArray kHeader = "Title,Author,Year,Publisher,Description,ISBN,Type,Pages,Price\r\n";

} // namespace

class TestExport : public QObject
{
    Q_OBJECT

private slots:
    void roundTripIsByteIdentical_data();
    void roundTripIsByteIdentical();
    void csvQuotesWhatNeedsIt();
    void checkFindsDamage_data();
    void checkFindsDamage();
    void importRefusesAndWritesNothing_data();
    void importRefusesAndWritesNothing();
    void importCutsWhenAsked();
    void importNeverReplacesUnlessForced();
    void failedWriteLeavesNoFile_data();
    void failedWriteLeavesNoFile();
    void missingCatalogueIsNotCreated();
    void commandLine_data();
    void commandLine();
};

void TestExport::roundTripIsByteIdentical_data()
{
    QTest::addColumn<QByteArray>("catalogue");
    QTest::newRow("empty catalogue") << QByteArray();
    QTest::newRow("quotes and commas")
        << titled("\"Quoted\" title, with commas") + record({"a,b", "\"", "", ",\",\""});
    QTest::newRow("line breaks") << record({"T", "", "", "", "one\r\ntwo\r\n\r\nfour"})
                                        + record({"U\r\nV", "", "", "", "\r\n"});
    QTest::newRow("TAB and other control bytes") << record({"", "a\tb", "", "\x7F", "\x01\x1F"});
    QTest::newRow("every Windows-1252 character") << everyWindows1252Character();
    QTest::newRow("fields full to their width") << fullFields();
    QTest::newRow("leading spaces and blank fields")
        << record({"  two spaces", " ", "", "   x"}) + QByteArray(999, ' ');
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
    QCOMPARE(records.size(), catalogue.size() / BookRecord::Size);
    for (qsizetype i = 0; i < records.size(); ++i) {
        BookRecord stored;
        std::memcpy(stored.data(), catalogue.constData() + i * BookRecord::Size, BookRecord::Size);
        const QJsonObject object = records.at(i).toObject();
        QCOMPARE(object.size(), FieldCount);
        QCOMPARE(object.value("Description").toString(),
                 decodeWindows1252(stored.FieldText(Field::Description)));
        QCOMPARE(object.value("Title").toString(),
                 decodeWindows1252(stored.FieldText(Field::Title)));
    }

    const Run check = runCheck(fixture.path());
    QCOMPARE(check.code, int(ExitOk));
    QVERIFY2(check.out.endsWith("BOOK.DAT: sound\n"), check.out.constData());
}

void TestExport::csvQuotesWhatNeedsIt()
{
    CatalogueFixture fixture;
    fixture.writeBytes(
        record({"Plain", "Doe, Jane", "", "Say \"hi\"", "a\r\nb", "", "", "", "\x80 5"})
        + titled(" lead"));
    const Run csv = runCsv(fixture.path());
    QCOMPARE(csv.out,
             kHeader
                 + "Plain,\"Doe, Jane\",,\"Say \"\"hi\"\"\",\"a\r\nb\",,,,\xE2\x82\xAC 5\r\n"
                   "\" lead\",,,,,,,,\r\n");
}

void TestExport::checkFindsDamage_data()
{
    QTest::addColumn<QByteArray>("catalogue");
    QTest::addColumn<QStringList>("reported");

    QTest::newRow("stray bytes at the end")
        << titled("One") + QByteArray(300, 'x')
        << QStringList{"BOOK.DAT: 1 record", "BOOK.DAT ends in 300 stray bytes after record 1",
                       "damaged, 1 problem"};
    QTest::newRow("a partial record")
        << titled("One") + titled("Two").left(600)
        << QStringList{"BOOK.DAT: 2 records",
                       "record 2 holds only 600 of its 999 bytes; ShelfMark reads the missing "
                       "399 as spaces"};
    QTest::newRow("a zero byte in a title")
        << titled("Dune") + titled(QByteArray("Du\0ne", 5))
        << QStringList{"record 2, Title, byte 3: 0x00, a NUL, which ShelfMark never stores"};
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
    QTest::newRow("too few values") << kHeader + "a,b,c\r\n"
                                    << int(ExitDamaged)
                                    << QStringList{"record 1 (line 2): 3 values where the header "
                                                   "has 9; not written"};
    QTest::newRow("unknown column")
        << QByteArray("Title,Author,Year,Publisher,Description,ISBN,Type,Pages,Cost\r\n")
        << int(ExitFailed) << QStringList{"the header names \"Cost\", which is no field"};
    QTest::newRow("quote never closed")
        << kHeader + "\"Open,,,,,,,,\r\n"
        << int(ExitFailed)
        << QStringList{"in.csv, line 2, column 1: a quoted value is never closed"};
    QTest::newRow("not UTF-8") << kHeader + "\xE9t\xE9,,,,,,,,\r\n"
                               << int(ExitFailed) << QStringList{"not UTF-8 text"};
    QTest::newRow("empty file") << QByteArray() << int(ExitFailed) << QStringList{"no header row"};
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
    QCOMPARE(info.st_mode & 07777, 0640u);
    QCOMPARE(QDir(fixture.folder()).entryList(QDir::Files), (QStringList{"BOOK.DAT", "in.csv"}));
}

void TestExport::failedWriteLeavesNoFile_data()
{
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
    QVERIFY(!fixture.exists());
}

void TestExport::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("output");
    QTest::newRow("help reads like a manual") << QStringList{"--help"} << 0 << "SYNOPSIS";
    QTest::newRow("csv") << QStringList{"BOOK.DAT", "--csv"} << 0
                         << "Title,Author,Year,Publisher,Description,ISBN,Type,Pages,Price";
    QTest::newRow("check") << QStringList{"BOOK.DAT", "--check"} << 0 << "BOOK.DAT: 1 record";
    QTest::newRow("two modes") << QStringList{"BOOK.DAT", "--csv", "--json"} << 2
                               << "give one of --csv, --json, --check, --from-csv";
    QTest::newRow("force without import")
        << QStringList{"BOOK.DAT", "--csv", "--force"} << 2 << "--force goes with --from-csv";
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
    QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
    QCOMPARE(tool.exitCode(), code);
    const QString printed =
        QString::fromUtf8(tool.readAllStandardOutput() + tool.readAllStandardError());
    QVERIFY2(printed.contains(output), qPrintable(printed));
}

QTEST_GUILESS_MAIN(TestExport)
#include "tst_export.moc"
