#include "Catalogue.h"
#include "CatalogueFixture.h"
#include "CatalogueLock.h"
#include "DataFile.h"
#include "FileModes.h"
#include "FileSteps.h"
#include "InjectedFault.h"
#include "ReplacementFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

using namespace shelfmark;
using namespace shelfmark::test;

Q_DECLARE_METATYPE(shelfmark::FileOp)

namespace {

QString reason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

QByteArray without(const QByteArray &bytes, int number)
{
    QByteArray rest = bytes;
    rest.remove(qsizetype(number - 1) * BookRecord::Size, BookRecord::Size);
    return rest;
}

QString tempFile(const CatalogueFixture &fixture)
{
    return QDir(fixture.folder()).filePath("BOOK.TMP");
}

} // namespace

class TestRewrite : public QObject
{
    Q_OBJECT

private slots:
    void removesOneRecord_data();
    void removesOneRecord();
    void anotherProgramsTempFileIsLeftAlone_data();
    void anotherProgramsTempFileIsLeftAlone();
    void leftoverTempFileIsRemovedBeforeTheCopy_data();
    void leftoverTempFileIsRemovedBeforeTheCopy();
    void tempFileBeingWrittenIsNoLeftover();
    void newFileThatCannotBeLockedNeverTakesTheName();
    void fileRenamedOverBeforeTheLockIsOpenedAgain();
    void renameWithoutReplaceMovesOnlyItsOwnFile();
    void linkPlantedAtAnyStepIsNeverFollowed();
    void failedStepLeavesCatalogueIntact_data();
    void failedStepLeavesCatalogueIntact();
    void diskFillsUpWhileCopying();
    void incompleteTempFileThatCannotBeRemoved();
    void tempFileTakenOverIsLeftToItsOwner();
    void readOnlyCatalogue();
    void readOnlyFolder();
    void readOnlyFolderTakesAddAndUpdate();
    void failureAfterTheRename();
    void reopenFailsAfterTheRename();
};

void TestRewrite::removesOneRecord_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("number");
    QTest::newRow("2 of 4") << 4 << 2;
    QTest::newRow("1 of 4") << 4 << 1;
    QTest::newRow("4 of 4") << 4 << 4;
    QTest::newRow("the only record") << 1 << 1;
    // The copy goes in blocks of 1024 records: the first and last of a block, and the end.
    QTest::newRow("1024 of 2500") << 2500 << 1024;
    QTest::newRow("1025 of 2500") << 2500 << 1025;
    QTest::newRow("2500 of 2500") << 2500 << 2500;
}

void TestRewrite::removesOneRecord()
{
    QFETCH(int, count);
    QFETCH(int, number);
    CatalogueFixture fixture;
    DataFile file = fixture.openDataFile(numberedTitles(count));
    const QByteArray before = fixture.bytes();

    RemoveResult removal;
    IoResult result;
    {
        const InjectedFault watch = InjectedFault::none();
        removal = file.removeRecord(number, count);
        result = removal.io;
        // Large blocks, not a system call per record.
        QCOMPARE(watch.calls(FileOp::Write, "BOOK.TMP"), (count + 1023) / 1024);
    }
    QVERIFY2(result.ok(), qPrintable(result.message()));
    QCOMPARE(removal.state, Removal::Removed);
    QCOMPARE(fixture.bytes(), without(before, number));
    QVERIFY(!QFile::exists(tempFile(fixture)));

    // The data file now works on the new file: it counts, reads and appends there.
    qint32 left = -1;
    QVERIFY(file.CountRecords(left));
    QCOMPARE(left, count - 1);
    QVERIFY(file.WriteRecord(count, makeRecord("Appended")));
    QCOMPARE(fixture.bytes(), without(before, number) + recordBytes("Appended"));
}

void TestRewrite::anotherProgramsTempFileIsLeftAlone_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a file another program holds locked") << "file";
    QTest::newRow("a link to a file outside") << "link";
    QTest::newRow("a dangling link") << "dangling";
}

void TestRewrite::anotherProgramsTempFileIsLeftAlone()
{
    // Whatever has the name BOOK.TMP and is not a leftover of an earlier run (a file in use by
    // another program, a link) is not the program's own: it is neither removed, nor followed,
    // nor written.
    QFETCH(QString, kind);
    CatalogueFixture fixture;
    fixture.writeTitles(numberedTitles(3));
    const QByteArray before = fixture.bytes();
    QTemporaryDir outside;
    const QString victim = outside.filePath(QStringLiteral("victim"));
    QFile file(kind == u"file" ? tempFile(fixture) : victim);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(5000, 'x'));
    file.close();
    SystemFile inUse;
    if (kind == u"file") {
        QCOMPARE(inUse.open(tempFile(fixture), SystemFile::Access::ReadWrite), 0);
        QCOMPARE(inUse.lockForWriting(), 0);
    }
    if (kind == u"link")
        QVERIFY(QFile::link(victim, tempFile(fixture)));
    if (kind == u"dangling")
        QVERIFY(QFile::link(outside.filePath(QStringLiteral("none")), tempFile(fixture)));
    const QStringList present = QDir(fixture.folder()).entryList(QDir::Files | QDir::System);

    DataFile data(fixture.path());
    QVERIFY(data.OpenDataFile());
    QVERIFY(data.removeRecord(3, 3).io);
    QCOMPARE(fixture.bytes(), without(before, 3));
    QVERIFY(!QFileInfo(fixture.path()).isSymLink());
    QCOMPARE(QDir(fixture.folder()).entryList(QDir::Files | QDir::System), present);
    QCOMPARE(QFileInfo(tempFile(fixture)).isSymLink(), kind != u"file");
    QFile kept(kind == u"file" ? tempFile(fixture) : victim);
    if (kind != u"dangling") {
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray(5000, 'x'));
    }
    QVERIFY(!QFile::exists(outside.filePath(QStringLiteral("none"))));
}

// A BOOK.TMP left by an earlier run (killed during a delete where temporaries have their name
// from the start) is removed before the copy: after the delete only BOOK.DAT is left.
void TestRewrite::leftoverTempFileIsRemovedBeforeTheCopy_data()
{
    QTest::addColumn<bool>("unnamedFiles");
    QTest::newRow("unnamed temporaries") << true;
    QTest::newRow("no unnamed temporaries") << false;
}

void TestRewrite::leftoverTempFileIsRemovedBeforeTheCopy()
{
    QFETCH(bool, unnamedFiles);
    CatalogueFixture fixture;
    fixture.writeTitles(numberedTitles(3));
    const QByteArray before = fixture.bytes();
    QFile leftover(tempFile(fixture));
    QVERIFY(leftover.open(QIODevice::WriteOnly));
    leftover.write(before.first(1500));
    leftover.close();

    std::optional<InjectedFault> named;
    if (!unnamedFiles)
        named.emplace(FileOp::Create, EOPNOTSUPP, 1, QStringLiteral("BOOK.TMP"));
    DataFile data(fixture.path());
    QVERIFY(data.OpenDataFile());
    QVERIFY(data.removeRecord(2, 3).io);
    QCOMPARE(fixture.bytes(), without(before, 2));
    QCOMPARE(QDir(fixture.folder()).entryList(QDir::Files | QDir::Hidden | QDir::System),
             QStringList{"BOOK.DAT"});
}

// The BOOK.TMP of a delete still writing it (another window's) is in use, not a leftover: a
// second delete takes another name and leaves it alone.
void TestRewrite::tempFileBeingWrittenIsNoLeftover()
{
    CatalogueFixture fixture;
    ReplacementFile writing(fixture.path());
    QCOMPARE(writing.create(tempFile(fixture)), 0);
    QCOMPARE(writing.write("abc", 3), 0);
    ReplacementFile second(QDir(fixture.folder()).filePath(QStringLiteral("OTHER.DAT")));
    QCOMPARE(second.create(tempFile(fixture), ReplacementFile::Leftover::Remove), 0);
    QVERIFY(second.tempPath() != tempFile(fixture));
    QCOMPARE(fileContents(tempFile(fixture)), QByteArray("abc"));
    QCOMPARE(second.abandon(), 0);
    QCOMPARE(writing.abandon(), 0);
    QCOMPARE(QDir(fixture.folder()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// The catalogue's name is never handed to a new file without its lock: a delete whose copy
// cannot be locked (even where the kernel calls locks unsupported) leaves the catalogue as it
// was, says the lock failed, and keeps its own lock.
void TestRewrite::newFileThatCannotBeLockedNeverTakesTheName()
{
    CatalogueFixture fixture;
    fixture.writeTitles(numberedTitles(3));
    const QByteArray before = fixture.bytes();
    Catalogue catalogue(fixture.path());
    QVERIFY(catalogue.open());
    RemoveResult result;
    {
        InjectedFault noLock(FileOp::Lock, ENOLCK);
        result = catalogue.remove();
    }
    QCOMPARE(result.state, Removal::Untouched);
    QVERIFY2(result.io.what().endsWith(
                 QStringLiteral("Cannot lock BOOK.TMP before it takes the name BOOK.DAT")),
             qPrintable(result.io.message()));
    QCOMPARE(result.io.reason(), QString::fromLocal8Bit(std::strerror(ENOLCK)));
    QCOMPARE(fixture.bytes(), before);
    QCOMPARE(QDir(fixture.folder()).entryList(QDir::Files | QDir::Hidden), QStringList{"BOOK.DAT"});
    QVERIFY(!CatalogueLock::heldBy(fixture.path()).isEmpty());
}

// Another program renames a file over BOOK.DAT between the window's open and its lock: the
// window opens the name again, so that it holds and shows the file the name now names.
void TestRewrite::fileRenamedOverBeforeTheLockIsOpenedAgain()
{
    CatalogueFixture fixture;
    fixture.writeTitles(numberedTitles(3));
    const QString other = QDir(fixture.folder()).filePath(QStringLiteral("other"));
    {
        QFile file(other);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(titlesBytes({"Replacement"}));
    }
    bool renamed = false;
    setFaultHook([&](FileOp op, const QString &) {
        if (op == FileOp::Lock && !renamed) {
            renamed = ::rename(QFile::encodeName(other).constData(),
                               QFile::encodeName(fixture.path()).constData())
                      == 0;
        }
        return 0;
    });
    Catalogue catalogue(fixture.path());
    const IoResult opened = catalogue.open();
    setFaultHook({});
    QVERIFY(renamed);
    QVERIFY2(opened, qPrintable(opened.message()));
    QCOMPARE(catalogue.count(), 1);
    BookRecord first;
    QVERIFY(catalogue.read(1, first));
    QCOMPARE(first.FieldText(Field::Title), QByteArray("Replacement"));
    QVERIFY(!CatalogueLock::heldBy(fixture.path()).isEmpty());
}

// A rename that must not replace moves its source only while the source is still its own file.
void TestRewrite::renameWithoutReplaceMovesOnlyItsOwnFile()
{
    CatalogueFixture fixture;
    const QDir folder(fixture.folder());
    for (const char *name : {"mine", "theirs"}) {
        QFile file(folder.filePath(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(name);
    }
    const SystemFile::Identity mine = identityOf(folder.filePath(QStringLiteral("mine")));
    QCOMPARE(SystemFile::renameNoReplace(folder.filePath(QStringLiteral("theirs")), fixture.path(),
                                         &mine),
             IoResult::NameTaken);
    QVERIFY(!fixture.exists());
    QCOMPARE(
        SystemFile::renameNoReplace(folder.filePath(QStringLiteral("mine")), fixture.path(), &mine),
        0);
    QCOMPARE(fixture.bytes(), QByteArray("mine"));
}

void TestRewrite::linkPlantedAtAnyStepIsNeverFollowed()
{
    CatalogueFixture fixture;
    fixture.writeTitles(numberedTitles(4));
    const QByteArray before = fixture.bytes();
    QTemporaryDir outside;
    const QString victim = outside.filePath(QStringLiteral("victim"));
    const auto writeVictim = [&victim] {
        QFile file(victim);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("not a catalogue");
        file.close();
        QVERIFY(QFile::setPermissions(victim, QFile::ReadOwner | QFile::WriteOwner));
    };
    int steps = 0;
    {
        DataFile data(fixture.path());
        QVERIFY(data.OpenDataFile());
        FileSteps counted;
        QVERIFY(data.removeRecord(2, 4).io);
        steps = static_cast<int>(counted.steps().size());
    }
    QVERIFY(steps > 3);

    for (int at = 1; at <= steps; ++at) {
        fixture.writeBytes(before);
        writeVictim();
        QFile::remove(tempFile(fixture));
        DataFile data(fixture.path());
        QVERIFY(data.OpenDataFile());
        RemoveResult removal;
        {
            // Between two steps another program puts a link where the temporary file is, or
            // would be, taking its place if it is there.
            FileSteps planted(at, [&](const FileStep &) {
                QFile::remove(tempFile(fixture));
                QFile::link(victim, tempFile(fixture));
                return 0;
            });
            removal = data.removeRecord(2, 4);
        }
        const QString step = QStringLiteral("planted before step %1").arg(at);
        QFile file(victim);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(step));
        QVERIFY2(file.readAll() == "not a catalogue", qPrintable(step));
        struct stat info {
        };
        QVERIFY2(::stat(QFile::encodeName(victim).constData(), &info) == 0
                     && (info.st_mode & 07777) == 0600,
                 qPrintable(step));
        QVERIFY2(!QFileInfo(fixture.path()).isSymLink(), qPrintable(step));
        if (removal.state == Removal::Removed)
            QVERIFY2(fixture.bytes() == without(before, 2), qPrintable(step));
        else
            QVERIFY2(fixture.bytes() == before && !removal.io.ok(), qPrintable(step));
    }
}

void TestRewrite::failedStepLeavesCatalogueIntact_data()
{
    QTest::addColumn<FileOp>("op");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("step");
    QTest::newRow("create BOOK.TMP: no room") << FileOp::Create << ENOSPC << "BOOK.TMP"
                                              << "Cannot create BOOK.TMP";
    QTest::newRow("write BOOK.TMP: full disk") << FileOp::Write << ENOSPC << "BOOK.TMP"
                                               << "Cannot write BOOK.TMP";
    QTest::newRow("write BOOK.TMP: I/O error") << FileOp::Write << EIO << "BOOK.TMP"
                                               << "Cannot write BOOK.TMP";
    QTest::newRow("sync BOOK.TMP") << FileOp::Sync << EIO << "BOOK.TMP"
                                   << "Cannot write BOOK.TMP";
    QTest::newRow("read BOOK.DAT") << FileOp::Read << EIO << "BOOK.DAT"
                                   << "Cannot read BOOK.DAT";
    QTest::newRow("rename over BOOK.DAT") << FileOp::Rename << EACCES << "BOOK.DAT"
                                          << "Cannot rename BOOK.TMP to BOOK.DAT";
}

void TestRewrite::failedStepLeavesCatalogueIntact()
{
    QFETCH(FileOp, op);
    QFETCH(int, error);
    QFETCH(QString, target);
    QFETCH(QString, step);
    CatalogueFixture fixture;
    fixture.writeTitles(numberedTitles(5));
    const QByteArray before = fixture.bytes();
    DataFile file(fixture.path());
    QVERIFY(file.OpenDataFile());

    RemoveResult removal;
    IoResult result;
    {
        InjectedFault fault(op, error, target);
        removal = file.removeRecord(2, 5);
        result = removal.io;
    }
    QVERIFY(!result.ok());
    QCOMPARE(removal.state, Removal::Untouched);
    QCOMPARE(result.reason(), reason(error));
    QCOMPARE(result.what(),
             QStringLiteral("Record 2 is not deleted; BOOK.DAT is unchanged. ") + step);
    QCOMPARE(fixture.bytes(), before);
    QVERIFY(!QFile::exists(tempFile(fixture)));

    // Nothing is stuck: the same delete succeeds once the fault is gone.
    QVERIFY(file.removeRecord(2, 5).io);
    QCOMPARE(fixture.bytes(), without(before, 2));
    QVERIFY(!QFile::exists(tempFile(fixture)));
}

void TestRewrite::diskFillsUpWhileCopying()
{
    CatalogueFixture fixture;
    DataFile file = fixture.openDataFile(numberedTitles(3000));
    const QByteArray before = fixture.bytes();

    // The kernel takes part of the copy and then refuses the rest; the limit falls inside the
    // second block. The catalogue itself is larger than the limit; it is only read.
    RemoveResult removal;
    IoResult result;
    {
        FileSizeLimit limit(qint64(1500) * BookRecord::Size + 17);
        QVERIFY(limit.isActive());
        removal = file.removeRecord(10, 3000);
        result = removal.io;
    }

    QVERIFY(!result.ok());
    QCOMPARE(removal.state, Removal::Untouched);
    QCOMPARE(result.reason(), reason(EFBIG));
    QCOMPARE(fixture.bytes(), before);
    QVERIFY(!QFile::exists(tempFile(fixture)));
}

void TestRewrite::incompleteTempFileThatCannotBeRemoved()
{
    CatalogueFixture fixture;
    DataFile file = fixture.openDataFile(numberedTitles(3));
    const QByteArray before = fixture.bytes();
    RemoveResult removal;
    IoResult result;
    {
        // Named from the start, as where the file system has no unnamed files: an unnamed one
        // leaves nothing to remove.
        InjectedFault faults({Fault{FileOp::Create, EOPNOTSUPP, 1, "BOOK.TMP"},
                              Fault{FileOp::Write, ENOSPC, 0, "BOOK.TMP"},
                              Fault{FileOp::Remove, EBUSY, 0, "BOOK.TMP"}});
        removal = file.removeRecord(1, 3);
        result = removal.io;
    }
    QCOMPARE(removal.state, Removal::Untouched);
    // The user learns of both: the delete failed, and a BOOK.TMP is left.
    QVERIFY(result.reason().startsWith(reason(ENOSPC)));
    QVERIFY(result.reason().contains(
        QStringLiteral("The incomplete BOOK.TMP could not be removed: ") + reason(EBUSY)));
    QCOMPARE(fixture.bytes(), before);
}

// Another program puts a file of its own under BOOK.TMP while the delete writes its copy there,
// and the delete then fails: what is under the name now is not the delete's to remove.
void TestRewrite::tempFileTakenOverIsLeftToItsOwner()
{
    CatalogueFixture fixture;
    DataFile file = fixture.openDataFile(numberedTitles(3));
    const QByteArray before = fixture.bytes();
    const QString temp = tempFile(fixture);
    bool unnamedRefused = false;
    bool takenOver = false;
    RemoveResult removal;
    {
        setFaultHook([&](FileOp op, const QString &path) {
            if (!path.endsWith(u"BOOK.TMP"))
                return 0;
            // Named from the start, as where the file system has no unnamed files.
            if (op == FileOp::Create && !unnamedRefused) {
                unnamedRefused = true;
                return EOPNOTSUPP;
            }
            if (op == FileOp::Write && !takenOver) {
                takenOver = true;
                QFile theirs(temp + QStringLiteral(".theirs"));
                if (theirs.open(QIODevice::WriteOnly))
                    theirs.write("theirs");
                theirs.close();
                ::rename(QFile::encodeName(theirs.fileName()).constData(),
                         QFile::encodeName(temp).constData());
                return ENOSPC;
            }
            return 0;
        });
        removal = file.removeRecord(2, 3);
        setFaultHook({});
    }
    QVERIFY(takenOver);
    QCOMPARE(removal.state, Removal::Untouched);
    QCOMPARE(fixture.bytes(), before);
    QCOMPARE(fileContents(temp), QByteArray("theirs"));
}

void TestRewrite::readOnlyCatalogue()
{
    CatalogueFixture fixture;
    fixture.writeTitles(numberedTitles(3));
    const QByteArray before = fixture.bytes();
    DataFile file(fixture.path());
    if (!fileModesBind()) {
        // Root opens any file for writing: refuse it as the system would for a read-only file.
        InjectedFault fault(FileOp::Create, EACCES, QStringLiteral("BOOK.DAT"));
        QVERIFY(!file.OpenDataFile());
    } else {
        QVERIFY(::chmod(QFile::encodeName(fixture.path()).constData(), 0444) == 0);
        QVERIFY(!file.OpenDataFile());
    }
    QVERIFY(file.isOpen());
    QVERIFY(!file.isWritable());

    // The folder would allow the rename; a catalogue the user made read-only stays as it is.
    const RemoveResult removal = file.removeRecord(2, 3);
    const IoResult result = removal.io;
    QVERIFY(!result.ok());
    QCOMPARE(removal.state, Removal::Untouched);
    QCOMPARE(result.what(), QStringLiteral("Cannot delete record 2 from BOOK.DAT"));
    QCOMPARE(result.reason(), reason(EACCES));
    QCOMPARE(fixture.bytes(), before);
    QVERIFY(!QFile::exists(tempFile(fixture)));
}

void TestRewrite::readOnlyFolder()
{
    SHELFMARK_NEED_FILE_MODES();
    CatalogueFixture fixture;
    DataFile file = fixture.openDataFile(numberedTitles(3));
    const QByteArray before = fixture.bytes();
    const QByteArray folder = QFile::encodeName(fixture.folder());
    QVERIFY(::chmod(folder.constData(), 0555) == 0);
    const RemoveResult removal = file.removeRecord(2, 3);
    const IoResult result = removal.io;
    ::chmod(folder.constData(), 0755);
    QCOMPARE(removal.state, Removal::Untouched);
    QCOMPARE(
        result.what(),
        QStringLiteral("Record 2 is not deleted; BOOK.DAT is unchanged. Cannot create BOOK.TMP"));
    QCOMPARE(result.reason(), reason(EACCES));
    QCOMPARE(fixture.bytes(), before);
}

// A writable catalogue in a folder that takes no new file: nothing beside it is needed to hold
// it, so Add and Update work as they always did; only the delete, which needs BOOK.TMP, cannot.
void TestRewrite::readOnlyFolderTakesAddAndUpdate()
{
    SHELFMARK_NEED_FILE_MODES();
    CatalogueFixture fixture;
    fixture.writeTitles(numberedTitles(2));
    const QByteArray folder = QFile::encodeName(fixture.folder());
    QVERIFY(::chmod(folder.constData(), 0555) == 0);
    Catalogue catalogue(fixture.path());
    const IoResult opened = catalogue.open();
    const bool writable = catalogue.isWritable();
    const IoResult appended = catalogue.append(makeRecord("Added"));
    const IoResult updated = catalogue.overwrite(1, makeRecord("Updated"));
    ::chmod(folder.constData(), 0755);
    QVERIFY2(opened, qPrintable(opened.message()));
    QVERIFY(writable);
    QVERIFY2(appended, qPrintable(appended.message()));
    QVERIFY2(updated, qPrintable(updated.message()));
    QCOMPARE(fixture.bytes(),
             recordBytes("Updated") + recordBytes("Title 2") + recordBytes("Added"));
}

void TestRewrite::failureAfterTheRename()
{
    CatalogueFixture fixture;
    DataFile file = fixture.openDataFile(numberedTitles(4));
    const QByteArray before = fixture.bytes();
    RemoveResult removal;
    IoResult result;
    {
        InjectedFault fault(FileOp::SyncFolder, EIO, QString());
        removal = file.removeRecord(3, 4);
        result = removal.io;
    }
    // The new catalogue is in place and in use; the user is told it may not be durable yet.
    QCOMPARE(removal.state, Removal::Removed);
    QVERIFY(!result.ok());
    QVERIFY(result.what().startsWith(QStringLiteral("Record 3 is deleted, but")));
    QCOMPARE(fixture.bytes(), without(before, 3));
    QVERIFY(!QFile::exists(tempFile(fixture)));
    QVERIFY(file.WriteRecord(4, makeRecord("Next")));
    QCOMPARE(fixture.bytes(), without(before, 3) + recordBytes("Next"));
}

void TestRewrite::reopenFailsAfterTheRename()
{
    CatalogueFixture fixture;
    DataFile file = fixture.openDataFile(numberedTitles(4));
    const QByteArray before = fixture.bytes();
    RemoveResult removal;
    IoResult result;
    {
        // Creating BOOK.TMP works; opening the renamed catalogue for changes does not.
        InjectedFault fault(FileOp::Create, EMFILE, QStringLiteral("BOOK.DAT"));
        removal = file.removeRecord(1, 4);
        result = removal.io;
    }
    QCOMPARE(removal.state, Removal::Removed);
    QVERIFY(!result.ok());
    QCOMPARE(result.reason(), reason(EMFILE));
    // Reads come from the new file; writes are refused rather than going to the replaced one.
    QVERIFY(!file.isWritable());
    BookRecord first;
    QVERIFY(file.ReadRecord(1, first));
    QCOMPARE(first, makeRecord("Title 2"));
    QVERIFY(!file.WriteRecord(1, makeRecord("Lost")));
    QCOMPARE(fixture.bytes(), without(before, 1));
}

QTEST_GUILESS_MAIN(TestRewrite)
#include "tst_rewrite.moc"
