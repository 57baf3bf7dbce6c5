// A power cut at any moment of shelfmark-export --from-csv: every state it may leave, opened as
// the program opens a catalogue at its start, holds the old file or the whole new one, and once
// the tool said it was written, only the new one. With --force over a catalogue, and without it
// onto a new name, on a file system with unnamed files, without them, and on FAT, which has
// neither unnamed files nor a rename that refuses to replace nor hard links.
#include "CrashStates.h"
#include "FuseVolume.h"
#include "InjectedFault.h"

#include "CatalogueTool.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include <optional>

using namespace shelfmark;
using namespace shelfmark::test;

namespace {

enum class Where { Here, HereWithoutUnnamedFiles, Fat };

} // namespace

class TestPowerCutImport : public QObject
{
    Q_OBJECT

private slots:
    void everyStateIsBeforeOrAfter_data();
    void everyStateIsBeforeOrAfter();
};

void TestPowerCutImport::everyStateIsBeforeOrAfter_data()
{
    QTest::addColumn<bool>("force");
    QTest::addColumn<Where>("where");
    QTest::addColumn<bool>("append");
    QTest::newRow("--force over a catalogue") << true << Where::Here << false;
    QTest::newRow("--force over a catalogue, no unnamed files")
        << true << Where::HereWithoutUnnamedFiles << false;
    QTest::newRow("--force over a catalogue on FAT") << true << Where::Fat << false;
    QTest::newRow("a new catalogue") << false << Where::Here << false;
    QTest::newRow("a new catalogue, no unnamed files")
        << false << Where::HereWithoutUnnamedFiles << false;
    QTest::newRow("a new catalogue on FAT") << false << Where::Fat << false;
    // --append: the catalogue and the new records in a new file that takes its name.
    QTest::newRow("--append") << true << Where::Here << true;
    QTest::newRow("--append, no unnamed files") << true << Where::HereWithoutUnnamedFiles << true;
    QTest::newRow("--append on FAT") << true << Where::Fat << true;
}

void TestPowerCutImport::everyStateIsBeforeOrAfter()
{
    QFETCH(bool, force);
    QFETCH(Where, where);
    QFETCH(bool, append);
    std::optional<FuseVolume> volume;
    QTemporaryDir here;
    QString folder = here.path();
    if (where == Where::Fat) {
        volume.emplace(FuseVolume::Kind::Vfat);
        SHELFMARK_NEED_VOLUME(*volume);
        folder = volume->folder();
    }
    QTemporaryDir elsewhere;
    const QString csv = elsewhere.filePath(QStringLiteral("books.csv"));
    {
        QFile file(csv);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Title,Author\r\nImported,Somebody\r\nAnother,Someone\r\n");
    }
    const QString catalogue = QDir(folder).filePath(QStringLiteral("BOOK.DAT"));
    if (force) {
        QFile file(catalogue);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(recordBytes("One") + recordBytes("Two") + recordBytes("Three"));
    }
    const QStringList folders = {folder};
    const DiskState before{{catalogue, fileContents(catalogue)}};

    std::optional<InjectedFault> noUnnamedFiles;
    if (where == Where::HereWithoutUnnamedFiles)
        noUnnamedFiles.emplace(FileOp::Create, EOPNOTSUPP, 1, QStringLiteral(".tmp"));
    CallRecorder recorder(folders);
    QString said;
    QTextStream out(&said);
    QTextStream err(&said);
    tools::ImportOptions options;
    options.replaceExisting = force && !append;
    options.append = append;
    options.ignoreUnknown = true;
    const int exit = tools::importCsv(csv, catalogue, options, out, err);
    recorder.stop();
    noUnnamedFiles.reset();
    QVERIFY2(exit == 0, qPrintable(said));
    const DiskState after{{catalogue, fileContents(catalogue)}};
    QVERIFY(after != before);
    if (append) {
        QCOMPARE(after.value(catalogue).size(), 5 * BookRecord::Size);
        QCOMPARE(after.value(catalogue).left(3 * BookRecord::Size), before.value(catalogue));
    }

    int tried = 0;
    int possible = 0;
    const QStringList wrong =
        exploreCrashStates(recorder.model, folders, recorder.calls, recorder.calls.size(),
                           catalogue, QString(), before, after, tried, possible);
    qInfo("%lld calls, %d crash states tried of %d possible",
          static_cast<long long>(recorder.calls.size()), tried, possible);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.mid(0, 8).join(u'\n')));
}

QTEST_GUILESS_MAIN(TestPowerCutImport)
#include "tst_power_cut_import.moc"
