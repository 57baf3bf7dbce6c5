/*
 * These Qt tests drive the window's backup and restore commands and then compare the platform's
 * event log, the bytes of both files and what the window shows. BackupHarness gives a test its own
 * catalogue and a temporary folder that stands in for drive A:, so no state passes from one test
 * or data row to the next. A test writes the old backup, queues its answer to the restore question
 * and puts faults in place before it triggers a command. Event lists are compared in exact order,
 * which pins down when a notice, a beep or the busy state comes.
 */
#include "WindowHarness.h"

#include "InjectedFault.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>

#include <cerrno>
#include <optional>
#include <sys/stat.h>

using namespace shelfmark;
using namespace shelfmark::test;

namespace {

// A window on a catalogue, with a drive A: folder beside it.
struct BackupHarness : WindowHarness {
    // The drive member is already built when this body runs, so its path can be given to the
    // platform before start() brings up the window. An empty list writes no titles and leaves the
    // fixture as it was built.
    explicit BackupHarness(const QStringList &titles)
    {
        if (!titles.isEmpty())
            fixture.writeTitles(titles);
        platform.setDriveA(drive.path());
        // Plain notices are answered without a script. A test that gets as far as the restore
        // question queues its own Yes or No with answerNext().
        platform.setAnswerOkByDefault(true);
        start();
    }
    QString backupPath() const { return drive.filePath(QStringLiteral("book.dat")); }
    void writeBackup(const QByteArray &bytes) const
    {
        QFile file(backupPath());
        // WriteOnly truncates, so a second call replaces the earlier backup whole. A failed check
        // here marks the test as failed but returns only from this helper; the calling test runs
        // on.
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
    }
    QByteArray backup() const
    {
        QFile file(backupPath());
        // A file that is missing or cannot be opened reads as empty bytes. The tests compare the
        // result with at least one record, so a lost backup still fails them.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The window after either command: record 1 of the file as it is, or the empty catalogue.
    void verifyShowsFileFromTheStart(const QStringList &titles) const
    {
        QCOMPARE(list()->entries(), titles);
        QCOMPARE(window->recordCount(), titles.size());
        // The early return also keeps titles.first() below from being called on an empty list.
        if (titles.isEmpty()) {
            QCOMPARE(indicator(), QString());
            QCOMPARE(title(), QString());
            QVERIFY(!action(QStringLiteral("mnuRecordNext"))->isEnabled());
            QVERIFY(!action(QStringLiteral("mnuFileBackup"))->isEnabled());
            return;
        }
        QCOMPARE(window->currentRecord(), 1);
        QCOMPARE(title(), titles.first());
        QCOMPARE(indicator(), QStringLiteral("Record  1 of  %1").arg(titles.size()));
        // Records count from 1 and list rows from 0, so record 1 is row 0.
        QCOMPARE(list()->selection(), 0);
        // Next needs a second record to go to; the tests pass either no titles or at least two.
        QVERIFY(action(QStringLiteral("mnuRecordNext"))->isEnabled());
    }

    QTemporaryDir drive;
};

// The titles all differ, so the title on display tells which record the window is on. Row 2, for
// example, is record 3, "Three".
const QStringList kFive = {"One", "Two", "Three", "Four", "Five"};

} // namespace

// Qt Test runs each private slot as a test; a slot ending in _data fills the rows for the one it
// is named after, which then runs once per row.
class TestBackup : public QObject
{
    Q_OBJECT

private slots:
    void restoreIsRefusedFirstWhereAddIs_data();
    void restoreIsRefusedFirstWhereAddIs();
    void backup_data();
    void backup();
    void failedBackup_data();
    void failedBackup();
    void restore_data();
    void restore();
    void restoreAnsweredNo();
    void failedRestoreLeavesTheCatalogue_data();
    void failedRestoreLeavesTheCatalogue();
    void copyThatCannotBeMadeSafely_data();
    void copyThatCannotBeMadeSafely();
    void readOnlyCatalogueIsSaidOnceAndNotReplaced();
    void aBookTmpOnTheDiskIsLeftAlone();
    void restoreIntoAnEmptyCatalogueSwitchesCommandsOn();
    void backupWhileEditingDropsTheTyping();
};

void TestBackup::backup_data()
{
    QTest::addColumn<bool>("oldBackup");
    QTest::newRow("first backup") << false;
    QTest::newRow("an old backup is replaced") << true;
}

void TestBackup::backup()
{
    QFETCH(bool, oldBackup);
    BackupHarness h(kFive);
    if (oldBackup)
        h.writeBackup(titlesBytes({"Old"}));
    // Start from the last record, so that the return to record 1 after the backup can be seen.
    h.list()->pickRow(4);
    QCOMPARE(h.window->currentRecord(), 5);
    const QByteArray before = h.fixture.bytes();

    h.action(QStringLiteral("mnuFileBackup"))->trigger();
    QCOMPARE(h.platform.events(),
             (QStringList{"beep", notice(kPutDisk), "busy", "beep", "normal", notice(kBackedUp)}));
    QCOMPARE(h.backup(), before);
    QCOMPARE(h.fixture.bytes(), before);
    // A temporary file left behind by the copy would show up in this listing.
    QCOMPARE(QDir(h.drive.path()).entryList(QDir::Files), QStringList{"book.dat"});
    h.verifyShowsFileFromTheStart(kFive);
}

void TestBackup::failedBackup_data()
{
    // A sizeLimit of 0 means no limit and an error of 0 means no injected fault. The op counts
    // only together with an error, so Open and Write in the "no disk" and "disk full" rows merely
    // fill the column.
    QTest::addColumn<bool>("noDisk");
    QTest::addColumn<qint64>("sizeLimit");
    QTest::addColumn<FileOp>("op");
    QTest::addColumn<int>("error");
    QTest::newRow("no disk") << true << qint64(0) << FileOp::Open << 0;
    QTest::newRow("write-protected disk") << false << qint64(0) << FileOp::Create << EROFS;
    // The disk fills up halfway through the copy.
    QTest::newRow("disk full") << false << qint64(2 * 999) << FileOp::Write << 0;
    QTest::newRow("the rename fails") << false << qint64(0) << FileOp::Rename << EIO;
}

void TestBackup::failedBackup()
{
    QFETCH(bool, noDisk);
    QFETCH(qint64, sizeLimit);
    QFETCH(FileOp, op);
    QFETCH(int, error);
    BackupHarness h(kFive);
    h.writeBackup(titlesBytes({"Old"}));
    // Only the platform is pointed at a folder that does not exist. backupPath() still leads to
    // the real one, so the old backup can be checked afterwards.
    if (noDisk)
        h.platform.setDriveA(h.drive.filePath(QStringLiteral("not-there")));
    h.list()->pickRow(2);
    const QByteArray before = h.fixture.bytes();
    {
        // The limit and the fault live only as long as this block, so that they cover the command
        // and not the reads and checks after it.
        std::optional<FileSizeLimit> limit;
        std::optional<InjectedFault> fault;
        // In the "disk full" row the limit is 1998 bytes, two records, while the five-record
        // catalogue takes 4995.
        if (sizeLimit > 0)
            limit.emplace(sizeLimit);
        else if (error != 0)
            fault.emplace(op, error, QStringLiteral("book.TMP"));
        // For Rename this second emplace() destroys the fault just made for book.TMP and puts one
        // for book.dat in its place. The other rows keep what they got above.
        if (op == FileOp::Rename)
            fault.emplace(op, error, QStringLiteral("book.dat"));
        h.action(QStringLiteral("mnuFileBackup"))->trigger();
    }
    const QStringList events = h.platform.events();
    QCOMPARE(events.size(), 6);
    QCOMPARE(events.mid(0, 5), (QStringList{"beep", notice(kPutDisk), "busy", "beep", "normal"}));
    // Only the start of the last notice is fixed; what follows "Cannot copy " depends on the
    // failure.
    QVERIFY2(events.at(5).startsWith(notice(kBackupFailed) + QStringLiteral("\n\nCannot copy ")),
             qPrintable(events.at(5)));
    // Both files as they were; no copy left half made.
    QCOMPARE(h.fixture.bytes(), before);
    QCOMPARE(h.backup(), titlesBytes({"Old"}));
    QCOMPARE(QDir(h.drive.path()).entryList(QDir::Files), QStringList{"book.dat"});
    // The window goes back to record 1 after a failed backup too, although row 2 was picked.
    h.verifyShowsFileFromTheStart(kFive);
}

void TestBackup::restore_data()
{
    QTest::addColumn<QStringList>("catalogue");
    QTest::addColumn<QStringList>("backup");
    // Going from five records to two shows that the file gets shorter. Bytes written over the old
    // ones without a cut would leave the last three records behind.
    QTest::newRow("fewer records") << kFive << QStringList{"Alpha", "Beta"};
    QTest::newRow("more records") << QStringList{"One"} << kFive;
    QTest::newRow("an empty backup") << kFive << QStringList();
}

void TestBackup::restore()
{
    QFETCH(QStringList, catalogue);
    QFETCH(QStringList, backup);
    BackupHarness h(catalogue);
    h.writeBackup(titlesBytes(backup));
    h.platform.answerNext(MessageAnswer::Yes);
    h.action(QStringLiteral("mnuFileRestore"))->trigger();
    // On success the beep comes after "normal". On failure it comes between "busy" and "normal",
    // as failedRestoreLeavesTheCatalogue() expects.
    QCOMPARE(h.platform.events(),
             (QStringList{"beep", question(kRestoreQuestion), "beep", notice(kPutBackup), "busy",
                          "normal", "beep", notice(kRestored)}));
    QCOMPARE(h.fixture.bytes(), titlesBytes(backup));
    h.verifyShowsFileFromTheStart(backup);
    if (backup.isEmpty()) {
        // Nothing on display: an Update has no record to write to.
        QTest::keyClick(h.box(QStringLiteral("txtTitle")), Qt::Key_A);
        // Either outcome of the key press is accepted: the box is disabled and took nothing, or it
        // took the key and the OK button came up.
        QVERIFY(!h.box(QStringLiteral("txtTitle"))->isEnabled()
                || h.find<QPushButton>(QStringLiteral("imgOK"))->isVisible());
        // Called directly, without the button, so the file must stay at zero bytes whichever state
        // the window is in.
        h.window->UpdateRecord();
        QCOMPARE(h.fixture.bytes(), QByteArray());
    }
}

void TestBackup::restoreAnsweredNo()
{
    BackupHarness h(kFive);
    h.writeBackup(titlesBytes({"Alpha"}));
    h.list()->pickRow(3);
    h.platform.answerNext(MessageAnswer::No);
    h.action(QStringLiteral("mnuFileRestore"))->trigger();
    // After No the log ends with the question: no notice to put in the backup disk and no busy
    // state.
    QCOMPARE(h.platform.events(), (QStringList{"beep", question(kRestoreQuestion)}));
    QCOMPARE(h.fixture.bytes(), titlesBytes(kFive));
    // Row 3 is record 4, and it stays on display. Only a restore that was really tried goes back
    // to record 1.
    QCOMPARE(h.window->currentRecord(), 4);
    QCOMPARE(h.title(), QStringLiteral("Four"));
}

void TestBackup::failedRestoreLeavesTheCatalogue_data()
{
    QTest::addColumn<bool>("backupThere");
    QTest::addColumn<qint64>("sizeLimit");
    QTest::newRow("no backup on the disk") << false << qint64(0);
    // The limit is 2997 bytes and the backup has 4995. The catalogue itself has only 1998, so a
    // copy written straight over it would have destroyed both its records before the limit stopped
    // it.
    QTest::newRow("disk full halfway") << true << qint64(3 * 999);
}

void TestBackup::failedRestoreLeavesTheCatalogue()
{
    QFETCH(bool, backupThere);
    QFETCH(qint64, sizeLimit);
    BackupHarness h({"One", "Two"});
    if (backupThere)
        h.writeBackup(titlesBytes(kFive));
    const QByteArray before = h.fixture.bytes();
    h.platform.answerNext(MessageAnswer::Yes);
    {
        // The limit ends with this block, before the files are read back.
        std::optional<FileSizeLimit> limit;
        if (sizeLimit > 0)
            limit.emplace(sizeLimit);
        h.action(QStringLiteral("mnuFileRestore"))->trigger();
    }
    const QStringList events = h.platform.events();
    QCOMPARE(events.size(), 8);
    QCOMPARE(events.mid(0, 7), (QStringList{"beep", question(kRestoreQuestion), "beep",
                                            notice(kPutBackup), "busy", "beep", "normal"}));
    QVERIFY2(events.at(7).startsWith(notice(kRestoreFailed) + QStringLiteral("\n\nCannot copy ")),
             qPrintable(events.at(7)));
    QCOMPARE(h.fixture.bytes(), before);
    // The new copy would be made on the catalogue's side, so this is the folder to search for
    // leftovers.
    QCOMPARE(QDir(h.fixture.folder()).entryList(QDir::Files), QStringList{"BOOK.DAT"});
    h.verifyShowsFileFromTheStart({"One", "Two"});
}

void TestBackup::copyThatCannotBeMadeSafely_data()
{
    QTest::addColumn<bool>("restore");
    QTest::addColumn<QString>("drive");
    QTest::addColumn<QString>("reason");
    // Copied onto itself, no second copy would exist, yet the backup would say it did.
    QTest::newRow("backup: drive A: is the catalogue's folder") << false << "catalogue"
                                                                << "They are the same file.";
    QTest::newRow("restore: drive A: is the catalogue's folder") << true << "catalogue"
                                                                 << "They are the same file.";
    // Reading a FIFO would wait for a writer that never comes.
    QTest::newRow("restore: book.dat on drive A: is a FIFO")
        << true << "fifo" << IoResult::reasonFor(IoResult::NotRegularFile) + u'.';
}

void TestBackup::copyThatCannotBeMadeSafely()
{
    QFETCH(bool, restore);
    QFETCH(QString, drive);
    QFETCH(QString, reason);
    BackupHarness h(kFive);
    if (drive == u"catalogue")
        h.platform.setDriveA(h.fixture.folder());
    else
        QCOMPARE(::mkfifo(QFile::encodeName(h.backupPath()).constData(), 0600), 0);
    // Taken before the command, because in the "catalogue" rows drive A: is this same folder and a
    // stray copy would land here.
    const QStringList present = QDir(h.fixture.folder()).entryList(QDir::Files);
    const QByteArray before = h.fixture.bytes();
    if (restore)
        h.platform.answerNext(MessageAnswer::Yes);
    h.action(restore ? QStringLiteral("mnuFileRestore") : QStringLiteral("mnuFileBackup"))
        ->trigger();
    const QString failure = notice(restore ? kRestoreFailed : kBackupFailed);
    const QString said = h.platform.messages().last();
    // The notice must open with the text for the command that failed and end with the reason from
    // the row; the file names between them are left open.
    QVERIFY2(said.startsWith(failure) && said.endsWith(reason), qPrintable(said));
    QCOMPARE(h.fixture.bytes(), before);
    QCOMPARE(QDir(h.fixture.folder()).entryList(QDir::Files), present);
    h.verifyShowsFileFromTheStart(kFive);
}

// Where BOOK.DAT could not be opened at all, Add is refused at once; so is Restore Backup,
// before its question, rather than after the user said Yes.
void TestBackup::restoreIsRefusedFirstWhereAddIs_data()
{
    QTest::addColumn<QString>("place");
    QTest::addColumn<int>("error");
    // This refusal is real: a folder cannot be opened as a file. No fault is injected for it, and
    // EISDIR only supplies the expected text.
    QTest::newRow("a folder named BOOK.DAT") << "folder" << EISDIR;
    QTest::newRow("no free inode for a new BOOK.DAT") << "new" << ENOSPC;
    QTest::newRow("a read-only folder with no BOOK.DAT") << "new" << EROFS;
    QTest::newRow("a BOOK.DAT nobody may read") << "file" << EACCES;
}

void TestBackup::restoreIsRefusedFirstWhereAddIs()
{
    QFETCH(QString, place);
    QFETCH(int, error);
    BackupHarness h(QStringList{});
    QTemporaryDir folder;
    const QString catalogue = QDir(folder.path()).filePath(QStringLiteral("BOOK.DAT"));
    if (place == u"folder")
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("BOOK.DAT")));
    // The block closes the new, empty file before the window opens it.
    if (place == u"file") {
        QFile file(catalogue);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // As the system refuses them (root passes file modes by).
    std::optional<InjectedFault> refused;
    // Opening and creating are refused separately. In the "new" rows Open reports ENOENT, as for a
    // file that is not there, and Create then gives the row's error, such as ENOSPC. In the "file"
    // row both give EACCES.
    if (place != u"folder")
        refused.emplace(
            QList<Fault>{{FileOp::Create, error, 0, "/BOOK.DAT"},
                         {FileOp::Open, place == u"file" ? error : ENOENT, 0, "/BOOK.DAT"}});
    // The harness has already started a window on its own fixture. That one is replaced by a
    // window on the prepared path, with the faults in place before load(), and the log is emptied
    // twice so that only the events of Add are left to count.
    h.window.reset();
    h.platform.takeEvents();
    h.window = std::make_unique<MainWindow>(h.platform, catalogue);
    h.window->load();
    h.platform.takeEvents();
    h.writeBackup(titlesBytes({"Alpha"}));
    const QString reason = QString::fromLocal8Bit(std::strerror(error)) + u'.';

    h.action(QStringLiteral("mnuRecordAdd"))->trigger();
    const QStringList add = h.platform.takeEvents();
    QCOMPARE(add.size(), 2);
    QVERIFY2(add.last().endsWith(reason), qPrintable(add.last()));
    // No answer is queued, since the refusal has to come before the question.
    h.action(QStringLiteral("mnuFileRestore"))->trigger();
    QCOMPARE(
        h.platform.takeEvents(),
        (QStringList{"beep", notice(QStringLiteral("Cannot restore the backup into BOOK.DAT:\n")
                                    + reason)}));
    QCOMPARE(h.backup(), titlesBytes({"Alpha"}));
    QCOMPARE(QFileInfo(catalogue).isDir(), place == u"folder");
}

void TestBackup::readOnlyCatalogueIsSaidOnceAndNotReplaced()
{
    // The file may not be changed (refused as the system would refuse a read-only file, which
    // root is not), while its folder would still allow a rename over it.
    InjectedFault readOnly(FileOp::Create, EACCES, QStringLiteral("BOOK.DAT"));
    BackupHarness h(kFive);
    // Taking the events also empties the log for the exact comparisons below.
    QCOMPARE(h.platform.takeEvents().filter(QStringLiteral("Cannot open BOOK.DAT")).size(), 1);
    const QByteArray before = h.fixture.bytes();
    h.writeBackup(titlesBytes({"Alpha"}));

    // A backup only reads the catalogue, so it works even where the catalogue cannot be changed.
    h.action(QStringLiteral("mnuFileBackup"))->trigger();
    QCOMPARE(h.platform.takeEvents(),
             (QStringList{"beep", notice(kPutDisk), "busy", "beep", "normal", notice(kBackedUp)}));
    QCOMPARE(h.backup(), before);

    // Refused with the reason before the question, so that nothing is asked in vain.
    h.writeBackup(titlesBytes({"Alpha"}));
    h.action(QStringLiteral("mnuFileRestore"))->trigger();
    QCOMPARE(
        h.platform.takeEvents(),
        (QStringList{"beep", notice(QStringLiteral("Cannot restore the backup into BOOK.DAT:\n")
                                    + QString::fromLocal8Bit(std::strerror(EACCES)) + u'.')}));
    // The backup now holds only "Alpha", so a restore that went ahead would change these bytes.
    QCOMPARE(h.fixture.bytes(), before);
    h.verifyShowsFileFromTheStart(kFive);
}

void TestBackup::aBookTmpOnTheDiskIsLeftAlone()
{
    // The user's own file, under the name the copy would like for its temporary file.
    BackupHarness h(kFive);
    QFile theirs(h.drive.filePath(QStringLiteral("book.TMP")));
    QVERIFY(theirs.open(QIODevice::WriteOnly));
    theirs.write("notes");
    theirs.close();
    h.action(QStringLiteral("mnuFileBackup"))->trigger();
    QCOMPARE(h.platform.messages().last(), notice(kBackedUp));
    QCOMPARE(h.backup(), h.fixture.bytes());
    QVERIFY(theirs.open(QIODevice::ReadOnly));
    QCOMPARE(theirs.readAll(), QByteArray("notes"));
    // QDir sorts by name without regard to case, which puts book.dat before book.TMP.
    QCOMPARE(QDir(h.drive.path()).entryList(QDir::Files), (QStringList{"book.dat", "book.TMP"}));
}

void TestBackup::restoreIntoAnEmptyCatalogueSwitchesCommandsOn()
{
    BackupHarness h({});
    // Restore has to be available with no records, as it is a way to fill an empty catalogue.
    // Backup is not, as there is nothing to copy.
    QVERIFY(h.action(QStringLiteral("mnuFileRestore"))->isEnabled());
    QVERIFY(h.label(QStringLiteral("imgRestore"))->isEnabled());
    QVERIFY(!h.action(QStringLiteral("mnuFileBackup"))->isEnabled());
    h.writeBackup(titlesBytes({"Alpha", "Beta"}));
    h.platform.answerNext(MessageAnswer::Yes);
    // This goes through the imgRestore label and not the menu, so the other way into the command
    // is covered as well.
    QTest::mouseClick(h.label(QStringLiteral("imgRestore")), Qt::LeftButton);
    h.verifyShowsFileFromTheStart({"Alpha", "Beta"});
    QVERIFY(h.action(QStringLiteral("mnuFileBackup"))->isEnabled());
}

void TestBackup::backupWhileEditingDropsTheTyping()
{
    BackupHarness h(kFive);
    h.list()->pickRow(2);
    FieldBox *author = h.box(QStringLiteral("txtAuthor"));
    author->setFocus();
    QTest::keyClicks(author, QStringLiteral("typed"));
    // Typing has to have opened an edit first, or the checks after the backup would prove nothing.
    QVERIFY(h.find<QPushButton>(QStringLiteral("imgOK"))->isVisible());

    h.action(QStringLiteral("mnuFileBackup"))->trigger();
    QVERIFY(!h.find<QPushButton>(QStringLiteral("imgOK"))->isVisible());
    QVERIFY(h.list()->isVisible());
    QVERIFY(h.action(QStringLiteral("mnuRecordNext"))->isEnabled());
    QVERIFY(!h.action(QStringLiteral("mnuEditCopy"))->isEnabled());
    h.verifyShowsFileFromTheStart(kFive);
    // The text "typed" must not have reached the file before it was copied.
    QCOMPARE(h.backup(), titlesBytes(kFive));

    // An edit now goes to record 1, the one shown, never to record 3.
    h.platform.takeEvents();
    author->setFocus();
    // With the cursor at the end, the key turns "Author of One" into "Author of One!".
    author->moveCursor(QTextCursor::End);
    QTest::keyClick(author, Qt::Key_Exclam);
    QTest::mouseClick(h.find<QPushButton>(QStringLiteral("imgOK")), Qt::LeftButton);
    QByteArray expected = titlesBytes(kFive);
    BookRecord first = makeRecord("One");
    first.SetField(Field::Author, "Author of One!");
    // One record takes 999 bytes, so only the first is exchanged. The comparison then also proves
    // that records 2 to 5 are unchanged.
    expected.replace(0, 999, first.bytes().toByteArray());
    QCOMPARE(h.fixture.bytes(), expected);
}

// The moc output is included at the end because the Q_OBJECT class is defined in this source file
// and must be known before its meta-object code.
QTEST_MAIN(TestBackup)
#include "tst_backup.moc"
