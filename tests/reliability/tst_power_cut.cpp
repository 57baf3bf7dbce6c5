// A power cut at any moment of a writing command: the command's own file system calls, as the
// store makes them, replayed into every state a power cut may leave between two of them. Data
// written but not synced may be lost, kept, or (one write) torn at a 512-byte sector, with
// zeros where a longer file lost its new bytes; changes of names since the folder's last sync
// may be lost, the latest first. In every state the folder is opened as the program opens it
// at its start, and BOOK.DAT (and drive A:'s book.dat) must then be, byte for byte, as before
// the command or as after it; once the command was reported done, only as after.
#include "CrashStates.h"
#include "InjectedFault.h"
#include "Operations.h"

#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace shelfmark;
using namespace shelfmark::test;

namespace {

// Answers as ScriptedPlatform does, and notes how many calls had been made when the command
// said it was done.
class MarkingPlatform : public ScriptedPlatform
{
public:
    MessageAnswer showMessage(QWidget *parent, const QString &text, const QString &title,
                              MessageIcon icon, MessageButtons buttons,
                              const QString &purpose = QString()) override
    {
        if (text.contains(u"has been updated") || text.contains(u"successful.")
            || text.contains(u"added to BOOK.DAT"))
            doneAt = calls->size();
        return ScriptedPlatform::showMessage(parent, text, title, icon, buttons, purpose);
    }
    const QList<FileEvent> *calls = nullptr;
    qsizetype doneAt = -1;
};

enum class Cut { Add, Update, Delete, BackupToEmpty, BackupOverOlder, Restore, Import };

} // namespace

class TestPowerCut : public QObject
{
    Q_OBJECT

private slots:
    void everyStateIsBeforeOrAfter_data();
    void everyStateIsBeforeOrAfter();
};

void TestPowerCut::everyStateIsBeforeOrAfter_data()
{
    QTest::addColumn<Cut>("command");
    QTest::addColumn<bool>("unnamedFiles");
    QTest::newRow("add") << Cut::Add << true;
    QTest::newRow("update") << Cut::Update << true;
    QTest::newRow("delete") << Cut::Delete << true;
    QTest::newRow("backup to an empty drive A:") << Cut::BackupToEmpty << true;
    QTest::newRow("backup over an older backup") << Cut::BackupOverOlder << true;
    QTest::newRow("restore") << Cut::Restore << true;
    // Where the file system has no unnamed files, the temporaries have names from the start.
    QTest::newRow("delete, no unnamed files") << Cut::Delete << false;
    QTest::newRow("backup over an older backup, no unnamed files") << Cut::BackupOverOlder << false;
    QTest::newRow("restore, no unnamed files") << Cut::Restore << false;
    QTest::newRow("import") << Cut::Import << true;
    QTest::newRow("import, no unnamed files") << Cut::Import << false;
}

void TestPowerCut::everyStateIsBeforeOrAfter()
{
    QFETCH(Cut, command);
    QFETCH(bool, unnamedFiles);
    QTemporaryDir folder;
    QTemporaryDir drive;
    const QString catalogue = folder.filePath(QStringLiteral("BOOK.DAT"));
    const QString backup = drive.filePath(QStringLiteral("book.dat"));
    writeStartingFiles(catalogue, backup);
    if (command == Cut::BackupToEmpty)
        QVERIFY(QFile::remove(backup));
    const QStringList folders = {folder.path(), drive.path()};
    const DiskState before{{catalogue, fileContents(catalogue)}, {backup, fileContents(backup)}};

    // The command, its calls recorded from the moment the window is ready.
    static const QMap<Cut, Operation> operations = {{Cut::Add, Operation::Add},
                                                    {Cut::Update, Operation::Update},
                                                    {Cut::Delete, Operation::Delete},
                                                    {Cut::BackupToEmpty, Operation::Backup},
                                                    {Cut::BackupOverOlder, Operation::Backup},
                                                    {Cut::Restore, Operation::Restore},
                                                    {Cut::Import, Operation::Import}};
    MarkingPlatform platform;
    platform.setDriveA(drive.path());
    std::optional<MainWindow> window;
    window.emplace(platform, catalogue);
    window->load();
    prepare(operations.value(command), *window, platform);
    std::optional<InjectedFault> noUnnamedFiles;
    if (!unnamedFiles)
        noUnnamedFiles.emplace(FileOp::Create, EOPNOTSUPP, 1, QStringLiteral(".TMP"));
    CallRecorder recorder(folders);
    platform.calls = &recorder.calls;
    perform(operations.value(command), *window);
    recorder.stop();
    noUnnamedFiles.reset();
    // Add says nothing: it is done when it returns.
    const qsizetype doneAt = platform.doneAt >= 0 ? platform.doneAt : recorder.calls.size();
    window.reset();
    const DiskState after{{catalogue, fileContents(catalogue)}, {backup, fileContents(backup)}};
    QVERIFY(after != before);
    const QList<FileEvent> &calls = recorder.calls;
    QVERIFY(!calls.isEmpty());

    int tried = 0;
    int possible = 0;
    const QStringList wrong = exploreCrashStates(recorder.model, folders, calls, doneAt, catalogue,
                                                 backup, before, after, tried, possible);
    qInfo("%lld calls, %d crash states tried of %d possible", static_cast<long long>(calls.size()),
          tried, possible);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.mid(0, 8).join(u'\n')));
}

QTEST_MAIN(TestPowerCut)
#include "tst_power_cut.moc"
