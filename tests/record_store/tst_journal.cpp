// The journal an Update or an Add writes before it touches BOOK.DAT, as the next open finds it
// after a power cut: a whole one is applied again (its write may or may not have reached the
// file), a torn one dropped and said once, and one beside a catalogue held elsewhere left to
// its holder.
#include "Catalogue.h"
#include "CatalogueFixture.h"
#include "InjectedFault.h"
#include "Journal.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <optional>

using namespace shelfmark;
using namespace shelfmark::test;

namespace {

const QStringList kThree = {QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")};

QByteArray three() { return recordBytes("One") + recordBytes("Two") + recordBytes("Three"); }

void writeJournal(const CatalogueFixture &fixture, const QByteArray &bytes)
{
    QFile file(Journal::pathFor(fixture.path()));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

bool journalLeft(const CatalogueFixture &fixture)
{
    return QFile::exists(Journal::pathFor(fixture.path()));
}

// The state a power cut may leave the file in: the journal's write not begun, done, or (for an
// add) with its length reached and its bytes not.
enum class Reached { Not, Wholly, LengthOnly };

} // namespace

class TestJournal : public QObject
{
    Q_OBJECT

private slots:
    void wholeJournalIsAppliedAgain_data();
    void wholeJournalIsAppliedAgain();
    void tornJournalIsDroppedAndSaidOnce_data();
    void tornJournalIsDroppedAndSaidOnce();
    void catalogueHeldElsewhereIsLeftToItsHolder();
    void readingProgramRepairsOnlyAFreeCatalogue();
    void journalThatCannotBeReplacedStopsTheWrite();
    void holdersOpenClearsWhatADeadImportLeft();
};

void TestJournal::wholeJournalIsAppliedAgain_data()
{
    QTest::addColumn<bool>("adding");
    QTest::addColumn<Reached>("reached");
    QTest::newRow("update, not reached the file") << false << Reached::Not;
    QTest::newRow("update, in the file already") << false << Reached::Wholly;
    QTest::newRow("add, not reached the file") << true << Reached::Not;
    QTest::newRow("add, in the file already") << true << Reached::Wholly;
    QTest::newRow("add, its length reached the file, its bytes not") << true << Reached::LengthOnly;
}

void TestJournal::wholeJournalIsAppliedAgain()
{
    QFETCH(bool, adding);
    QFETCH(Reached, reached);
    CatalogueFixture fixture;
    const QByteArray record = recordBytes(adding ? "Four" : "Two again");
    const qint64 offset = adding ? 3 * 999 : 999;
    QByteArray after = three();
    after.replace(offset, 999, record);
    QByteArray left = three();
    if (reached == Reached::Wholly)
        left = after;
    else if (reached == Reached::LengthOnly)
        left += QByteArray(999, '\0');
    fixture.writeBytes(left);
    writeJournal(fixture, Journal::encode(offset, record, 3 * 999));

    Catalogue catalogue(fixture.path());
    QVERIFY(catalogue.open());
    // Nothing to say: the write it finished had been made, or was about to be, and either way
    // the command was never reported done before its journal was whole.
    QVERIFY(catalogue.takeNote());
    QCOMPARE(fixture.bytes(), after);
    QCOMPARE(catalogue.count(), adding ? 4 : 3);
    QVERIFY(!journalLeft(fixture));
}

void TestJournal::tornJournalIsDroppedAndSaidOnce_data()
{
    QTest::addColumn<QByteArray>("journal");
    const QByteArray whole = Journal::encode(999, recordBytes("Two again"), 3 * 999);
    QTest::newRow("made, nothing written") << QByteArray();
    QTest::newRow("cut in its header") << whole.first(12);
    QTest::newRow("cut at a sector") << whole.first(512);
    QTest::newRow("its last byte missing") << whole.chopped(1);
    QByteArray flipped = whole;
    flipped[600] = char(flipped[600] ^ 0x20);
    QTest::newRow("a byte of the record changed") << flipped;
    QByteArray longer = whole;
    longer[16 + 8] = 2; // the length says more bytes than there are
    QTest::newRow("a length that does not fit") << longer;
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
    const QByteArray journal = Journal::encode(999, recordBytes("Two again"), 3 * 999);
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
    writeJournal(fixture, Journal::encode(999, recordBytes("Two again"), 3 * 999));
    Journal::Found found = Journal::Found::Nothing;
    {
        Catalogue holder(fixture.path());
        QVERIFY(holder.open());
        // The holder applied it at its own open; a new one now is its own business.
        writeJournal(fixture, Journal::encode(0, recordBytes("One again"), 3 * 999));
        QVERIFY(Journal::recoverIfFree(fixture.path(), found));
        QCOMPARE(found, Journal::Found::Nothing);
        QVERIFY(journalLeft(fixture));
    }
    QVERIFY(Journal::recoverIfFree(fixture.path(), found));
    QCOMPARE(found, Journal::Found::Applied);
    QCOMPARE(fixture.bytes(),
             recordBytes("One again") + recordBytes("Two again") + recordBytes("Three"));
    QVERIFY(!journalLeft(fixture));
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
                 QStringLiteral("The journal of an earlier change, .BOOK.DAT.journal, cannot be "
                                "replaced")),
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

QTEST_GUILESS_MAIN(TestJournal)
#include "tst_journal.moc"
