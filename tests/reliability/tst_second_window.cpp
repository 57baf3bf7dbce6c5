// Two processes on one catalogue: the window that opens it second is shown it for reading
// only, a killed holder's lock is taken over, and shelfmark-export does not replace a
// catalogue a window holds. The holders are real processes: this test run again with --hold,
// and the real shelfmark.
#include "WindowHarness.h"

#include "Catalogue.h"
#include "CatalogueLock.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <QTest>

#include <cstdio>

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
    std::printf("%s\n", opened ? "held" : qPrintable(opened.message()));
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
        m_lockPath = CatalogueLock::lockPathFor(Catalogue::pathIn(folder));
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
        return QTest::qWaitFor([this] { return QFile::exists(m_lockPath); }, 30000);
    }
    void kill()
    {
        m_process.kill();
        m_process.waitForFinished();
    }
    qint64 pid() const { return m_process.processId(); }

private:
    QProcess m_process;
    QString m_lockPath;
};

QByteArray exportFromCsv(const QString &folder, int &exitCode)
{
    const QString csv = QDir(folder).filePath(QStringLiteral("new.csv"));
    QFile file(csv);
    if (!file.open(QIODevice::WriteOnly))
        return "cannot write the CSV";
    file.write("Title,Author,Year,Publisher,Description,ISBN,Type,Pages,Price\r\n"
               "Imported,,,,,,,,\r\n");
    file.close();
    QProcess tool;
    tool.start(
        QStringLiteral(SHELFMARK_EXPORT),
        {QStringLiteral("--from-csv"), csv, Catalogue::pathIn(folder), QStringLiteral("--force")});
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
    void killedHoldersLockIsTakenOver_data();
    void killedHoldersLockIsTakenOver();
    void exportDoesNotReplaceAHeldCatalogue();
    void exportHoldsTheCatalogueWhileItImports();
};

void TestSecondWindow::secondWindowIsShownTheCatalogueForReading_data()
{
    QTest::addColumn<Holder>("kind");
    QTest::addColumn<QString>("program");
    QTest::newRow("a window of another run") << Holder::ThisTest << "tst_second_window";
    QTest::newRow("the real shelfmark") << Holder::Shelfmark << "shelfmark";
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
    const QString who = QStringLiteral("%1 (process %2 on %3)")
                            .arg(program)
                            .arg(holder.pid())
                            .arg(QSysInfo::machineHostName());
    QCOMPARE(h.platform.messages(),
             QStringList{notice(QStringLiteral("Cannot open BOOK.DAT for changes:\nIt is open for "
                                               "changes in %1.\n\nThe catalogue is shown for "
                                               "reading only; no change can be stored.")
                                    .arg(who))});
    QVERIFY(!h.window->catalogue().isWritable());
    QCOMPARE(h.list()->entries(), kTwo);
    // Browsing works; nothing is written.
    h.action(QStringLiteral("mnuRecordNext"))->trigger();
    QCOMPARE(h.title(), QStringLiteral("Two"));
    h.platform.answerNext(MessageAnswer::Yes);
    h.action(QStringLiteral("mnuRecordDelete"))->trigger();
    QCOMPARE(h.fixture.bytes(), before);
    QCOMPARE(h.window->recordCount(), 2);
}

void TestSecondWindow::killedHoldersLockIsTakenOver_data()
{
    secondWindowIsShownTheCatalogueForReading_data();
}

void TestSecondWindow::killedHoldersLockIsTakenOver()
{
    QFETCH(Holder, kind);
    WindowHarness h;
    h.fixture.writeTitles(kTwo);
    HolderProcess holder(kind, h.fixture.folder());
    QVERIFY(holder.waitUntilHeld());
    holder.kill();

    // No question, no message: the catalogue opens for changes as if the lock were not there.
    h.start();
    QCOMPARE(h.platform.events(), QStringList());
    QVERIFY(h.window->catalogue().isWritable());
    h.platform.answerNext(MessageAnswer::Yes);
    h.action(QStringLiteral("mnuRecordDelete"))->trigger();
    QCOMPARE(h.fixture.bytes(), recordBytes("Two"));
}

void TestSecondWindow::exportDoesNotReplaceAHeldCatalogue()
{
    CatalogueFixture fixture;
    fixture.writeTitles(kTwo);
    const QByteArray before = fixture.bytes();
    HolderProcess holder(Holder::Shelfmark, fixture.folder());
    QVERIFY(holder.waitUntilHeld());

    int exitCode = 0;
    const QByteArray refusal = exportFromCsv(fixture.folder(), exitCode);
    QVERIFY2(refusal.contains(QStringLiteral("BOOK.DAT is open for changes in shelfmark (process "
                                             "%1 on %2); it is not replaced")
                                  .arg(holder.pid())
                                  .arg(QSysInfo::machineHostName())
                                  .toUtf8()),
             refusal.constData());
    QVERIFY(exitCode != 0);
    QCOMPARE(fixture.bytes(), before);

    // Once the window is gone, even killed, the catalogue may be replaced.
    holder.kill();
    const QByteArray replaced = exportFromCsv(fixture.folder(), exitCode);
    QCOMPARE(exitCode, 0);
    QCOMPARE(fixture.bytes().left(8), QByteArray("Imported"));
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
