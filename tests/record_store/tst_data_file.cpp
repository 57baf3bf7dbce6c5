/*
 * Checks DataFile, TitleSlots and TitleHashes by comparing what they report with what a catalogue
 * file really holds. A CatalogueFixture puts the bytes on disk, a DataFile reads or changes them,
 * and the fixture's own view of the bytes then shows what reached the file. Failures come from an
 * InjectedFault or a FileSizeLimit, kept in an inner block where a later step must run without it.
 * Records are 999 bytes and numbered from 1, while the 70-byte title slots are placed from 0, so
 * record 2 is slot 1. A search that finds nothing gives count + 1 from findTitle and TitleHashes,
 * -1 from TitleSlots and 0 from findRecord.
 */
#include "CatalogueFixture.h"
#include "DataFile.h"
#include "FileModes.h"
#include "InjectedFault.h"
#include "TitleHashes.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTest>

#include <cerrno>
#include <unistd.h>

using namespace shelfmark;
using namespace shelfmark::test;

// Lets a test table carry a FileOp as a column, which addColumn and QFETCH need for a type Qt does
// not know.
Q_DECLARE_METATYPE(shelfmark::FileOp)

class TestDataFile : public QObject
{
    Q_OBJECT

private slots:
    // QTest runs these in the order they are declared. A slot ending in _data is not a test: it
    // fills the table for the test of the same name, so the two must be renamed together.
    void titleSlotsTellWhatChanged();
    void titleSlotsFindTheFirst_data();
    void titleSlotsFindTheFirst();
    void titleSlotsOfALargeFile();
    void titleHashesFindTheFirst_data();
    void titleHashesFindTheFirst();
    void findRecordGivesTheFirstInFileOrder_data();
    void findRecordGivesTheFirstInFileOrder();
    void missingFileIsCreatedEmpty();
    void countsByFileLength_data();
    void countsByFileLength();
    void readsRecordsByNumber();
    void partialTrailingRecordReadsAsSpaces();
    void appendGrowsByOneRecord();
    void overwriteTouchesOnlyItsRecord();
    void everyByteValueRoundTripsThroughTheFile();
    void titlesAcrossBlocks();
    void findTitleFindsTheFirstOfEqualTitles();
    void writeFailureIsReportedAndChangesNothing_data();
    void writeFailureIsReportedAndChangesNothing();
    void appendCutShortByTheFileSystemLeavesNoHalfRecord();
    void readFailureIsReported();
    void readOnlyFileOpensForReading();
    void readOnlyFileForReal();
    void missingFileInReadOnlyFolder();
    void folderInPlaceOfTheFile();
};

// Opening is what creates the file, and it must be writable at once. The count starts at -1 so
// that the 0 can only have come from CountRecords.
void TestDataFile::missingFileIsCreatedEmpty()
{
    CatalogueFixture fixture;
    DataFile file(fixture.path());
    QVERIFY(file.OpenDataFile());
    QVERIFY(file.isWritable());
    QVERIFY(fixture.exists());
    qint32 count = -1;
    QVERIFY(file.CountRecords(count));
    QCOMPARE(count, 0);
    QCOMPARE(file.name(), QStringLiteral("BOOK.DAT"));
}

// The count is the length divided by 999, rounded to the nearest whole record. A tail of 499 bytes
// is less than half a record and is dropped, giving 3; one of 500 is more than half and counts as
// a record, giving 4.
void TestDataFile::countsByFileLength_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("count");
    QTest::newRow("0") << 0 << 0;
    QTest::newRow("999") << 999 << 1;
    QTest::newRow("999*3+499") << 999 * 3 + 499 << 3;
    QTest::newRow("999*3+500") << 999 * 3 + 500 << 4;
}

void TestDataFile::countsByFileLength()
{
    QFETCH(int, length);
    QFETCH(int, count);
    CatalogueFixture fixture;
    // Only the length matters here, so the filler need not look like records.
    fixture.writeBytes(QByteArray(length, 'x'));
    DataFile file(fixture.path());
    QVERIFY(file.OpenDataFile());
    qint32 counted = -1;
    QVERIFY(file.CountRecords(counted));
    QCOMPARE(counted, count);
}

void TestDataFile::readsRecordsByNumber()
{
    CatalogueFixture fixture;
    DataFile file = fixture.openDataFile(
        {QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")});
    BookRecord record;
    QVERIFY(file.ReadRecord(2, record));
    QCOMPARE(record, makeRecord("Two"));
    QVERIFY(file.ReadRecord(3, record));
    QCOMPARE(record.FieldText(Field::Title), QByteArray("Three"));
}

// A tail of 600 bytes is over half a record, so it counts as record 2. Its missing 399 bytes are
// given as spaces in memory only: the last check holds that reading leaves the file at 1599 bytes.
void TestDataFile::partialTrailingRecordReadsAsSpaces()
{
    CatalogueFixture fixture;
    const QByteArray second = recordBytes("Second");
    fixture.writeBytes(recordBytes("First") + second.left(600));
    DataFile file(fixture.path());
    QVERIFY(file.OpenDataFile());
    qint32 count = 0;
    QVERIFY(file.CountRecords(count));
    QCOMPARE(count, 2);
    BookRecord record;
    QVERIFY(file.ReadRecord(2, record));
    QCOMPARE(record.bytes().toByteArray(), second.left(600) + QByteArray(399, ' '));
    QStringList titles;
    QVERIFY(file.readTitles(2, titles));
    QCOMPARE(titles, QStringList({QStringLiteral("First"), QStringLiteral("Second")}));
    QCOMPARE(fixture.bytes().size(), 999 + 600);
}

void TestDataFile::appendGrowsByOneRecord()
{
    CatalogueFixture fixture;
    DataFile file = fixture.openDataFile(numberedTitles(4));
    // Writing to the number just past the last record is what appends: with four records that is
    // 5, and the file grows to 5 * 999 = 4995 bytes.
    QVERIFY(file.WriteRecord(5, makeRecord("Five")));
    QCOMPARE(fixture.bytes().size(), 4995);
    QCOMPARE(fixture.bytes().mid(4 * 999), recordBytes("Five"));
}

void TestDataFile::overwriteTouchesOnlyItsRecord()
{
    CatalogueFixture fixture;
    DataFile file = fixture.openDataFile(numberedTitles(3));
    const QByteArray before = fixture.bytes();
    QVERIFY(file.WriteRecord(2, makeRecord("Changed")));
    const QByteArray after = fixture.bytes();
    QCOMPARE(after.size(), before.size());
    // The neighbours are compared byte for byte. Record 2 covers bytes 999 to 1997, so a write at
    // a wrong offset or of a wrong length would show in record 1 or from byte 1998 on.
    QCOMPARE(after.left(999), before.left(999));
    QCOMPARE(after.mid(999, 999), recordBytes("Changed"));
    QCOMPARE(after.mid(1998), before.mid(1998));
}

void TestDataFile::everyByteValueRoundTripsThroughTheFile()
{
    QByteArray bytes;
    // 999 bytes run through all 256 values more than three times, NUL and line ends included. A
    // text conversion or a trim anywhere between reading and writing back would alter some of
    // them.
    for (int i = 0; i < 999; ++i)
        bytes.append(static_cast<char>(i % 256));
    CatalogueFixture fixture;
    fixture.writeBytes(bytes);
    DataFile file(fixture.path());
    QVERIFY(file.OpenDataFile());
    BookRecord record;
    QVERIFY(file.ReadRecord(1, record));
    QVERIFY(file.WriteRecord(1, record));
    QCOMPARE(fixture.bytes(), bytes);
}

void TestDataFile::titlesAcrossBlocks()
{
    // More records than one block of the sequential read, and a title with high bytes.
    QStringList titles = numberedTitles(2500);
    titles[1500] = QStringLiteral("Café – “quoted” €");
    CatalogueFixture fixture;
    DataFile file = fixture.openDataFile(titles);
    QStringList read;
    QVERIFY(file.readTitles(2500, read));
    QCOMPARE(read, titles);
    qint32 found = 0;
    QVERIFY(file.findTitle(2500, "Title 2500", found));
    QCOMPARE(found, 2500);
    // A title that no record holds gives one past the last record, 2501 here, and the call still
    // succeeds: not finding a title is no failure.
    QVERIFY(file.findTitle(2500, "Title 99999", found));
    QCOMPARE(found, 2501);
}

// The comparison is exact in letter case, so "same" passes over record 2 and finds record 3, and
// of two equal titles the lower number wins.
void TestDataFile::findTitleFindsTheFirstOfEqualTitles()
{
    CatalogueFixture fixture;
    DataFile file = fixture.openDataFile({QStringLiteral("A"), QStringLiteral("Same"),
                                          QStringLiteral("same"), QStringLiteral("Same")});
    qint32 found = 0;
    QVERIFY(file.findTitle(4, "Same", found));
    QCOMPARE(found, 2);
    QVERIFY(file.findTitle(4, "same", found));
    QCOMPARE(found, 3);
}

// The file has three records, so record 2 is an overwrite and record 4 an append. Each is failed
// once at the write and once at the sync.
void TestDataFile::writeFailureIsReportedAndChangesNothing_data()
{
    QTest::addColumn<FileOp>("op");
    QTest::addColumn<int>("error");
    QTest::addColumn<int>("record");
    QTest::newRow("full disk on overwrite") << FileOp::Write << ENOSPC << 2;
    QTest::newRow("full disk on append") << FileOp::Write << ENOSPC << 4;
    QTest::newRow("I/O error on sync of an append") << FileOp::Sync << EIO << 4;
    QTest::newRow("I/O error on sync of an overwrite") << FileOp::Sync << EIO << 2;
}

void TestDataFile::writeFailureIsReportedAndChangesNothing()
{
    QFETCH(FileOp, op);
    QFETCH(int, error);
    QFETCH(int, record);
    CatalogueFixture fixture;
    DataFile file = fixture.openDataFile(numberedTitles(3));
    const QByteArray before = fixture.bytes();
    IoResult result;
    {
        // The catalogue's own write or sync: one of its journal stops the write before it.
        InjectedFault fault(op, error, QStringLiteral("/BOOK.DAT"));
        result = file.WriteRecord(record, makeRecord("New"));
    }
    // The fault ended with the block, so the fixture reads the file undisturbed. After a failed
    // sync, too, the old bytes must be there: an overwritten record has its former content and an
    // append leaves no extra length.
    QVERIFY(!result.ok());
    QCOMPARE(result.what(), QStringLiteral("Cannot write record %1 to BOOK.DAT").arg(record));
    // A sync that fails leaves the disk's state unknown; the reason says so.
    QVERIFY2(result.reason().startsWith(QString::fromLocal8Bit(strerror(error))),
             qPrintable(result.reason()));
    QVERIFY(result.message().contains(result.reason()));
    QCOMPARE(fixture.bytes(), before);
}

void TestDataFile::appendCutShortByTheFileSystemLeavesNoHalfRecord()
{
    CatalogueFixture fixture;
    DataFile file = fixture.openDataFile(numberedTitles(2));
    const QByteArray before = fixture.bytes();

    // The kernel writes part of the record and then refuses the rest.
    IoResult result;
    {
        // Two records take 1998 bytes, so the limit is 2498: a third record would need 2997, and
        // only its first 500 bytes fit. Those must be cut off again, because a tail of 500 bytes
        // would count as a record.
        FileSizeLimit limit(before.size() + 500);
        QVERIFY(limit.isActive());
        result = file.WriteRecord(3, makeRecord("Third"));
    }

    QVERIFY(!result.ok());
    QCOMPARE(result.reason(), QString::fromLocal8Bit(strerror(EFBIG)));
    QCOMPARE(fixture.bytes(), before);
}

void TestDataFile::readFailureIsReported()
{
    CatalogueFixture fixture;
    DataFile file = fixture.openDataFile(numberedTitles(2));
    // Set only after the file is open and filled, and left in force to the end, so that reading
    // one record, reading the titles and searching for a title each meet the error.
    InjectedFault fault(FileOp::Read, EIO);
    BookRecord record;
    const IoResult read = file.ReadRecord(1, record);
    QVERIFY(!read.ok());
    QCOMPARE(read.what(), QStringLiteral("Cannot read record 1 of BOOK.DAT"));
    QStringList titles;
    QVERIFY(!file.readTitles(2, titles).ok());
    qint32 found = 0;
    QVERIFY(!file.findTitle(2, "Title 1", found).ok());
}

// When opening for changes is refused, OpenDataFile reports the failure but keeps the file open
// for reading. A caller must therefore ask isOpen and isWritable, and not take a failed result to
// mean that there is nothing to read.
void TestDataFile::readOnlyFileOpensForReading()
{
    CatalogueFixture fixture;
    fixture.writeTitles(numberedTitles(2));
    const QByteArray before = fixture.bytes();
    DataFile file(fixture.path());
    IoResult opened;
    {
        InjectedFault fault(FileOp::Create, EACCES);
        opened = file.OpenDataFile();
    }
    QVERIFY(!opened.ok());
    QCOMPARE(opened.what(), QStringLiteral("Cannot open BOOK.DAT for changes"));
    QVERIFY(file.isOpen());
    QVERIFY(!file.isWritable());
    qint32 count = 0;
    QVERIFY(file.CountRecords(count));
    QCOMPARE(count, 2);
    BookRecord record;
    QVERIFY(file.ReadRecord(2, record));
    QCOMPARE(record.FieldText(Field::Title), QByteArray("Title 2"));
    // The injected fault is over by now, yet the write is refused with EACCES, the same error that
    // kept the file from being opened for changes.
    const IoResult write = file.WriteRecord(3, makeRecord("Refused"));
    QVERIFY(!write.ok());
    QCOMPARE(write.reason(), QString::fromLocal8Bit(strerror(EACCES)));
    QCOMPARE(fixture.bytes(), before);
}

// The same fallback with real permission bits in place of an injected error. Those bits do not
// hold root back, so the test means something only for a user they bind.
void TestDataFile::readOnlyFileForReal()
{
    SHELFMARK_NEED_FILE_MODES();
    CatalogueFixture fixture;
    fixture.writeTitles(numberedTitles(1));
    QVERIFY(QFile::setPermissions(fixture.path(), QFile::ReadOwner));
    DataFile file(fixture.path());
    QVERIFY(!file.OpenDataFile().ok());
    QVERIFY(file.isOpen());
    QVERIFY(!file.WriteRecord(1, makeRecord("x")).ok());
    // Gives the owner write permission back, so that the file is not left read-only when the
    // fixture goes.
    QVERIFY(QFile::setPermissions(fixture.path(), QFile::ReadOwner | QFile::WriteOwner));
}

// With no file and no way to create one there is nothing to fall back on, so the DataFile stays
// closed. Counting still succeeds and gives 0, as for an empty catalogue, but a write fails and
// must not create the file, even though the fault is over by then.
void TestDataFile::missingFileInReadOnlyFolder()
{
    CatalogueFixture fixture;
    DataFile file(fixture.path());
    IoResult opened;
    {
        InjectedFault fault(FileOp::Create, EROFS);
        opened = file.OpenDataFile();
    }
    QVERIFY(!opened.ok());
    QVERIFY(!file.isOpen());
    qint32 count = -1;
    QVERIFY(file.CountRecords(count));
    QCOMPARE(count, 0);
    QVERIFY(!file.WriteRecord(1, makeRecord("x")).ok());
    QVERIFY(!fixture.exists());
}

// A folder can be opened for reading on Linux, so the fallback to read-only must not apply here:
// the open has to fail with EISDIR and leave nothing open.
void TestDataFile::folderInPlaceOfTheFile()
{
    CatalogueFixture fixture;
    QVERIFY(QDir().mkpath(fixture.path()));
    DataFile file(fixture.path());
    const IoResult opened = file.OpenDataFile();
    QVERIFY(!opened.ok());
    QVERIFY(!file.isOpen());
    QCOMPARE(opened.reason(), QString::fromLocal8Bit(strerror(EISDIR)));
}

// The slots kept from one read are what the next is compared with, so the same TitleSlots goes
// through every step. Only places held both before and after can be reported as changed; added or
// dropped ones are not.
void TestDataFile::titleSlotsTellWhatChanged()
{
    CatalogueFixture fixture;
    DataFile file = fixture.openDataFile(numberedTitles(3));
    const auto slot = [](const QByteArray &title) { return title.leftJustified(70, ' '); };
    TitleSlots packed;
    QList<qsizetype> changed;
    QVERIFY(file.readTitleSlots(3, packed, &changed));
    QCOMPARE(packed.bytes(), slot("Title 1") + slot("Title 2") + slot("Title 3"));
    // All three are new, none changed.
    QCOMPARE(changed, QList<qsizetype>());

    QVERIFY(file.WriteRecord(2, makeRecord("Other")));
    QVERIFY(file.readTitleSlots(3, packed, &changed));
    QCOMPARE(changed, QList<qsizetype>{1});
    // A search matches the whole title. "Othe" is not taken as a beginning of "Other", and "Other
    // " is not found although the slot itself is padded with spaces.
    QCOMPARE(packed.find("Other"), qsizetype(1));
    QCOMPARE(packed.find("Other "), qsizetype(-1));
    QCOMPARE(packed.find("Othe"), qsizetype(-1));

    // A partial last record: its missing bytes read as spaces; the first three are as they were.
    fixture.writeBytes(fixture.bytes() + QByteArray("Half"));
    QVERIFY(file.readTitleSlots(4, packed, &changed));
    QCOMPARE(packed.slot(3).toByteArray(), slot("Half"));
    QCOMPARE(changed, QList<qsizetype>());

    // Fewer records, one of them changed.
    QVERIFY(file.WriteRecord(1, makeRecord("First")));
    // The count passed in decides how many slots are kept, not the length of the file: four were
    // held, two are asked for, and the last two go without being reported.
    QVERIFY(file.readTitleSlots(2, packed, &changed));
    QCOMPARE(packed.bytes(), slot("First") + slot("Other"));
    QCOMPARE(changed, QList<qsizetype>{0});

    // A failed read keeps what was read before it.
    {
        InjectedFault fault(FileOp::Read, EIO);
        QVERIFY(!file.readTitleSlots(4, packed, &changed).ok());
    }
    // The first read already fails, so nothing was read before it, and the two slots held from the
    // earlier call are gone as well.
    QCOMPARE(packed.bytes(), QByteArray());
}

// The first slot holding a title, found through the hashes: it must agree with a plain walk
// wherever titles repeat, differ only in case or in their last byte, or are empty.
void TestDataFile::titleSlotsFindTheFirst_data()
{
    QTest::addColumn<QByteArrayList>("titles");
    QTest::addColumn<QByteArray>("title");
    QTest::addColumn<qsizetype>("place");

    const QByteArrayList many = [] {
        QByteArrayList titles;
        for (int i = 0; i < 200; ++i)
            titles.append("Book " + QByteArray::number(i));
        // "Book 7" now stands at places 7 and 150, so a search that does not stop at the first
        // would give 150. Place 170 is the only empty title.
        titles[150] = "Book 7";
        titles[170] = "";
        return titles;
    }();
    QTest::newRow("first of two, early") << many << QByteArray("Book 7") << qsizetype(7);
    // Counted in runs of 64, place 199 is in the fourth, which starts at 192 and has only 8 titles
    // in it, so this also covers a last run that is not full.
    QTest::newRow("past a run of 64") << many << QByteArray("Book 199") << qsizetype(199);
    QTest::newRow("empty title") << many << QByteArray("") << qsizetype(170);
    QTest::newRow("none") << many << QByteArray("Book 200") << qsizetype(-1);
    QTest::newRow("case differs") << QByteArrayList{"dune", "Dune"} << QByteArray("Dune")
                                  << qsizetype(1);
    const QByteArray full(70, 'x');
    // The two titles share their first 69 bytes, so a comparison that stopped one byte short would
    // give place 0.
    QTest::newRow("all 70 bytes count")
        << QByteArrayList{full.left(69) + 'y', full} << full << qsizetype(1);
    // The title sought has 71 bytes. Cutting it to the width of a slot would wrongly match the 70
    // bytes stored.
    QTest::newRow("longer than a slot") << QByteArrayList{full} << full + 'x' << qsizetype(-1);
}

void TestDataFile::titleSlotsFindTheFirst()
{
    QFETCH(QByteArrayList, titles);
    QFETCH(QByteArray, title);
    QFETCH(qsizetype, place);
    TitleSlots packed;
    for (const QByteArray &each : titles)
        packed.append(each);
    QCOMPARE(packed.find(title), place);
}

// The hashes of a file find the first record of a title, reading to compare only the records
// whose hash matches, and never the one given as already holding it.
void TestDataFile::titleHashesFindTheFirst_data()
{
    // holder is the record already known to hold the title, or 0 for none; found is the record
    // expected, or 2501, one past the 2500 records; reads is how many slots may be read to confirm
    // a match.
    QTest::addColumn<QByteArray>("title");
    QTest::addColumn<qint32>("holder");
    QTest::addColumn<qint32>("found");
    QTest::addColumn<int>("reads");
    QTest::newRow("a title") << QByteArray("Three") << 0 << 3 << 1;
    // The first matching hash belongs to the holder itself, so its slot need not be read to
    // compare.
    QTest::newRow("its own record needs no read") << QByteArray("Three") << 3 << 3 << 0;
    // A holder does not cut the search short: record 4 is known to hold the title, but record 2
    // comes first and takes one read to confirm.
    QTest::newRow("the first of two") << QByteArray("Same") << 4 << 2 << 1;
    QTest::newRow("letter case counts") << QByteArray("same") << 0 << 2501 << 0;
    QTest::newRow("none") << QByteArray("Nothing like it") << 0 << 2501 << 0;
    QTest::newRow("a trailing blank is held by none") << QByteArray("Three ") << 0 << 2501 << 0;
    QTest::newRow("in the last part") << QByteArray("Title 2500") << 0 << 2500 << 1;
}

void TestDataFile::titleHashesFindTheFirst()
{
    QFETCH(QByteArray, title);
    QFETCH(qint32, holder);
    QFETCH(qint32, found);
    QFETCH(int, reads);
    CatalogueFixture fixture;
    QStringList titles = numberedTitles(2500);
    titles[0] = QStringLiteral("One");
    titles[1] = QStringLiteral("Same");
    titles[2] = QStringLiteral("Three");
    titles[3] = QStringLiteral("Same");
    DataFile file = fixture.openDataFile(titles);
    TitleHashes hashes;
    QVERIFY(hashes.read(file, 2500));
    QCOMPARE(hashes.count(), 2500);
    int read = 0;
    // The lookup reaches the file only through this function, so counting its calls shows how many
    // records the hashes failed to rule out.
    const auto readSlot = [&](qint32 number, QByteArray &slot) {
        ++read;
        return file.readTitleSlot(number, slot);
    };
    qint32 at = 0;
    QVERIFY(hashes.find(title, holder, readSlot, at));
    QCOMPARE(at, found);
    QCOMPARE(read, reads);

    // A read that fails is the lookup's failure.
    InjectedFault fault(FileOp::Read, EIO);
    const IoResult failed = hashes.find(title, holder, readSlot, at);
    // The fault can only touch a lookup that reads. Rows expecting no read must still succeed,
    // which shows that the hashes alone answered them.
    QCOMPARE(failed.ok(), reads == 0);
}

// Large enough to be read in parts side by side: the parts must join up in record order.
void TestDataFile::titleSlotsOfALargeFile()
{
    CatalogueFixture fixture;
    constexpr int count = 140000;
    DataFile file = fixture.openDataFile(numberedTitles(count));
    TitleSlots packed;
    QList<qsizetype> changed;
    QVERIFY(file.readTitleSlots(count, packed, &changed));
    QCOMPARE(packed.count(), qsizetype(count));
    // The numbers include both ends and the two records on either side of the middle, 70000 and
    // 70001, where parts joined in the wrong order or off by one would show.
    for (const int number : {1, 65536, 70000, 70001, 139999, count})
        QCOMPARE(trimTrailingSpaces(packed.slot(number - 1)).toByteArray(),
                 "Title " + QByteArray::number(number));
    QCOMPARE(packed.find("Title 140000"), qsizetype(count - 1));

    // Changes far apart, in different parts, come back in order.
    for (const int number : {3, 80000, 139000})
        QVERIFY(file.WriteRecord(number, makeRecord("Changed " + QByteArray::number(number))));
    // packed still holds the slots of the first read, so the three records written since are the
    // only differences. Record 3 comes back as place 2.
    QVERIFY(file.readTitleSlots(count, packed, &changed));
    QCOMPARE(changed, (QList<qsizetype>{2, 79999, 138999}));
    QCOMPARE(packed.find("Changed 80000"), qsizetype(79999));

    {
        InjectedFault fault(FileOp::Read, EIO);
        const IoResult failed = file.readTitleSlots(count, packed, &changed);
        QCOMPARE(failed.reason(), QString::fromLocal8Bit(strerror(EIO)));
    }
    // All 140000 slots of the earlier read are dropped after the failure, so old titles cannot
    // pass for the result of this read.
    QCOMPARE(packed.count(), qsizetype(0));
}

void TestDataFile::findRecordGivesTheFirstInFileOrder_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<QList<int>>("matching");
    QTest::addColumn<int>("found");
    // Four parts of 17500 records: a later part finds its record before an earlier one does.
    QTest::newRow("earliest of three parts") << 1 << QList<int>{69000, 20000, 52000} << 20000;
    // 17500 is the last record of the first part and 70000 the last of the fourth, so the walk has
    // to finish the first part before it may settle on a later match.
    QTest::newRow("first part wins over the last") << 1 << QList<int>{70000, 17500} << 17500;
    // Record 20000 matches but lies just before the start at 20001, so it must not be given.
    QTest::newRow("walk starts past a match") << 20001 << QList<int>{20000, 52000} << 52000;
    QTest::newRow("the last record") << 1 << QList<int>{70000} << 70000;
    QTest::newRow("none") << 1 << QList<int>{} << 0;
}

void TestDataFile::findRecordGivesTheFirstInFileOrder()
{
    QFETCH(int, first);
    QFETCH(QList<int>, matching);
    QFETCH(int, found);
    CatalogueFixture fixture;
    constexpr int count = 70000;
    DataFile file = fixture.openDataFile(numberedTitles(count));
    QSet<QByteArray> wanted;
    for (const int number : matching)
        wanted.insert("Title " + QByteArray::number(number));
    // The title is the first TitleSlots::Width bytes of what the walk hands over, padded with
    // spaces that must go before the lookup. The set is filled before the walk and only read
    // during it, which matters because parts can be visited side by side.
    const auto visit = [&wanted](int, qint32, QByteArrayView bytes) {
        return wanted.contains(trimTrailingSpaces(bytes.first(TitleSlots::Width)).toByteArray());
    };
    // Neither a record number nor the 0 that means none, so the last row proves that findRecord
    // sets it.
    qint32 got = -1;
    QVERIFY(file.findRecord(first, count, visit, got));
    QCOMPARE(got, found);

    InjectedFault fault(FileOp::Read, EIO);
    const IoResult failed = file.findRecord(first, count, visit, got);
    QCOMPARE(failed.reason(), QString::fromLocal8Bit(strerror(EIO)));
    // The number found by the walk before must not survive the failure: got goes back to 0.
    QCOMPARE(got, 0);
}

// Runs the tests without an application object. The moc file is included below because the class
// with Q_OBJECT is declared in this source file and not in a header.
QTEST_APPLESS_MAIN(TestDataFile)
#include "tst_data_file.moc"
