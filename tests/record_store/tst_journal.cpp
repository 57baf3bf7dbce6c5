// The journal an Update or an Add writes before it touches BOOK.DAT, as the next open finds it
// after a power cut: a whole one is applied again when it fits the file (its write may or may
// not have reached the file), one that does not fit is removed unapplied and said once, a torn
// one dropped and said once, and one beside a catalogue held elsewhere left to its holder.
#include "Catalogue.h"
#include "CatalogueFixture.h"
#include "CrashStates.h"
#include "InjectedFault.h"
#include "Journal.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QtEndian>

#include <cstring>
#include <optional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace shelfmark;
using namespace shelfmark::test;

namespace {

const QStringList kThree = {QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")};

QByteArray three() { return recordBytes("One") + recordBytes("Two") + recordBytes("Three"); }

// What a run killed at its write to the catalogue at path leaves: the journal of the write of
// record number (count + 1 for an add), whole, and the file as it was before the write (at
// FileOp::Write) or with the write made and not yet synced (at FileOp::Sync). The run is a
// child process, so that its lock ends with it as a killed window's does.
void killAtWrite(const QString &path, qint32 number, const QByteArray &title, FileOp at)
{
    const pid_t child = ::fork();
    if (child == 0) {
        setFaultHook([at](FileOp op, const QString &on) {
            if (op == at && on.endsWith(QStringLiteral("/BOOK.DAT")))
                ::_exit(0);
            return 0;
        });
        Catalogue catalogue(path);
        catalogue.open();
        if (number > catalogue.count())
            catalogue.append(makeRecord(title));
        else
            catalogue.overwrite(number, makeRecord(title));
        ::_exit(3); // the write never came
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
    QVERIFY(QFile::exists(Journal::pathFor(path)));
}

// What a power cut in an Update of record 2 of three() may leave: its journal whole and the
// record torn at the sector boundary at 1024. Returns the catalogue as the Update makes it.
QByteArray leaveTornUpdate(const CatalogueFixture &fixture)
{
    fixture.writeBytes(three());
    QByteArray after = three();
    after.replace(999, 999, recordBytes("Two again"));
    writeJournal(fixture, journalFor(fixture, 999, recordBytes("Two again"), three()));
    fixture.writeBytes(after.first(1024) + three().sliced(1024));
    return after;
}

const QString kUnfitting = QStringLiteral(
    "A record of an unfinished change to BOOK.DAT was found that does not fit this catalogue");

bool journalLeft(const CatalogueFixture &fixture)
{
    return QFile::exists(Journal::pathFor(fixture.path()));
}

// The state a power cut may leave the file in: the journal's write not begun, done, or (for an
// add) with its length reached and its bytes not.
// A torn write: the sectors up to the first boundary after its start, or those after it.
enum class Reached { Not, Wholly, LengthOnly, FirstSector, LastSectors };

// What copies the catalogue into a new file that takes its name.
enum class Replacing { Append, Delete };

} // namespace

class TestJournal : public QObject
{
    Q_OBJECT

private slots:
    void wholeJournalIsAppliedAgain_data();
    void wholeJournalIsAppliedAgain();
    void killedWriteIsFinishedAtTheNextStart_data();
    void killedWriteIsFinishedAtTheNextStart();
    void journalThatDoesNotFitIsNotApplied_data();
    void journalThatDoesNotFitIsNotApplied();
    void catalogueReplacedAfterAKillKeepsItsBytes_data();
    void catalogueReplacedAfterAKillKeepsItsBytes();
    void hardLinkedCatalogueKeepsTheLaterUpdate();
    void driveWithoutLocksFinishesATornRecord();
    void lockThatFailsLeavesRecoveryToWhoWillWrite_data();
    void lockThatFailsLeavesRecoveryToWhoWillWrite();
    void recoveryCutByAPowerCutIsFinishedLater();
    void somethingElseAtTheJournalsNameIsSaidAndLeftAlone();
    void readingToolLeavesAnUnfittingJournalUnapplied();
    void journalStepThatFailsDecidesTheWrite_data();
    void journalStepThatFailsDecidesTheWrite();
    void freedDiskSaysNothingOfTheFailedAttempt();
    void failedWriteWhoseOldBytesAreBackLeavesNoJournal_data();
    void failedWriteWhoseOldBytesAreBackLeavesNoJournal();
    void failedAddStaysUndoneAfterAPowerCut();
    void tornJournalIsDroppedAndSaidOnce_data();
    void tornJournalIsDroppedAndSaidOnce();
    void catalogueHeldElsewhereIsLeftToItsHolder();
    void readingProgramRepairsOnlyAFreeCatalogue();
    void journalThatCannotBeReplacedStopsTheWrite();
    void holdersOpenClearsWhatADeadImportLeft();
    void replacementFinishesAJournalFirst_data();
    void replacementFinishesAJournalFirst();
};

void TestJournal::wholeJournalIsAppliedAgain_data()
{
    QTest::addColumn<bool>("adding");
    QTest::addColumn<Reached>("reached");
    QTest::addColumn<bool>("firstFormat");
    QTest::newRow("update, not reached the file") << false << Reached::Not << false;
    QTest::newRow("update, in the file already") << false << Reached::Wholly << false;
    QTest::newRow("add, not reached the file") << true << Reached::Not << false;
    QTest::newRow("add, in the file already") << true << Reached::Wholly << false;
    QTest::newRow("add, its length reached the file, its bytes not")
        << true << Reached::LengthOnly << false;
    QTest::newRow("update torn, its first sector in the file")
        << false << Reached::FirstSector << false;
    QTest::newRow("update torn, its last sectors in the file")
        << false << Reached::LastSectors << false;
    QTest::newRow("add torn, its first sector and that length in the file")
        << true << Reached::FirstSector << false;
    // The last version's journal, left by a run before the update, is finished as it was.
    QTest::newRow("update, last version's journal, not reached") << false << Reached::Not << true;
    QTest::newRow("update, last version's journal, in the file already")
        << false << Reached::Wholly << true;
    QTest::newRow("add, last version's journal, its length reached")
        << true << Reached::LengthOnly << true;
}

void TestJournal::wholeJournalIsAppliedAgain()
{
    QFETCH(bool, adding);
    QFETCH(Reached, reached);
    QFETCH(bool, firstFormat);
    CatalogueFixture fixture;
    const QByteArray record = recordBytes(adding ? "Four" : "Two again");
    const qint64 offset = adding ? 3 * 999 : 999;
    QByteArray after = three();
    after.replace(offset, 999, record);
    QByteArray left = three();
    const qint64 cut = (offset / 512 + 1) * 512;
    if (reached == Reached::Wholly)
        left = after;
    else if (reached == Reached::LengthOnly)
        left += QByteArray(999, '\0');
    else if (reached == Reached::FirstSector)
        left = after.first(cut) + (adding ? QByteArray() : three().sliced(cut));
    else if (reached == Reached::LastSectors)
        left = three().first(cut) + after.sliced(cut);
    fixture.writeBytes(left);
    writeJournal(fixture, firstFormat ? firstFormatJournal(offset, record, 3 * 999)
                                      : journalFor(fixture, offset, record, three()));

    Catalogue catalogue(fixture.path());
    QVERIFY(catalogue.open());
    // Nothing to say: the write it finished had been made, or was about to be, and either way
    // the command was never reported done before its journal was whole.
    QVERIFY(catalogue.takeNote());
    QCOMPARE(fixture.bytes(), after);
    QCOMPARE(catalogue.count(), adding ? 4 : 3);
    QVERIFY(!journalLeft(fixture));
}

// The control: a window killed at its write to BOOK.DAT, after its journal was whole, leaves
// the new record to the next start, whether the write had been made or not.
void TestJournal::killedWriteIsFinishedAtTheNextStart_data()
{
    QTest::addColumn<bool>("adding");
    QTest::addColumn<FileOp>("killedAt");
    QTest::newRow("update, before its write") << false << FileOp::Write;
    QTest::newRow("update, before its sync") << false << FileOp::Sync;
    QTest::newRow("add, before its write") << true << FileOp::Write;
    QTest::newRow("add, before its sync") << true << FileOp::Sync;
}

void TestJournal::killedWriteIsFinishedAtTheNextStart()
{
    QFETCH(bool, adding);
    QFETCH(FileOp, killedAt);
    CatalogueFixture fixture;
    fixture.writeBytes(three());
    killAtWrite(fixture.path(), adding ? 4 : 2, "New", killedAt);
    QByteArray after = three();
    after.replace(adding ? 3 * 999 : 999, 999, recordBytes("New"));

    Catalogue catalogue(fixture.path());
    QVERIFY(catalogue.open());
    QVERIFY(catalogue.takeNote());
    QCOMPARE(fixture.bytes(), after);
    QVERIFY(!journalLeft(fixture));
}

// A journal planted beside the catalogue, or written for a catalogue that has since been put
// back by hand: never applied, the file's bytes left exactly as they are, said once.
void TestJournal::journalThatDoesNotFitIsNotApplied_data()
{
    // The journal of a write of a record at offset into the file before, found beside the
    // file catalogue (its identity filled in by the test); lengthAfter 0 is as the write gives.
    QTest::addColumn<QByteArray>("catalogue");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<qint64>("offset");
    QTest::addColumn<qint64>("lengthAfter");
    QTest::addColumn<bool>("firstFormat");
    QTest::addColumn<QString>("why");
    const QByteArray six = titlesBytes(numberedTitles(6));
    const QByteArray other = titlesBytes({"Alpha", "Beta", "Gamma"});
    const QString place = QStringLiteral("It names a place that is not a record of a catalogue");
    const QString changed = QStringLiteral("The catalogue has changed since it was written");
    const qint64 far = 1'000'000'000'000;
    const qint64 huge = qint64(1) << 62;
    for (const bool first : {false, true}) {
        const QByteArray last = first ? "last version's, " : "";
        QTest::newRow(last + "record 5 of 6, a 3-record backup over it")
            << other << six << qint64(4 * 999) << qint64(0) << first << changed;
        QTest::newRow(last + "an offset inside a record")
            << three() << three() << qint64(500) << qint64(0) << first << place;
        QTest::newRow(last + "an offset of 10^12")
            << three() << three() << far << far + 999 << first << place;
        QTest::newRow(last + "an offset of 2^62")
            << three() << three() << huge << huge + 999 << first << place;
        QTest::newRow(last + "a negative offset")
            << three() << three() << qint64(-999) << qint64(0) << first << place;
    }
    // Only the old bytes tell this one: the last version's journal would be applied.
    QTest::newRow("record 2, a backup of the same length over it")
        << other << three() << qint64(999) << qint64(0) << false << changed;
    QTest::newRow("a length after that its write does not give")
        << three() << three() << qint64(999) << qint64(4 * 999) << false << place;
}

void TestJournal::journalThatDoesNotFitIsNotApplied()
{
    QFETCH(QByteArray, catalogue);
    QFETCH(QByteArray, before);
    QFETCH(qint64, offset);
    QFETCH(qint64, lengthAfter);
    QFETCH(bool, firstFormat);
    QFETCH(QString, why);
    CatalogueFixture fixture;
    fixture.writeBytes(catalogue);
    const QByteArray record = recordBytes("Two again");
    if (firstFormat) {
        writeJournal(fixture, firstFormatJournal(offset, record, before.size()));
    } else {
        Journal::Entry entry;
        entry.file = identityOf(fixture.path());
        entry.offset = offset;
        entry.data = record;
        entry.lengthBefore = before.size();
        entry.lengthAfter = lengthAfter != 0 ? lengthAfter : before.size();
        entry.old = offset >= 0 ? before.mid(offset, 999) : QByteArray();
        writeJournal(fixture, Journal::encode(entry));
    }

    Catalogue opened(fixture.path());
    QVERIFY(opened.open());
    const IoResult note = opened.takeNote();
    QVERIFY(!note);
    QCOMPARE(note.what(), kUnfitting);
    QCOMPARE(note.reason(),
             why + QStringLiteral(", so it was not applied and is removed; BOOK.DAT is as it was"));
    QVERIFY(opened.takeNote());
    QCOMPARE(fixture.bytes(), catalogue);
    QVERIFY(!journalLeft(fixture));
    QCOMPARE(opened.count(), qint32(catalogue.size() / 999));
}

// A run killed after its journal was whole; then, before the next start, the user copies a
// backup over BOOK.DAT (in place, as a file manager does, or as a new file renamed over it):
// the journal no longer fits, and the backup's bytes stay as they are.
void TestJournal::catalogueReplacedAfterAKillKeepsItsBytes_data()
{
    QTest::addColumn<QStringList>("backup");
    QTest::addColumn<bool>("inPlace");
    QTest::addColumn<QString>("why");
    const QString changed = QStringLiteral("The catalogue has changed since it was written");
    QTest::newRow("a shorter backup copied over it")
        << QStringList{"Alpha", "Beta", "Gamma"} << true << changed;
    QTest::newRow("a backup of the same length copied over it")
        << numberedTitles(6) << true << changed;
    QTest::newRow("the same bytes in a new file put in its place")
        << QStringList() << false << QStringLiteral("It was written for another file");
}

void TestJournal::catalogueReplacedAfterAKillKeepsItsBytes()
{
    QFETCH(QStringList, backup);
    QFETCH(bool, inPlace);
    QFETCH(QString, why);
    CatalogueFixture fixture;
    const QByteArray six = titlesBytes({"One", "Two", "Three", "Four", "Five", "Six"});
    fixture.writeBytes(six);
    killAtWrite(fixture.path(), backup.size() == 6 ? 2 : 5, "Changed", FileOp::Write);
    const QByteArray restored = backup.isEmpty() ? six : titlesBytes(backup);
    if (inPlace) {
        fixture.writeBytes(restored);
    } else {
        const QString other = QDir(fixture.folder()).filePath(QStringLiteral("copy"));
        QFile copy(other);
        QVERIFY(copy.open(QIODevice::WriteOnly));
        copy.write(restored);
        copy.close();
        QVERIFY(::rename(QFile::encodeName(other).constData(),
                         QFile::encodeName(fixture.path()).constData())
                == 0);
    }

    Catalogue catalogue(fixture.path());
    QVERIFY(catalogue.open());
    const IoResult note = catalogue.takeNote();
    QCOMPARE(note.what(), kUnfitting);
    QVERIFY2(note.reason().startsWith(why), qPrintable(note.reason()));
    QCOMPARE(fixture.bytes(), restored);
    QCOMPARE(catalogue.count(), qint32(restored.size() / 999));
    QVERIFY(!journalLeft(fixture));
}

// BOOK.DAT with a name in two folders: an Update through the first killed after its journal
// was whole, then an Update through the second reported done; the first opened again must not
// bring its own change back over the acknowledged one.
void TestJournal::hardLinkedCatalogueKeepsTheLaterUpdate()
{
    CatalogueFixture x;
    QTemporaryDir y;
    x.writeBytes(three());
    const QString second = y.filePath(QStringLiteral("BOOK.DAT"));
    QVERIFY(::link(QFile::encodeName(x.path()).constData(), QFile::encodeName(second).constData())
            == 0);
    killAtWrite(x.path(), 2, "Through X", FileOp::Write);
    {
        Catalogue throughY(second);
        QVERIFY(throughY.open());
        QVERIFY(throughY.overwrite(2, makeRecord("Through Y")));
    }
    QByteArray acknowledged = three();
    acknowledged.replace(999, 999, recordBytes("Through Y"));
    QCOMPARE(fileContents(second), acknowledged);

    Catalogue throughX(x.path());
    QVERIFY(throughX.open());
    QCOMPARE(throughX.takeNote().what(), kUnfitting);
    QCOMPARE(x.bytes(), acknowledged);
    QVERIFY(!journalLeft(x));
}

// Where the file system keeps no locks, the window is the one writer it can be: a whole
// journal beside a record a power cut tore is applied at its open, and the next Update finds
// the record whole.
void TestJournal::driveWithoutLocksFinishesATornRecord()
{
    CatalogueFixture fixture;
    QByteArray after = leaveTornUpdate(fixture);
    const QByteArray record = recordBytes("Two again");

    InjectedFault noLocks(FileOp::Lock, ENOLCK);
    Catalogue catalogue(fixture.path());
    QVERIFY(!catalogue.open());
    QVERIFY(catalogue.isWritable());
    QCOMPARE(fixture.bytes(), after);
    QVERIFY(!journalLeft(fixture));
    QVERIFY(catalogue.overwrite(1, makeRecord("One again")));
    after.replace(0, 999, recordBytes("One again"));
    QCOMPARE(fixture.bytes(), after);

    // The tool there does the same for a catalogue nobody has open.
    CatalogueFixture tool;
    tool.writeBytes(three());
    writeJournal(tool, journalFor(tool, 999, record, three()));
    tool.writeBytes(three().first(1024) + after.sliced(1024, 999 * 2 - 1024)
                    + three().sliced(1998));
    const Journal::Recovery recovery = DataFile::recoverIfFree(tool.path());
    QVERIFY(recovery.io);
    QCOMPARE(recovery.found, Journal::Found::Applied);
    QByteArray toolAfter = three();
    toolAfter.replace(999, 999, record);
    QCOMPARE(tool.bytes(), toolAfter);
}

// Whoever will write finishes a journal at its open, and nobody else: the window, which stays
// open for changes whatever refused its lock, does so after any refusal; a program that only
// reads, only where the drive keeps no locks (else some holder it cannot see may be writing).
void TestJournal::lockThatFailsLeavesRecoveryToWhoWillWrite_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<bool>("window");
    QTest::addColumn<bool>("applied");
    QTest::newRow("window, no locks kept") << ENOLCK << true << true;
    QTest::newRow("window, the lock fails") << EIO << true << true;
    QTest::newRow("reading tool, no locks kept") << ENOLCK << false << true;
    QTest::newRow("reading tool, the lock fails") << EIO << false << false;
}

void TestJournal::lockThatFailsLeavesRecoveryToWhoWillWrite()
{
    QFETCH(int, error);
    QFETCH(bool, window);
    QFETCH(bool, applied);
    CatalogueFixture fixture;
    const QByteArray after = leaveTornUpdate(fixture);
    const QByteArray torn = fixture.bytes();

    InjectedFault refused(FileOp::Lock, error);
    if (window) {
        Catalogue catalogue(fixture.path());
        QVERIFY(!catalogue.open());
        QVERIFY(catalogue.isWritable());
    } else {
        const Journal::Recovery recovery = DataFile::recoverIfFree(fixture.path());
        QVERIFY(recovery.io);
        QCOMPARE(recovery.found, applied ? Journal::Found::Applied : Journal::Found::Nothing);
    }
    QCOMPARE(fixture.bytes(), applied ? after : torn);
    QCOMPARE(journalLeft(fixture), !applied);
}

// The start that repairs a torn record may itself be cut by a power cut at any moment: the
// repaired bytes reach the disk before the journal that holds them goes, so every state it can
// leave opens as the whole new record.
void TestJournal::recoveryCutByAPowerCutIsFinishedLater()
{
    CatalogueFixture fixture;
    const QByteArray after = leaveTornUpdate(fixture);
    const QByteArray torn = fixture.bytes();

    const QStringList folders = {fixture.folder()};
    CallRecorder recorder(folders);
    {
        Catalogue catalogue(fixture.path());
        QVERIFY(catalogue.open());
    }
    recorder.stop();
    QCOMPARE(fixture.bytes(), after);
    int tried = 0;
    int possible = 0;
    const QStringList wrong =
        exploreCrashStates(recorder.model, folders, recorder.calls, 0, fixture.path(), QString(),
                           {{fixture.path(), torn}}, {{fixture.path(), after}}, tried, possible);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.mid(0, 8).join(u'\n')));
    QVERIFY(tried > 1);
}

// A dangling link, a folder or a FIFO at the journal's name is nobody's journal: said for what
// it is, left alone, and every write refused while it is there (a journal cannot be made).
void TestJournal::somethingElseAtTheJournalsNameIsSaidAndLeftAlone()
{
    CatalogueFixture fixture;
    fixture.writeBytes(three());
    const QString journal = Journal::pathFor(fixture.path());
    QVERIFY(QFile::link(QDir(fixture.folder()).filePath(QStringLiteral("nowhere")), journal));

    Catalogue catalogue(fixture.path());
    // Not the advice of a drive without locks: the lock is held, and the open is sound.
    QVERIFY(catalogue.open());
    const IoResult note = catalogue.takeNote();
    QCOMPARE(note.what(), QStringLiteral(".BOOK.DAT.journal beside BOOK.DAT is not a journal "
                                         "ShelfMark wrote"));
    QCOMPARE(note.reason(), QStringLiteral("It is a symbolic link that leads nowhere. ShelfMark "
                                           "leaves it alone, and stores no change in BOOK.DAT "
                                           "while it is there"));
    QVERIFY(catalogue.takeNote());
    const IoResult written = catalogue.overwrite(2, makeRecord("Two again"));
    QVERIFY(!written);
    QVERIFY2(written.reason().startsWith(note.what()), qPrintable(written.reason()));
    QCOMPARE(fixture.bytes(), three());
    QVERIFY(QFileInfo(journal).isSymLink());
}

// The reading tool takes the same decision as the window: a journal that does not fit is not
// applied, whatever it names (10^12 would make a file of a billion records).
void TestJournal::readingToolLeavesAnUnfittingJournalUnapplied()
{
    CatalogueFixture fixture;
    fixture.writeBytes(three());
    writeJournal(fixture, firstFormatJournal(1'000'000'000'000, recordBytes("Far"), 3 * 999));
    const Journal::Recovery recovery = DataFile::recoverIfFree(fixture.path());
    QVERIFY(recovery.io);
    QCOMPARE(recovery.found, Journal::Found::Unfitting);
    QCOMPARE(recovery.note(QStringLiteral("BOOK.DAT")).what(), kUnfitting);
    QCOMPARE(fixture.bytes(), three());
    QVERIFY(!journalLeft(fixture));
}

void TestJournal::tornJournalIsDroppedAndSaidOnce_data()
{
    QTest::addColumn<QByteArray>("journal");
    Journal::Entry entry;
    entry.offset = 999;
    entry.data = recordBytes("Two again");
    entry.old = recordBytes("Two");
    entry.lengthBefore = entry.lengthAfter = 3 * 999;
    const QByteArray whole = Journal::encode(entry);
    QTest::newRow("made, nothing written") << QByteArray();
    QTest::newRow("cut in its header") << whole.first(12);
    QTest::newRow("cut at a sector") << whole.first(512);
    QTest::newRow("its last byte missing") << whole.chopped(1);
    QByteArray flipped = whole;
    flipped[600] = char(flipped[600] ^ 0x20);
    QTest::newRow("a byte of the record changed") << flipped;
    QByteArray longer = whole;
    longer[48 + 8] = 2; // the length says more bytes than there are
    QTest::newRow("a length that does not fit") << longer;
    QTest::newRow("last version's, cut at a sector")
        << firstFormatJournal(999, recordBytes("Two again"), 3 * 999).first(512);
}

void TestJournal::tornJournalIsDroppedAndSaidOnce()
{
    QFETCH(QByteArray, journal);
    CatalogueFixture fixture;
    fixture.writeBytes(three());
    writeJournal(fixture, journal);

    Catalogue catalogue(fixture.path());
    QVERIFY(catalogue.open());
    const IoResult note = catalogue.takeNote();
    QVERIFY(!note);
    QCOMPARE(note.what(), QStringLiteral("A change to BOOK.DAT was cut short, by a power cut or a "
                                         "crash, before it was stored"));
    QVERIFY(catalogue.takeNote());
    QCOMPARE(fixture.bytes(), three());
    QVERIFY(!journalLeft(fixture));
}

void TestJournal::catalogueHeldElsewhereIsLeftToItsHolder()
{
    CatalogueFixture fixture;
    fixture.writeBytes(three());
    // The holder opened it before the journal was there (it is its own, half written).
    Catalogue holder(fixture.path());
    QVERIFY(holder.open());
    const QByteArray journal = journalFor(fixture, 999, recordBytes("Two again"), three());
    writeJournal(fixture, journal);

    Catalogue reader(fixture.path());
    QVERIFY(!reader.open());
    QVERIFY(!reader.isWritable());
    QVERIFY(reader.takeNote());
    QCOMPARE(fixture.bytes(), three());
    QCOMPARE(fileContents(Journal::pathFor(fixture.path())), journal);
}

void TestJournal::readingProgramRepairsOnlyAFreeCatalogue()
{
    CatalogueFixture fixture;
    fixture.writeBytes(three());
    writeJournal(fixture, journalFor(fixture, 999, recordBytes("Two again"), three()));
    {
        Catalogue holder(fixture.path());
        QVERIFY(holder.open());
        // The holder applied it at its own open; a new one now is its own business.
        const QByteArray now = fixture.bytes();
        writeJournal(fixture, journalFor(fixture, 0, recordBytes("One again"), now));
        const Journal::Recovery held = DataFile::recoverIfFree(fixture.path());
        QVERIFY(held.io);
        QCOMPARE(held.found, Journal::Found::Nothing);
        QVERIFY(journalLeft(fixture));
    }
    const Journal::Recovery free = DataFile::recoverIfFree(fixture.path());
    QVERIFY(free.io);
    QCOMPARE(free.found, Journal::Found::Applied);
    QCOMPARE(fixture.bytes(),
             recordBytes("One again") + recordBytes("Two again") + recordBytes("Three"));
    QVERIFY(!journalLeft(fixture));
}

// A journal that cannot be made for want of room or of rights lets the write go ahead without
// it, said once after the write with its reason; any other failure (a failing disk) stops the
// write, the file as it was, and leaves no journal.
void TestJournal::journalStepThatFailsDecidesTheWrite_data()
{
    QTest::addColumn<FileOp>("step");
    QTest::addColumn<int>("error");
    QTest::addColumn<bool>("goesAhead");
    const QList<std::pair<const char *, FileOp>> steps = {
        {"made", FileOp::Create},
        {"written", FileOp::Write},
        {"synced", FileOp::Sync},
        {"its folder synced", FileOp::SyncFolder}};
    for (const auto &[name, step] : steps) {
        QTest::addRow("I/O error as it is %s", name) << step << EIO << false;
        QTest::addRow("no space as it is %s", name) << step << ENOSPC << true;
    }
    QTest::newRow("quota full as it is made") << FileOp::Create << EDQUOT << true;
    QTest::newRow("read-only file system as it is made") << FileOp::Create << EROFS << true;
    QTest::newRow("no right to make it") << FileOp::Create << EACCES << true;
    QTest::newRow("not permitted to make it") << FileOp::Create << EPERM << true;
    QTest::newRow("name too long to make it") << FileOp::Create << ENAMETOOLONG << false;
}

void TestJournal::journalStepThatFailsDecidesTheWrite()
{
    QFETCH(FileOp, step);
    QFETCH(int, error);
    QFETCH(bool, goesAhead);
    CatalogueFixture fixture;
    fixture.writeTitles(kThree);
    Catalogue catalogue(fixture.path());
    QVERIFY(catalogue.open());
    IoResult written;
    {
        // The folder's first sync is the journal's.
        InjectedFault fault(step, error, 1,
                            step == FileOp::SyncFolder ? QString()
                                                       : QStringLiteral("/.BOOK.DAT.journal"));
        written = catalogue.overwrite(2, makeRecord("Two again"));
    }
    const QString reason = QString::fromLocal8Bit(std::strerror(error));
    QVERIFY(!journalLeft(fixture));
    QByteArray after = three();
    after.replace(999, 999, recordBytes("Two again"));
    if (goesAhead) {
        QVERIFY2(written, qPrintable(written.message()));
        QCOMPARE(fixture.bytes(), after);
        const IoResult note = catalogue.takeNote();
        QCOMPARE(note.what(), QStringLiteral("BOOK.DAT is changed without its journal, as "
                                             ".BOOK.DAT.journal cannot be made beside it; a power "
                                             "cut during a change could damage a record"));
        QCOMPARE(note.reason(), reason);
    } else {
        QVERIFY(!written);
        QCOMPARE(written.reason(), QStringLiteral("Its journal .BOOK.DAT.journal cannot be "
                                                  "written, so nothing is changed: ")
                                       + reason);
        QCOMPARE(fixture.bytes(), three());
        QVERIFY(catalogue.takeNote());
    }
}

// A full disk refuses an Add; the user frees space and adds again: the second Add had its
// journal, and nothing is said of the first attempt's.
void TestJournal::freedDiskSaysNothingOfTheFailedAttempt()
{
    CatalogueFixture fixture;
    fixture.writeTitles(kThree);
    Catalogue catalogue(fixture.path());
    QVERIFY(catalogue.open());
    {
        InjectedFault full(QList<Fault>{{FileOp::Create, ENOSPC, 0, "/.BOOK.DAT.journal"},
                                        {FileOp::Write, ENOSPC, 0, "/BOOK.DAT"}});
        QVERIFY(!catalogue.append(makeRecord("Four")));
    }
    QVERIFY(catalogue.takeNote());
    QVERIFY(catalogue.append(makeRecord("Four")));
    QVERIFY(catalogue.takeNote());
    QCOMPARE(fixture.bytes(), three() + recordBytes("Four"));
}

// A write that failed and put the old bytes back must leave no journal: the next start would
// otherwise store what the user was told was not stored.
void TestJournal::failedWriteWhoseOldBytesAreBackLeavesNoJournal_data()
{
    QTest::addColumn<FileOp>("step");
    QTest::newRow("its write fails") << FileOp::Write;
    QTest::newRow("its sync fails") << FileOp::Sync;
}

void TestJournal::failedWriteWhoseOldBytesAreBackLeavesNoJournal()
{
    QFETCH(FileOp, step);
    CatalogueFixture fixture;
    fixture.writeTitles(kThree);
    {
        Catalogue catalogue(fixture.path());
        QVERIFY(catalogue.open());
        InjectedFault fault(step, EIO, 1, QStringLiteral("/BOOK.DAT"));
        QVERIFY(!catalogue.overwrite(2, makeRecord("Two again")));
    }
    QVERIFY(!journalLeft(fixture));
    Catalogue again(fixture.path());
    QVERIFY(again.open());
    QCOMPARE(fixture.bytes(), three());
}

// An Add the disk took only part of, its old length put back and reported as not stored: from
// then on every state a power cut can leave opens as before, never with the record added.
void TestJournal::failedAddStaysUndoneAfterAPowerCut()
{
    CatalogueFixture fixture;
    fixture.writeBytes(three());
    const QStringList folders = {fixture.folder()};
    CallRecorder recorder(folders);
    {
        Catalogue catalogue(fixture.path());
        QVERIFY(catalogue.open());
        FileSizeLimit limit(3 * 999 + 600);
        QVERIFY(limit.isActive());
        QVERIFY(!catalogue.append(makeRecord("Four")));
    }
    recorder.stop();
    QCOMPARE(fixture.bytes(), three());
    QVERIFY(!journalLeft(fixture));
    // Until the failure is reported (after the last call) the record may come or not; then
    // only the catalogue as before will do.
    const QByteArray added = three() + recordBytes("Four");
    int tried = 0;
    int possible = 0;
    const QStringList wrong = exploreCrashStates(
        recorder.model, folders, recorder.calls, recorder.calls.size(), fixture.path(), QString(),
        {{fixture.path(), added}}, {{fixture.path(), three()}}, tried, possible);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.mid(0, 8).join(u'\n')));
}

// A journal of an earlier write that stays (its removal failed) would put its bytes back over a
// later write at the next open: the later write is refused instead, and says why.
void TestJournal::journalThatCannotBeReplacedStopsTheWrite()
{
    CatalogueFixture fixture;
    fixture.writeTitles(kThree);
    Catalogue catalogue(fixture.path());
    QVERIFY(catalogue.open());
    QVERIFY(QDir(fixture.folder()).mkdir(QFileInfo(Journal::pathFor(fixture.path())).fileName()));
    const IoResult written = catalogue.overwrite(2, makeRecord("Two again"));
    QVERIFY(!written);
    QVERIFY2(written.reason().startsWith(
                 QStringLiteral(".BOOK.DAT.journal beside BOOK.DAT is not a journal ShelfMark "
                                "wrote. It is a folder")),
             qPrintable(written.message()));
    QCOMPARE(fixture.bytes(), three());
}

// An import cut short where there are no unnamed files leaves its named temporary; the next
// holder of the catalogue removes it, and nothing else: not a living import's, not a reader.
void TestJournal::holdersOpenClearsWhatADeadImportLeft()
{
    CatalogueFixture fixture;
    fixture.writeBytes(three());
    const QDir folder(fixture.folder());
    const QString dead = QStringLiteral(".BOOK.DAT.shelfmark-export-99999999.tmp");
    const QString living = QStringLiteral(".BOOK.DAT.shelfmark-export-1.tmp");
    const QString users = QStringLiteral("BOOK.TMP");
    for (const QString &name : {dead, living, users}) {
        QFile file(folder.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    const auto files = [&] { return folder.entryList(QDir::Files | QDir::Hidden, QDir::Name); };
    std::optional<Catalogue> holder(fixture.path());
    QVERIFY(holder->open());
    QCOMPARE(files(), (QStringList{living, "BOOK.DAT", users}));

    QFile again(folder.filePath(dead));
    QVERIFY(again.open(QIODevice::WriteOnly));
    again.close();
    Catalogue reader(fixture.path());
    QVERIFY(!reader.open());
    QCOMPARE(files(), (QStringList{living, dead, "BOOK.DAT", users}));
}

void TestJournal::replacementFinishesAJournalFirst_data()
{
    QTest::addColumn<Replacing>("replacing");
    QTest::addColumn<bool>("journalRead"); // a journal the open could not read; else a link
    QTest::newRow("append, a journal the open could not read") << Replacing::Append << true;
    QTest::newRow("delete, a journal the open could not read") << Replacing::Delete << true;
    QTest::newRow("append, a link at the journal's name") << Replacing::Append << false;
    QTest::newRow("delete, a link at the journal's name") << Replacing::Delete << false;
}

// The append and the delete copy the catalogue into a new file. A journal still beside it holds
// the bytes that make a torn record whole: it is finished before the copy, as before a write in
// place, never dropped with the record left torn; what is not a journal is left alone, and the
// copy refused while it is there.
void TestJournal::replacementFinishesAJournalFirst()
{
    QFETCH(Replacing, replacing);
    QFETCH(bool, journalRead);
    CatalogueFixture fixture;
    QByteArray whole = three();
    const QString journal = Journal::pathFor(fixture.path());
    std::optional<InjectedFault> unreadable;
    if (journalRead) {
        whole = leaveTornUpdate(fixture);
        unreadable.emplace(FileOp::Read, EIO, QStringLiteral(".BOOK.DAT.journal"));
    } else {
        fixture.writeBytes(three());
        QVERIFY(QFile::link(QDir(fixture.folder()).filePath(QStringLiteral("nowhere")), journal));
    }
    const QByteArray before = fixture.bytes();
    Catalogue catalogue(fixture.path());
    QVERIFY(catalogue.open());
    QVERIFY(catalogue.isWritable());
    const IoResult note = catalogue.takeNote();
    QVERIFY(!note);
    unreadable.reset();
    QCOMPARE(fixture.bytes(), before);

    bool changed = false;
    QString said;
    if (replacing == Replacing::Append) {
        bool given = false;
        const AppendedCopy::Outcome outcome = catalogue.appendAll(
            [&](QByteArray &piece) {
                if (!std::exchange(given, true))
                    piece += recordBytes("Four");
                return false;
            },
            {});
        changed = outcome.appended;
        said = outcome.io.message();
        whole += recordBytes("Four");
    } else {
        catalogue.setCurrent(3);
        const RemoveResult removed = catalogue.remove();
        changed = removed.state == Removal::Removed;
        said = removed.io.message();
        whole.chop(999);
    }
    if (!journalRead) {
        QVERIFY2(!changed, qPrintable(said));
        QVERIFY2(said.contains(note.what()), qPrintable(said));
        QCOMPARE(fixture.bytes(), three());
        QVERIFY(QFileInfo(journal).isSymLink());
        return;
    }
    QVERIFY2(changed, qPrintable(said));
    QCOMPARE(fixture.bytes(), whole);
    QVERIFY(!journalLeft(fixture));
}

QTEST_GUILESS_MAIN(TestJournal)
#include "tst_journal.moc"
