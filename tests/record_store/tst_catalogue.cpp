/*
 * Exercises the catalogue's file handling on real files in temporary folders, where every record
 * takes 999 bytes and a shorter tail still counts as a record. A typical test writes known bytes,
 * opens a catalogue on them, carries out one operation and compares the file, the record count and
 * the current record with what they should be. Failures are brought about by injected system call
 * errors, a file size limit or a change made behind the catalogue's back. Injected faults and
 * limits are held in a scope or an optional, so that they can be lifted before the test goes on.
 * The rule running through the failure cases is that a failed operation leaves the stored bytes as
 * they were.
 */
#include "Catalogue.h"
#include "CatalogueFixture.h"
#include "ExternalChange.h"
#include "InjectedFault.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <limits>
#include <optional>
#include <sys/stat.h>

using namespace shelfmark;
using namespace shelfmark::test;

namespace {

// Three whole records and the first 500 bytes of a fourth, which counts as a record.
QByteArray threeAndAHalf()
{
    // The result is 3 * 999 + 500 = 3497 bytes long.
    return recordBytes("One") + recordBytes("Two") + recordBytes("Three")
           + recordBytes("Four").left(500);
}

// Pads the last record with spaces up to 999 bytes: 3497 bytes leave a remainder of 500, so 499
// spaces are added. Call it only for a partial last record, because a length that is already a
// multiple of 999 would gain a whole blank record.
QByteArray completed(const QByteArray &bytes)
{
    QByteArray whole = bytes;
    whole.append(QByteArray(999 - bytes.size() % 999, ' '));
    return whole;
}

} // namespace

// Slots ending in "_data" supply rows to the slot they are named after. Each test works in a
// temporary folder of its own, so the tests do not depend on their order.
class TestCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void pathIn_data();
    void pathIn();
    void appendAndRemoveMoveTheCount();
    void appendAfterAPartialRecordPadsWithSpaces();
    void failedAppendAfterAPartialRecordChangesNothing_data();
    void failedAppendAfterAPartialRecordChangesNothing();
    void appendRefusesAFileChangedBehindItsBack();
    void recordLimit_data();
    void recordLimit();
    void appendAllIsAllOrNothing_data();
    void appendAllIsAllOrNothing();
    void appendRemovesALeftoverTempFile();
    void checkUnchangedSeesAnotherProgram_data();
    void checkUnchangedSeesAnotherProgram();
    void failedOverwriteLeavesTheOldBytes();
    void removeThroughALinkKeepsTheLinkAndTheMode();
    void copyFileCopiesEveryByte();
    void lockOutcomes_data();
    void lockOutcomes();
    void copyFileLeavesAHeldCatalogueAlone_data();
    void copyFileLeavesAHeldCatalogueAlone();
    void failedCopyLeavesTheTargetAsItWas_data();
    void failedCopyLeavesTheTargetAsItWas();
};

void TestCatalogue::pathIn_data()
{
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QString>("chosen");
    QTest::newRow("none: BOOK.DAT is made") << QStringList() << "BOOK.DAT";
    QTest::newRow("BOOK.DAT") << QStringList{"BOOK.DAT"} << "BOOK.DAT";
    QTest::newRow("book.dat alone") << QStringList{"book.dat"} << "book.dat";
    // This row needs a file system that tells upper from lower case; elsewhere the two names would
    // be one file.
    QTest::newRow("both: BOOK.DAT") << QStringList{"book.dat", "BOOK.DAT"} << "BOOK.DAT";
    QTest::newRow("Book.Dat is not looked for") << QStringList{"Book.Dat"} << "BOOK.DAT";
}

void TestCatalogue::pathIn()
{
    QFETCH(QStringList, present);
    QFETCH(QString, chosen);
    QTemporaryDir dir;
    // The files are created empty, since only their names matter to the choice.
    for (const QString &name : present) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QCOMPARE(QFileInfo(Catalogue::pathIn(dir.path())).fileName(), chosen);
    QCOMPARE(QFileInfo(Catalogue::pathIn(dir.path())).absolutePath(),
             QDir(dir.path()).absolutePath());
}

// Follows the current record through additions and deletions. The steps share one catalogue, so
// each expected value depends on the step before it.
void TestCatalogue::appendAndRemoveMoveTheCount()
{
    CatalogueFixture fixture;
    fixture.writeTitles(numberedTitles(2));
    Catalogue catalogue(fixture.path());
    QVERIFY(catalogue.open());
    QCOMPARE(catalogue.count(), 2);
    QCOMPARE(catalogue.current(), 1);

    QVERIFY(catalogue.append(makeRecord("Three")));
    QCOMPARE(catalogue.count(), 3);
    // Appending moves to the new record, here from 1 to 3.
    QCOMPARE(catalogue.current(), 3);

    // Deleting the last record makes the new last one current; another keeps its place.
    RemoveResult removed = catalogue.remove();
    QCOMPARE(removed.state, Removal::Removed);
    QCOMPARE(catalogue.count(), 2);
    QCOMPARE(catalogue.current(), 2);
    // With record 1 of 2 deleted, "Title 2" moves down into its place and the current number stays
    // 1.
    catalogue.setCurrent(1);
    removed = catalogue.remove();
    QCOMPARE(removed.state, Removal::Removed);
    QCOMPARE(catalogue.current(), 1);
    QCOMPARE(fixture.bytes(), recordBytes("Title 2"));

    // A failed delete keeps both.
    {
        // A delete ends by renaming a finished copy over the catalogue, so a failure there comes
        // after the copying but must still cost nothing. The fault is lifted at the closing brace.
        InjectedFault fault(FileOp::Rename, EIO);
        removed = catalogue.remove();
    }
    QCOMPARE(removed.state, Removal::Untouched);
    QVERIFY(!removed.io.ok());
    QCOMPARE(catalogue.count(), 1);
    QCOMPARE(catalogue.current(), 1);
}

void TestCatalogue::appendAfterAPartialRecordPadsWithSpaces()
{
    CatalogueFixture fixture;
    fixture.writeBytes(threeAndAHalf());
    Catalogue catalogue(fixture.path());
    QVERIFY(catalogue.open());
    QCOMPARE(catalogue.count(), 4);
    // Record 4 is read before the append, so that the padded record can be shown to read the same
    // as the short one did.
    BookRecord before;
    QVERIFY(catalogue.read(4, before));

    // The new record has to begin on a record boundary. The file ends at 3497, so 499 spaces carry
    // it to 4 * 999 = 3996, where record 5 starts.
    QVERIFY(catalogue.append(makeRecord("Five")));
    // The missing bytes of record 4 hold the spaces it read as, never NUL bytes.
    QCOMPARE(fixture.bytes(), completed(threeAndAHalf()) + recordBytes("Five"));
    BookRecord after;
    QVERIFY(catalogue.read(4, after));
    QCOMPARE(after, before);
    QCOMPARE(catalogue.count(), 5);
}

void TestCatalogue::failedAppendAfterAPartialRecordChangesNothing_data()
{
    QTest::addColumn<qint64>("sizeLimit");
    QTest::addColumn<FileOp>("op");
    // The kernel takes the padding and part of the record, then refuses the rest.
    QTest::newRow("disk fills") << qint64(3 * 999 + 800) << FileOp::Write;
    // A limit of 0 means that no size limit is set, and the error is injected into the given
    // operation instead. In the row above, the operation is not used.
    QTest::newRow("sync fails") << qint64(0) << FileOp::Sync;
}

void TestCatalogue::failedAppendAfterAPartialRecordChangesNothing()
{
    QFETCH(qint64, sizeLimit);
    QFETCH(FileOp, op);
    CatalogueFixture fixture;
    fixture.writeBytes(threeAndAHalf());
    Catalogue catalogue(fixture.path());
    QVERIFY(catalogue.open());
    IoResult result;
    {
        // Just one of the two is switched on per row. Both end with this block, so the checks
        // after it run without a fault.
        std::optional<FileSizeLimit> limit;
        std::optional<InjectedFault> fault;
        if (sizeLimit > 0) {
            limit.emplace(sizeLimit);
            // Checks the set-up first: with no limit in force the append would simply succeed, and
            // the failure would point at the wrong place.
            QVERIFY(limit->isActive());
        } else {
            fault.emplace(op, EIO);
        }
        result = catalogue.append(makeRecord("Five"));
    }
    QVERIFY(!result.ok());
    // The message numbers the record that would have been added, 5, and not the partial record 4
    // whose padding comes first.
    QCOMPARE(result.what(), QStringLiteral("Cannot write record 5 to BOOK.DAT"));
    // The padding has to be taken back along with the record, leaving the file at its 500-byte
    // tail.
    QCOMPARE(fixture.bytes(), threeAndAHalf());
    QCOMPARE(catalogue.count(), 4);
    QCOMPARE(catalogue.current(), 1);
}

void TestCatalogue::appendRefusesAFileChangedBehindItsBack()
{
    CatalogueFixture fixture;
    fixture.writeTitles(numberedTitles(2));
    Catalogue catalogue(fixture.path());
    QVERIFY(catalogue.open());
    // Another program adds a record.
    QFile other(fixture.path());
    // The bytes go in through a separate open, so the catalogue still counts 2 records while the
    // file holds 3.
    QVERIFY(other.open(QIODevice::Append));
    other.write(recordBytes("Theirs"));
    other.close();
    // Taken after the other program's write, so that "unchanged" below includes its record.
    const QByteArray before = fixture.bytes();

    const IoResult result = catalogue.append(makeRecord("Mine"));
    QVERIFY(!result.ok());
    QVERIFY2(result.reason().contains(QStringLiteral("another program")),
             qPrintable(result.reason()));
    QCOMPARE(fixture.bytes(), before);
    // The refusal does not take over the foreign record: the count stays at what the catalogue
    // itself knew.
    QCOMPARE(catalogue.count(), 2);
}

// A BOOK.TMP an earlier run left behind goes with the append, as it does with a delete: after
// the records are added, no temporary is left beside the catalogue.
void TestCatalogue::appendRemovesALeftoverTempFile()
{
    CatalogueFixture fixture;
    fixture.writeBytes(recordBytes("Old"));
    QFile leftover(QDir(fixture.folder()).filePath(QStringLiteral("BOOK.TMP")));
    QVERIFY(leftover.open(QIODevice::WriteOnly));
    QCOMPARE(leftover.write("left by an earlier run"), qint64(22));
    leftover.close();
    Catalogue catalogue(fixture.path());
    QVERIFY(catalogue.open());
    // The first callback fills in a piece and returns whether more will follow; the second is told
    // how far the copy has come and returns whether to go on. Here one piece holds everything and
    // nothing stops it.
    const AppendedCopy::Outcome outcome = catalogue.appendAll(
        [](QByteArray &piece) {
            piece += recordBytes("New");
            return false;
        },
        [](qint64) { return true; });
    QVERIFY2(outcome.appended, qPrintable(outcome.io.message()));
    // Hidden files are listed too, so that a temporary with a leading dot would also be noticed.
    QCOMPARE(QDir(fixture.folder()).entryList(QDir::Files | QDir::Hidden), QStringList{"BOOK.DAT"});
    QCOMPARE(catalogue.count(), 2);
}

void TestCatalogue::appendAllIsAllOrNothing_data()
{
    QTest::addColumn<QByteArray>("old");
    QTest::addColumn<int>("adding");
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<bool>("cancelled");
    QTest::addColumn<int>("failedWrite"); // the nth write fails with ENOSPC; 0 for none
    QTest::addColumn<bool>("appended");
    QTest::addColumn<QString>("said");

    const QByteArray three = recordBytes("One") + recordBytes("Two") + recordBytes("Three");
    QTest::newRow("within the limit") << three << 2 << qint64(10) << false << 0 << true << "";
    // 3 old records and 2 new ones make exactly 5, which is still allowed; the next row makes 6
    // and is refused.
    QTest::newRow("up to the limit") << three << 2 << qint64(5) << false << 0 << true << "";
    QTest::newRow("one past the limit")
        << three << 3 << qint64(5) << false << 0 << false
        << "It holds 3 records; with these it would hold more than the 5 ShelfMark holds";
    // The partial record counts towards the total, so the single new record becomes number 5.
    QTest::newRow("after a partial record, completed with spaces")
        << threeAndAHalf() << 1 << qint64(10) << false << 0 << true << "";
    QTest::newRow("cancelled before the rename")
        << three << 2 << qint64(10) << true << 0 << false << "";
    // The first write succeeds and the second fails, so part of the temporary file exists and has
    // to be cleaned up.
    QTest::newRow("the disk full")
        << three << 2 << qint64(10) << false << 2 << false << "Cannot write BOOK.TMP";
    QTest::newRow("into an empty catalogue")
        << QByteArray() << 2 << qint64(10) << false << 0 << true << "";
}

// Every record or none: what the file holds afterwards is the old file, or its records (a
// partial last one completed) followed by all the new ones, and nothing is left beside it.
void TestCatalogue::appendAllIsAllOrNothing()
{
    QFETCH(QByteArray, old);
    QFETCH(int, adding);
    QFETCH(qint64, limit);
    QFETCH(bool, cancelled);
    QFETCH(int, failedWrite);
    QFETCH(bool, appended);
    QFETCH(QString, said);
    CatalogueFixture fixture;
    fixture.writeBytes(old);
    Catalogue catalogue(fixture.path());
    QVERIFY(catalogue.open());
    // Kept from before the append, since it is both the value to return to on failure and the base
    // for the expected numbers on success.
    const qint32 count = catalogue.count();
    QByteArray added;
    for (int i = 1; i <= adding; ++i)
        added += recordBytes("New " + QByteArray::number(i));

    std::optional<InjectedFault> fault;
    if (failedWrite > 0)
        fault.emplace(FileOp::Write, ENOSPC, failedWrite);
    int pieces = 0;
    const AppendedCopy::Outcome outcome = catalogue.appendAll(
        [&](QByteArray &piece) {
            // One record a piece, so that the limit is met part of the way through.
            piece += added.mid(pieces * 999, 999);
            // Returns true while records remain. With two to add, the first call returns true and
            // the second, having handed over the last one, returns false.
            return ++pieces < adding;
        },
        [&](qint64 copied) { return !cancelled || copied < count + adding; }, limit);
    // The fault is lifted before the checks, as the append at the end of the test has to write
    // normally.
    fault.reset();
    QCOMPARE(outcome.appended, appended);
    // A cancel is reported apart from a failure, so that a caller can tell "not appended because
    // the user stopped it" from an error.
    QCOMPARE(outcome.stopped, cancelled);
    // Every string contains the empty string, so the rows that expect no text are not held to any
    // message here.
    QVERIFY2(outcome.io.message().contains(said), qPrintable(outcome.io.message()));
    QCOMPARE(QDir(fixture.folder()).entryList(QDir::Files | QDir::Hidden), QStringList{"BOOK.DAT"});
    if (!appended) {
        QCOMPARE(fixture.bytes(), old);
        QCOMPARE(catalogue.count(), count);
        return;
    }
    // Only a partial last record is completed; for whole records completed() would add a blank
    // one.
    QCOMPARE(fixture.bytes(), (old.size() % 999 == 0 ? old : completed(old)) + added);
    QCOMPARE(catalogue.count(), count + adding);
    // After a bulk append the first of the new records is current, not the last: 3 old records
    // give 4. An empty catalogue gives 1.
    QCOMPARE(catalogue.current(), count + 1);
    // The catalogue is open on the new file, for changes.
    QVERIFY(catalogue.append(makeRecord("After")));
    QCOMPARE(catalogue.count(), count + adding + 1);
}

void TestCatalogue::recordLimit_data()
{
    QTest::addColumn<qint64>("records");
    QTest::newRow("one under the limit") << qint64(Catalogue::MaxRecords - 1);
    QTest::newRow("at the limit") << qint64(Catalogue::MaxRecords);
    QTest::newRow("one over the limit") << qint64(Catalogue::MaxRecords + 1);
    // A count a 32-bit number cannot hold once one more is added.
    QTest::newRow("2 147 483 647 records") << qint64(std::numeric_limits<qint32>::max());
}

void TestCatalogue::recordLimit()
{
    // Sparse files: the records are holes, taking no room on the disk.
    QFETCH(qint64, records);
    CatalogueFixture fixture;
    {
        QFile file(fixture.path());
        QVERIFY(file.open(QIODevice::WriteOnly));
        // resize() sets the length without writing any data, which is what makes files of this
        // size practical in a test.
        QVERIFY(file.resize(records * 999));
    }
    Catalogue catalogue(fixture.path());
    // The result is not checked at once, because the rows over the limit expect opening to fail.
    const IoResult opened = catalogue.open();
    // What the Add command asks before its dialog opens, so that nothing is typed in vain.
    const IoResult appendable = catalogue.appendable();
    const IoResult added = catalogue.append(makeRecord("One more"));
    // Asking beforehand and actually appending must agree in every row, in the answer and in the
    // reason. Otherwise the user could be let into the dialog and refused afterwards.
    QCOMPARE(bool(appendable), bool(added));
    QCOMPARE(appendable.reason(), added.reason());
    const qint64 length = QFileInfo(fixture.path()).size();
    if (records < Catalogue::MaxRecords) {
        QVERIFY(opened);
        QVERIFY(added);
        QCOMPARE(catalogue.count(), records + 1);
        QCOMPARE(length, (records + 1) * 999);
        return;
    }
    QVERIFY(!added);
    QCOMPARE(length, records * 999);
    // A full catalogue opens normally and only refuses additions. One record more and it does not
    // open at all.
    if (records == Catalogue::MaxRecords) {
        QVERIFY(opened);
        QCOMPARE(catalogue.count(), Catalogue::MaxRecords);
        QCOMPARE(added.reason(), QStringLiteral("ShelfMark holds at most 2000000 records"));
        return;
    }
    QCOMPARE(opened.what(), QStringLiteral("BOOK.DAT is too large for ShelfMark"));
    QVERIFY(opened.reason().contains(QString::number(records) + QStringLiteral(" records")));
    // Refused for its size, the catalogue stays closed with a count of 0, and a later append
    // repeats the reason the opening gave.
    QVERIFY(!catalogue.isOpen());
    QCOMPARE(catalogue.count(), 0);
    QCOMPARE(added.reason(), opened.reason());
}

void TestCatalogue::checkUnchangedSeesAnotherProgram_data()
{
    QTest::addColumn<ExternalChange>("change");
    // How many records the replacement file holds; 0 where the change needs no replacement.
    QTest::addColumn<int>("records");
    QTest::addColumn<QString>("reason");
    QTest::newRow("untouched") << ExternalChange::None << 0 << QString();
    // The replacement has 4 records, as many as the catalogue after its own append, so the length
    // gives nothing away and the change must be recognised by the file's identity.
    QTest::newRow("renamed over, as long")
        << ExternalChange::RenamedOver << 4 << "Another file has taken its name";
    QTest::newRow("copied over, shorter")
        << ExternalChange::CopiedOverShorter << 2 << "It now holds 2 records, not 4";
    QTest::newRow("copied over, longer")
        << ExternalChange::CopiedOverLonger << 6 << "It now holds 6 records, not 4";
    QTest::newRow("truncated") << ExternalChange::Truncated << 0 << "It now holds 3 records, not 4";
    QTest::newRow("folder removed") << ExternalChange::FolderRemoved << 0 << "It was removed";
}

void TestCatalogue::checkUnchangedSeesAnotherProgram()
{
    QFETCH(ExternalChange, change);
    QFETCH(int, records);
    QFETCH(QString, reason);
    CatalogueFixture fixture;
    fixture.writeTitles(numberedTitles(3));
    Catalogue catalogue(fixture.path());
    QVERIFY(catalogue.open());
    // The catalogue's own writes are not a change.
    QVERIFY(catalogue.append(makeRecord("Four")));
    // Without this check a catalogue that took its own append for a foreign change would still
    // pass most of the rows below.
    QVERIFY(catalogue.checkUnchanged());

    QByteArray replacement;
    for (const QString &title : numberedTitles(records))
        replacement += recordBytes(title.toLatin1());
    // If the change itself could not be made, the test stops here instead of judging an untouched
    // file.
    QVERIFY(applyExternalChange(change, fixture.path(), replacement));
    const IoResult checked = catalogue.checkUnchanged();
    // The untouched row expects an empty reason, which here stands for no change found.
    QCOMPARE(checked.reason(), reason);
    if (!reason.isEmpty())
        QCOMPARE(checked.what(), QStringLiteral("BOOK.DAT was changed outside ShelfMark"));
}

void TestCatalogue::failedOverwriteLeavesTheOldBytes()
{
    // An overwrite of a partial last record grows the file; a disk that fills up takes its
    // head only. The old bytes go back, so the record is as it was.
    CatalogueFixture fixture;
    fixture.writeBytes(threeAndAHalf());
    Catalogue catalogue(fixture.path());
    QVERIFY(catalogue.open());
    IoResult result;
    {
        // Record 4 starts at 2997 and the limit is 3697, so 700 of its 999 bytes fit: 500 over the
        // old bytes and 200 beyond the old end. Both parts have to be undone, the first by
        // restoring and the second by shortening the file.
        FileSizeLimit limit(3 * 999 + 700);
        QVERIFY(limit.isActive());
        result = catalogue.overwrite(4, makeRecord("Changed"));
    }
    QVERIFY(!result.ok());
    // The reason must still be that of the refused write, not replaced by the outcome of putting
    // the old bytes back.
    QCOMPARE(result.reason(), QString::fromLocal8Bit(strerror(EFBIG)));
    QCOMPARE(fixture.bytes(), threeAndAHalf());
}

void TestCatalogue::removeThroughALinkKeepsTheLinkAndTheMode()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("store")));
    const QString target = dir.filePath(QStringLiteral("store/books.dat"));
    {
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(recordBytes("One") + recordBytes("Two") + recordBytes("Three"));
    }
    // Owner-only access differs from the 0644 a new file gets under the common umask 022, so a
    // replacement that did not take over the old mode would show.
    QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner));
    const QString link = dir.filePath(QStringLiteral("BOOK.DAT"));
    // The link is relative and is resolved from its own folder, not from the working directory.
    QVERIFY(QFile::link(QStringLiteral("store/books.dat"), link));

    Catalogue catalogue(link);
    QVERIFY(catalogue.open());
    catalogue.setCurrent(2);
    const RemoveResult removed = catalogue.remove();
    QVERIFY2(removed.io.ok(), qPrintable(removed.io.message()));

    // Deleting replaces the file by a rename. Done on the link's own path, that would turn the
    // link into a plain file and leave the target with its old contents.
    QVERIFY(QFileInfo(link).isSymLink());
    QFile file(target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), recordBytes("One") + recordBytes("Three"));
    struct stat info {
    };
    QCOMPARE(::stat(QFile::encodeName(target).constData(), &info), 0);
    // The mask keeps the permission bits together with set-user-ID, set-group-ID and sticky, and
    // drops the file type that st_mode also carries.
    QCOMPARE(info.st_mode & 07777, mode_t(0600));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("BOOK.TMP"))));
    // The temporary could have been made beside the link or beside its target, so both folders are
    // checked.
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("store/BOOK.TMP"))));
    // The store goes on working on the same file.
    QVERIFY(catalogue.append(makeRecord("Four")));
    // Three records again, measured on the target: the append reached the file behind the link.
    QCOMPARE(QFileInfo(target).size(), 3 * 999);
}

void TestCatalogue::copyFileCopiesEveryByte()
{
    QTemporaryDir dir;
    QByteArray bytes;
    // 1200 records come to 1198800 bytes, more than the 1048576 of one megabyte, so a copy made in
    // blocks of that size needs a second one.
    for (int i = 0; i < 1200; ++i)
        bytes += makeRecord(QByteArray::number(i)).bytes().toByteArray();
    bytes += QByteArray(300, '\0') + "\xA0\xFF"; // past a 1 MB block, and a partial record
    const QString from = dir.filePath(QStringLiteral("BOOK.DAT"));
    const QString to = dir.filePath(QStringLiteral("copy.dat"));
    QFile source(from);
    QVERIFY(source.open(QIODevice::WriteOnly));
    source.write(bytes);
    source.close();
    QFile old(to);
    QVERIFY(old.open(QIODevice::WriteOnly));
    // The old target is 4995000 bytes long, well over the new contents, so any part of it left at
    // the end would show in the comparison.
    old.write(QByteArray(5 * 999 * 1000, 'x'));
    old.close();

    const IoResult copied = Catalogue::copyFile(from, to);
    QVERIFY2(copied.ok(), qPrintable(copied.message()));
    QFile result(to);
    QVERIFY(result.open(QIODevice::ReadOnly));
    QCOMPARE(result.readAll(), bytes);
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("copy.TMP"))));
}

void TestCatalogue::lockOutcomes_data()
{
    QTest::addColumn<int>("lockError");
    QTest::addColumn<bool>("writable");
    QTest::addColumn<QString>("said");
    // 0: another catalogue of this process holds it (a lock belongs to an open, not a process).
    QTest::newRow("held by another open")
        << 0 << false
        << QStringLiteral("Cannot open BOOK.DAT for changes: It is open for changes in "
                          "tst_catalogue (process %1).")
               .arg(QCoreApplication::applicationPid());
    // A file system without locks: changes go on, and the user is told what is not guarded.
    QTest::newRow("no locks on this file system")
        << ENOLCK << true
        << QStringLiteral("BOOK.DAT cannot be locked; a second ShelfMark window could change it at "
                          "the same time: Its file system does not lock files (%1).")
               .arg(QString::fromLocal8Bit(std::strerror(ENOLCK)));
    // No text is given, so this row checks only that the catalogue stays writable.
    QTest::newRow("locks not supported") << EOPNOTSUPP << true << QString();
}

void TestCatalogue::lockOutcomes()
{
    QFETCH(int, lockError);
    QFETCH(bool, writable);
    QFETCH(QString, said);
    CatalogueFixture fixture;
    fixture.writeTitles({QStringLiteral("One"), QStringLiteral("Two")});
    // The holder has to stay open for the whole test, as its lock is gone once it is destroyed.
    std::optional<Catalogue> holder;
    if (lockError == 0) {
        holder.emplace(fixture.path());
        QVERIFY(holder->open());
    }
    std::optional<InjectedFault> fault;
    // Set before the second catalogue is opened, since the lock is taken during open().
    if (lockError != 0)
        fault.emplace(FileOp::Lock, lockError);
    Catalogue catalogue(fixture.path());
    const IoResult opened = catalogue.open();
    // Opening reports a problem in every row, even where changes remain possible. A failed result
    // therefore does not mean the catalogue is unusable; isWritable() tells the two cases apart.
    QVERIFY(!opened);
    if (!said.isEmpty())
        QCOMPARE(opened.message().replace(u'\n', u' '), said);
    QCOMPARE(catalogue.isWritable(), writable);
    // Reading does not depend on the lock: both records are there even when changes are refused.
    QCOMPARE(catalogue.count(), 2);
    // A catalogue that cannot be changed refuses before any typing, with the holder named.
    QCOMPARE(bool(catalogue.appendable()), writable);
    QCOMPARE(bool(catalogue.append(makeRecord("Three"))), writable);
    if (!writable)
        QVERIFY(catalogue.appendable().reason().startsWith(u"It is open for changes in"));
}

void TestCatalogue::copyFileLeavesAHeldCatalogueAlone_data()
{
    QTest::addColumn<bool>("sourceHeld");
    QTest::newRow("a backup onto a catalogue open elsewhere") << false;
    QTest::newRow("a restore from a catalogue open elsewhere") << true;
}

// Drive A: may be a stick whose own BOOK.DAT another window has open (on FAT, book.dat and
// BOOK.DAT are one file): it is neither copied half way through a change nor replaced.
void TestCatalogue::copyFileLeavesAHeldCatalogueAlone()
{
    QFETCH(bool, sourceHeld);
    CatalogueFixture ours;
    ours.writeTitles({QStringLiteral("Ours")});
    CatalogueFixture stick;
    stick.writeTitles({QStringLiteral("Theirs")});
    // Held in an optional so that the test can close it part of the way through and try the copy
    // again.
    std::optional<Catalogue> other(stick.path());
    QVERIFY(other->open());
    const QByteArray before = ours.bytes();
    // The held catalogue is the source in one row and the target in the other, and the copy must
    // be refused both ways with the holder named.
    const IoResult copied = sourceHeld ? Catalogue::copyFile(stick.path(), ours.path())
                                       : Catalogue::copyFile(ours.path(), stick.path());
    QVERIFY(!copied);
    QVERIFY2(
        copied.reason().contains(QStringLiteral("is open for changes in tst_catalogue (process %1)")
                                     .arg(QCoreApplication::applicationPid())),
        qPrintable(copied.message()));
    QCOMPARE(ours.bytes(), before);
    QCOMPARE(stick.bytes(), recordBytes("Theirs"));
    QCOMPARE(QDir(stick.folder()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("BOOK.DAT")});
    // Once the other window is gone, the copy goes ahead.
    other.reset();
    // Both rows end with a copy onto the stick, which shows that the earlier refusal came from the
    // open catalogue alone.
    QVERIFY(Catalogue::copyFile(ours.path(), stick.path()));
}

void TestCatalogue::failedCopyLeavesTheTargetAsItWas_data()
{
    QTest::addColumn<FileOp>("op");
    QTest::addColumn<int>("error");
    // The file name the fault is tied to: BOOK.DAT is the source, book.dat the old backup and
    // book.TMP the new copy before it is renamed. This lets the same kind of call succeed on the
    // other files.
    QTest::addColumn<QString>("target");
    QTest::newRow("source cannot be opened") << FileOp::Open << ENOENT << "BOOK.DAT";
    QTest::newRow("source cannot be read") << FileOp::Read << EIO << "BOOK.DAT";
    // The copy would otherwise take the source's mode and change who may read the backup.
    QTest::newRow("the target's mode cannot be read") << FileOp::Stat << EIO << "book.dat";
    QTest::newRow("copy cannot be made") << FileOp::Create << EACCES << "book.TMP";
    QTest::newRow("disk full") << FileOp::Write << ENOSPC << "book.TMP";
    QTest::newRow("sync fails") << FileOp::Sync << EIO << "book.TMP";
    // The latest point of failure: the copy is complete and only the change of name is refused, so
    // the temporary has to be removed and the old backup kept.
    QTest::newRow("rename fails") << FileOp::Rename << EROFS << "book.dat";
}

void TestCatalogue::failedCopyLeavesTheTargetAsItWas()
{
    QFETCH(FileOp, op);
    QFETCH(int, error);
    QFETCH(QString, target);
    CatalogueFixture fixture;
    fixture.writeTitles(numberedTitles(3));
    QTemporaryDir drive;
    const QString to = drive.filePath(QStringLiteral("book.dat"));
    QFile old(to);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write(recordBytes("Old backup"));
    old.close();

    IoResult copied;
    {
        // The fault covers the copy alone and is gone before the files are read back.
        InjectedFault fault(op, error, target);
        copied = Catalogue::copyFile(fixture.path(), to);
    }
    QVERIFY(!copied.ok());
    // The heading is the same for each row and names both paths; the reason below it carries the
    // system's text for the injected error.
    QCOMPARE(copied.what(), QStringLiteral("Cannot copy %1 to %2").arg(fixture.path(), to));
    QCOMPARE(copied.reason(), QString::fromLocal8Bit(strerror(error)));
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), recordBytes("Old backup"));
    // Only the old backup may remain, so a book.TMP left by the failed copy fails the test.
    QCOMPARE(QDir(drive.path()).entryList(QDir::Files), QStringList{QStringLiteral("book.dat")});
}

// No application object is created. The tests need none, as applicationPid() is static and works
// without one.
QTEST_APPLESS_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
