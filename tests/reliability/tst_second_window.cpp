// Two processes on one catalogue: the window that opens it second is shown it for reading
// only, a holder that ends however it ends leaves nothing behind, every name of the file shares
// one lock, nothing planted beside the file changes it, a replacement never leaves the name
// unlocked, and shelfmark-export does not replace a catalogue a window holds. The holders are
// real processes: this test run again with --hold, and the real shelfmark.
#include "WindowHarness.h"

#include "Catalogue.h"
#include "CatalogueLock.h"
#include "SystemFile.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>

#include <cstdio>
#include <optional>
#include <sys/stat.h>

using namespace shelfmark;
using namespace shelfmark::test;

namespace {

// The child: opens the catalogue of folder as a window does, says "held", and keeps it until
// its standard input closes.
int holdCatalogue(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Catalogue catalogue(Catalogue::pathIn(QString::fromLocal8Bit(argv[2])));
    const IoResult opened = catalogue.open();
    std::printf("%s\n", opened ? "held" : qPrintable(opened.message().replace(u'\n', u' ')));
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    return 0;
}

enum class Holder { ThisTest, Shelfmark };

// A holder of the catalogue in folder, running until it is ended or killed.
class HolderProcess
{
public:
    HolderProcess(Holder kind, const QString &folder)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        if (kind == Holder::ThisTest) {
            m_process.start(QCoreApplication::applicationFilePath(),
                            {QStringLiteral("--hold"), folder});
        } else {
            m_process.setWorkingDirectory(folder);
            m_process.start(QStringLiteral(SHELFMARK_PROGRAM), {});
        }
        m_catalogue = Catalogue::pathIn(folder);
    }
    ~HolderProcess()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    // True once the holder has the lock.
    bool waitUntilHeld()
    {
        return QTest::qWaitFor([this] { return !CatalogueLock::heldBy(m_catalogue).isEmpty(); },
                               30000);
    }
    void kill()
    {
        m_process.kill();
        m_process.waitForFinished();
    }
    // As at the end of a desktop session.
    void terminate()
    {
        m_process.terminate();
        m_process.waitForFinished();
    }
    qint64 pid() const { return m_process.processId(); }

private:
    QProcess m_process;
    QString m_catalogue;
};

// What a window started now on the catalogue of folder says when it opens it: "held", or the
// message it would show.
QString openedInAnotherProcess(const QString &folder)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--hold"), folder});
    if (!child.waitForReadyRead(30000))
        return QStringLiteral("no answer");
    const QString said = QString::fromLocal8Bit(child.readLine()).trimmed();
    child.closeWriteChannel();
    child.waitForFinished();
    return said;
}

QString heldMessage(const QString &holder)
{
    return QStringLiteral("Cannot open BOOK.DAT for changes:\nIt is open for changes in %1.")
        .arg(holder);
}

// What may be found at the name the lock file of an earlier version had.
enum class Planted { Nothing, File, Fifo, Symlink, Folder };

bool plant(const QString &folder, Planted what)
{
    const QString path = QDir(folder).filePath(QStringLiteral(".BOOK.DAT.lock"));
    switch (what) {
    case Planted::Nothing: return true;
    case Planted::File: {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write("4242\nshelfmark\nelsewhere\n") > 0;
    }
    case Planted::Fifo: return ::mkfifo(QFile::encodeName(path).constData(), 0644) == 0;
    case Planted::Symlink: return QFile::link(QStringLiteral("BOOK.DAT"), path);
    case Planted::Folder: return QDir(folder).mkdir(QStringLiteral(".BOOK.DAT.lock"));
    }
    return false;
}

QByteArray exportFromCsv(const QString &folder, int &exitCode, bool append = false)
{
    const QString csv = QDir(folder).filePath(QStringLiteral("new.csv"));
    QFile file(csv);
    if (!file.open(QIODevice::WriteOnly))
        return "cannot write the CSV";
    file.write("Title,Author,Year,Publisher,Description,ISBN,Type,Pages,Price\r\n"
               "Imported,,,,,,,,\r\n");
    file.close();
    QProcess tool;
    tool.start(QStringLiteral(SHELFMARK_EXPORT),
               append ? QStringList{QStringLiteral("--from-csv"), csv, QStringLiteral("--append"),
                                    Catalogue::pathIn(folder)}
                      : QStringList{QStringLiteral("--from-csv"), csv, Catalogue::pathIn(folder),
                                    QStringLiteral("--force")});
    tool.waitForFinished(30000);
    exitCode = tool.exitCode();
    return tool.readAllStandardError();
}

const QStringList kTwo = {QStringLiteral("One"), QStringLiteral("Two")};

} // namespace

class TestSecondWindow : public QObject
{
    Q_OBJECT

private slots:
    void secondWindowIsShownTheCatalogueForReading_data();
    void secondWindowIsShownTheCatalogueForReading();
    void endedHolderLeavesNothing_data();
    void endedHolderLeavesNothing();
    void oldLockFileChangesNothing_data();
    void oldLockFileChangesNothing();
    void everyNameSharesOneLock_data();
    void everyNameSharesOneLock();
    void replacementNeverLeavesTheNameUnlocked_data();
    void replacementNeverLeavesTheNameUnlocked();
    void selfCheckOfAHeldCatalogueNeverWaits();
    void exportDoesNotReplaceAHeldCatalogue_data();
    void exportDoesNotReplaceAHeldCatalogue();
    void exportHoldsTheCatalogueWhileItImports();
};

void TestSecondWindow::secondWindowIsShownTheCatalogueForReading_data()
{
    QTest::addColumn<Holder>("kind");
    QTest::addColumn<QString>("program");
    QTest::newRow("a window of another run") << Holder::ThisTest << "tst_second_window";
    QTest::newRow("the real shelfmark") << Holder::Shelfmark << "ShelfMark";
}

void TestSecondWindow::secondWindowIsShownTheCatalogueForReading()
{
    QFETCH(Holder, kind);
    QFETCH(QString, program);
    WindowHarness h;
    h.fixture.writeTitles(kTwo);
    const QByteArray before = h.fixture.bytes();
    HolderProcess holder(kind, h.fixture.folder());
    QVERIFY(holder.waitUntilHeld());

    h.platform.setAnswerOkByDefault(true);
    h.start();
    const QString who = QStringLiteral("%1 (process %2)").arg(program).arg(holder.pid());
    QCOMPARE(h.platform.messages(),
             QStringList{notice(heldMessage(who)
                                + QStringLiteral("\n\nThe catalogue is shown for reading only; no "
                                                 "change can be stored."))});
    QVERIFY(!h.window->catalogue().isWritable());
    QCOMPARE(h.list()->entries(), kTwo);
    // Browsing works; nothing is written.
    h.action(QStringLiteral("mnuRecordNext"))->trigger();
    QCOMPARE(h.title(), QStringLiteral("Two"));
    // Each command that would change the catalogue says why it cannot before it asks anything
    // or opens a dialog, so that nothing is typed in vain.
    h.platform.takeEvents();
    const QString why = QStringLiteral(":\nIt is open for changes in %1.").arg(who);
    h.action(QStringLiteral("mnuRecordAdd"))->trigger();
    h.action(QStringLiteral("mnuRecordDelete"))->trigger();
    h.action(QStringLiteral("mnuFileRestore"))->trigger();
    QCOMPARE(
        h.platform.events(),
        (QStringList{QStringLiteral("beep"),
                     notice(QStringLiteral("Cannot add record 3 to BOOK.DAT") + why),
                     QStringLiteral("beep"),
                     notice(QStringLiteral("Cannot delete record 2 from BOOK.DAT") + why),
                     QStringLiteral("beep"),
                     notice(QStringLiteral("Cannot restore the backup into BOOK.DAT") + why)}));
    QCOMPARE(h.fixture.bytes(), before);
    QCOMPARE(h.window->recordCount(), 2);
    // A backup changes nothing of the catalogue, and is made.
    QTemporaryDir drive;
    h.platform.setDriveA(drive.path());
    h.action(QStringLiteral("mnuFileBackup"))->trigger();
    QCOMPARE(h.platform.messages().last(), notice(QStringLiteral("Backup successful.")));
    QCOMPARE(fileContents(drive.filePath(QStringLiteral("book.dat"))), before);
}

void TestSecondWindow::endedHolderLeavesNothing_data()
{
    QTest::addColumn<Holder>("kind");
    QTest::addColumn<bool>("killed");
    QTest::newRow("a window of another run, killed") << Holder::ThisTest << true;
    QTest::newRow("the real shelfmark, killed") << Holder::Shelfmark << true;
    QTest::newRow("the real shelfmark, terminated") << Holder::Shelfmark << false;
}

void TestSecondWindow::endedHolderLeavesNothing()
{
    QFETCH(Holder, kind);
    QFETCH(bool, killed);
    WindowHarness h;
    h.fixture.writeTitles(kTwo);
    HolderProcess holder(kind, h.fixture.folder());
    QVERIFY(holder.waitUntilHeld());
    if (killed)
        holder.kill();
    else
        holder.terminate();

    // Nothing on disk beside the catalogue, no question, no message: it opens for changes.
    QCOMPARE(QDir(h.fixture.folder())
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("BOOK.DAT")});
    h.start();
    QCOMPARE(h.platform.events(), QStringList());
    QVERIFY(h.window->catalogue().isWritable());
    h.platform.answerNext(MessageAnswer::Yes);
    h.action(QStringLiteral("mnuRecordDelete"))->trigger();
    QCOMPARE(h.fixture.bytes(), recordBytes("Two"));
}

void TestSecondWindow::oldLockFileChangesNothing_data()
{
    QTest::addColumn<Planted>("planted");
    QTest::addColumn<bool>("held");
    QTest::newRow("a lock file, not held") << Planted::File << false;
    QTest::newRow("a FIFO, not held") << Planted::Fifo << false;
    QTest::newRow("a symlink to the catalogue, not held") << Planted::Symlink << false;
    QTest::newRow("a folder, not held") << Planted::Folder << false;
    QTest::newRow("nothing, held") << Planted::Nothing << true;
    QTest::newRow("a FIFO, held") << Planted::Fifo << true;
    QTest::newRow("a folder, held") << Planted::Folder << true;
}

// A lock file of an earlier version, deleted or planted, is not looked at: whether the
// catalogue is held is the file's own lock.
void TestSecondWindow::oldLockFileChangesNothing()
{
    QFETCH(Planted, planted);
    QFETCH(bool, held);
    CatalogueFixture fixture;
    fixture.writeTitles(kTwo);
    std::optional<HolderProcess> holder;
    if (held) {
        holder.emplace(Holder::ThisTest, fixture.folder());
        QVERIFY(holder->waitUntilHeld());
    }
    QVERIFY(plant(fixture.folder(), planted));
    const QString said = openedInAnotherProcess(fixture.folder());
    if (held)
        QCOMPARE(said,
                 heldMessage(QStringLiteral("tst_second_window (process %1)").arg(holder->pid()))
                     .replace(u'\n', u' '));
    else
        QCOMPARE(said, QStringLiteral("held"));
}

void TestSecondWindow::everyNameSharesOneLock_data()
{
    QTest::addColumn<bool>("hardLink");
    QTest::newRow("a hard link in another folder") << true;
    QTest::newRow("a symbolic link in another folder") << false;
}

void TestSecondWindow::everyNameSharesOneLock()
{
    QFETCH(bool, hardLink);
    CatalogueFixture fixture;
    fixture.writeTitles(kTwo);
    QTemporaryDir other;
    const QString name = QDir(other.path()).filePath(QStringLiteral("BOOK.DAT"));
    if (hardLink)
        QCOMPARE(::link(QFile::encodeName(fixture.path()).constData(),
                        QFile::encodeName(name).constData()),
                 0);
    else
        QVERIFY(QFile::link(fixture.path(), name));
    HolderProcess holder(Holder::ThisTest, fixture.folder());
    QVERIFY(holder.waitUntilHeld());
    QCOMPARE(openedInAnotherProcess(other.path()),
             heldMessage(QStringLiteral("tst_second_window (process %1)").arg(holder.pid()))
                 .replace(u'\n', u' '));
}

void TestSecondWindow::replacementNeverLeavesTheNameUnlocked_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("delete") << "mnuRecordDelete";
    QTest::newRow("restore") << "mnuFileRestore";
    QTest::newRow("import") << "mnuFileImport";
}

// The window's replacement of the catalogue is held at its rename, and a second window started
// then; and again once the new file has the name. Neither may find the catalogue free.
void TestSecondWindow::replacementNeverLeavesTheNameUnlocked()
{
    QFETCH(QString, command);
    WindowHarness h;
    h.fixture.writeTitles(kTwo);
    QTemporaryDir drive;
    QVERIFY(QFile::copy(h.fixture.path(), QDir(drive.path()).filePath(QStringLiteral("book.dat"))));
    h.platform.setDriveA(drive.path());
    h.platform.setAnswerOkByDefault(true);
    h.start();
    QVERIFY(h.window->catalogue().isWritable());
    const QString us =
        QStringLiteral("tst_second_window (process %1)").arg(QCoreApplication::applicationPid());
    const QString refused = heldMessage(us).replace(u'\n', u' ');

    // The import's list lies outside the catalogue's folder.
    QTemporaryFile list;
    QVERIFY(list.open());
    list.write("Title\r\nImported\r\n");
    list.close();

    QString atRename;
    QString afterRename;
    {
        struct Unhook {
            ~Unhook() { setFaultHook({}); }
        } unhooked;
        setFaultHook([&](FileOp op, const QString &path) {
            if (op == FileOp::Rename && path == h.fixture.path() && atRename.isEmpty())
                atRename = openedInAnotherProcess(h.fixture.folder());
            // The folder's sync follows the rename at once, before the window opens the file
            // again: the new file has the name, and only its own lock guards it.
            else if (op == FileOp::SyncFolder && !atRename.isEmpty() && afterRename.isEmpty())
                afterRename = openedInAnotherProcess(h.fixture.folder());
            return 0;
        });
        h.platform.answerNext(MessageAnswer::Yes);
        if (command == u"mnuFileImport") {
            h.platform.answerFileDialog(list.fileName());
            h.platform.onNextDialog([](QDialog &dialog) {
                QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("cmdImport")),
                                  Qt::LeftButton);
            });
            h.platform.onNextDialog(
                [](QDialog &dialog) { QTRY_VERIFY(dialog.property("finished").toBool()); });
        }
        h.action(command)->trigger();
    }
    QCOMPARE(atRename, refused);
    QCOMPARE(afterRename, refused);
    QCOMPARE(openedInAnotherProcess(h.fixture.folder()), refused);
    QVERIFY(h.window->catalogue().isWritable());
}

// A check without a person prints what it would have shown, and fails, instead of waiting on a
// message box for ever.
void TestSecondWindow::selfCheckOfAHeldCatalogueNeverWaits()
{
    CatalogueFixture fixture;
    fixture.writeTitles(kTwo);
    HolderProcess holder(Holder::ThisTest, fixture.folder());
    QVERIFY(holder.waitUntilHeld());
    QProcess check;
    check.setWorkingDirectory(fixture.folder());
    check.start(QStringLiteral(SHELFMARK_PROGRAM), {QStringLiteral("--self-check")});
    QVERIFY(check.waitForFinished(60000));
    QCOMPARE(check.exitCode(), 1);
    const QString said = QString::fromLocal8Bit(check.readAllStandardError());
    const QString expected =
        QStringLiteral("message: ShelfMark: Cannot open BOOK.DAT for changes: | It is open for "
                       "changes in tst_second_window (process %1). | ")
            .arg(holder.pid());
    QVERIFY2(said.contains(expected), qPrintable(said));
    QVERIFY(QString::fromLocal8Bit(check.readAllStandardOutput()).contains(u"window:"));
}

// --force does not replace, and --append does not add to, a catalogue a real window holds.
void TestSecondWindow::exportDoesNotReplaceAHeldCatalogue_data()
{
    QTest::addColumn<bool>("append");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("--force") << false
                             << "BOOK.DAT: It is open for changes in ShelfMark (process "
                                "%1); it is not replaced";
    QTest::newRow("--append") << true
                              << "Cannot open BOOK.DAT for changes: It is open for "
                                 "changes in ShelfMark (process %1); nothing is added";
}

void TestSecondWindow::exportDoesNotReplaceAHeldCatalogue()
{
    QFETCH(bool, append);
    QFETCH(QString, refusal);
    CatalogueFixture fixture;
    fixture.writeTitles(kTwo);
    const QByteArray before = fixture.bytes();
    HolderProcess holder(Holder::Shelfmark, fixture.folder());
    QVERIFY(holder.waitUntilHeld());

    int exitCode = 0;
    const QByteArray said = exportFromCsv(fixture.folder(), exitCode, append);
    QVERIFY2(said.contains(refusal.arg(holder.pid()).toUtf8()), said.constData());
    QCOMPARE(exitCode, 2);
    QCOMPARE(fixture.bytes(), before);

    // Once the window is gone, even killed, the catalogue may be replaced or added to.
    holder.kill();
    exportFromCsv(fixture.folder(), exitCode, append);
    QCOMPARE(exitCode, 0);
    const qsizetype kept = append ? before.size() : 0;
    QCOMPARE(fixture.bytes().left(kept), before.left(kept));
    QCOMPARE(fixture.bytes().mid(kept, 8), QByteArray("Imported"));
}

// The rows may come slowly, from a pipe: a window opened meanwhile must not take changes that
// the import would then replace.
void TestSecondWindow::exportHoldsTheCatalogueWhileItImports()
{
    WindowHarness h;
    h.fixture.writeTitles(kTwo);
    QProcess tool;
    tool.start(QStringLiteral(SHELFMARK_EXPORT), {QStringLiteral("--from-csv"), QStringLiteral("-"),
                                                  h.fixture.path(), QStringLiteral("--force")});
    QVERIFY(tool.waitForStarted());
    tool.write("Title,Author\r\n");
    QTRY_VERIFY(CatalogueLock::heldBy(h.fixture.path()).startsWith(u"shelfmark-export"));

    h.platform.setAnswerOkByDefault(true);
    h.start();
    QVERIFY(!h.window->catalogue().isWritable());
    const QString said = h.platform.messages().join(u'\n');
    QVERIFY2(said.contains(QStringLiteral("It is open for changes in shelfmark-export")),
             qPrintable(said));

    tool.write("Imported,Somebody\r\n");
    tool.closeWriteChannel();
    QVERIFY(tool.waitForFinished(30000));
    QCOMPARE(tool.exitCode(), 0);
    QCOMPARE(h.fixture.bytes().left(8), QByteArray("Imported"));
    QCOMPARE(CatalogueLock::heldBy(h.fixture.path()), QString());
}

int main(int argc, char **argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--hold") == 0)
        return holdCatalogue(argc, argv);
    QApplication app(argc, argv);
    TestSecondWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_second_window.moc"
