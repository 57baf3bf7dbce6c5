// Damaged and unusual catalogue files: the window starts, shows what it can, says what is
// wrong where it must, and never writes to the file unasked.
#include "WindowHarness.h"

#include "FileModes.h"
#include "InjectedFault.h"

#include "Windows1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

using namespace shelfmark;
using namespace shelfmark::test;

namespace {

QByteArray withTitle(QByteArray title) { return recordBytes("x").replace(0, title.size(), title); }

// What a file looks like on disk, so a test can tell it was not written: size, blocks in use,
// modification time, and the bytes themselves for files small enough to keep.
struct DiskState {
    qint64 size = -1;
    qint64 blocks = -1;
    qint64 modified = -1;
    QByteArray bytes;
    bool operator==(const DiskState &) const = default;
};

DiskState diskState(const QString &path, bool withBytes = true)
{
    DiskState state;
    struct stat info {
    };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return state;
    state.size = info.st_size;
    state.blocks = info.st_blocks;
    state.modified = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    QFile file(path);
    if (withBytes && S_ISREG(info.st_mode) && file.open(QIODevice::ReadOnly))
        state.bytes = file.readAll();
    return state;
}

// The titles as the index list shows them (decoded), or as the title box does (lone CR and
// LF as line breaks).
QStringList titlesIn(const QByteArray &file, bool asInBox = false)
{
    QStringList titles;
    const qint32 count = DataFile::recordsForLength(file.size());
    for (qint32 i = 0; i < count; ++i) {
        BookRecord record;
        const QByteArray bytes = file.mid(qsizetype(i) * BookRecord::Size, BookRecord::Size);
        std::memcpy(record.data(), bytes.constData(), static_cast<size_t>(bytes.size()));
        const QByteArray title = record.FieldText(Field::Title);
        titles.append(asInBox ? boxTextFromField(title) : decodeWindows1252(title));
    }
    return titles;
}

} // namespace

class TestHostileFiles : public QObject
{
    Q_OBJECT

private slots:
    void journalThatDoesNotFitIsSaidAndNotApplied_data();
    void journalThatDoesNotFitIsSaidAndNotApplied();
    void oddContents_data();
    void oddContents();
    void notAFile_data();
    void notAFile();
    void symbolicLink();
    void hugeSparseFile();
};

// A crash left the journal of a change to record 5 of 6 (or 2); the user then copied a backup
// over BOOK.DAT. Or something that is no journal lies at its name. The window opens on the
// file as it is, and says once, in its own words, what it did not apply: never the advice of a
// drive without locks, since the lock is held.
void TestHostileFiles::journalThatDoesNotFitIsSaidAndNotApplied_data()
{
    QTest::addColumn<QString>("found");
    QTest::addColumn<QStringList>("catalogue");
    QTest::addColumn<QString>("said");
    const QString unfitting = QStringLiteral(
        "A record of an unfinished change to BOOK.DAT was found that does not fit this "
        "catalogue:\nThe catalogue has changed since it was written, so it was not applied and "
        "is removed; BOOK.DAT is as it was.");
    QTest::newRow("a shorter backup copied over it")
        << "record 5" << QStringList{"Alpha", "Beta", "Gamma"} << unfitting;
    QTest::newRow("a backup of the same length copied over it")
        << "record 2" << QStringList{"A", "B", "C", "D", "E", "F"} << unfitting;
    QTest::newRow("a dangling link at the journal's name")
        << "link" << QStringList{"One", "Two", "Three", "Four", "Five", "Six"}
        << QStringLiteral(".BOOK.DAT.journal beside BOOK.DAT is not a journal ShelfMark wrote:\n"
                          "It is a symbolic link that leads nowhere. ShelfMark leaves it alone, "
                          "and stores no change in BOOK.DAT while it is there.");
}

void TestHostileFiles::journalThatDoesNotFitIsSaidAndNotApplied()
{
    QFETCH(QString, found);
    QFETCH(QStringList, catalogue);
    QFETCH(QString, said);
    WindowHarness h;
    const QStringList six = {"One", "Two", "Three", "Four", "Five", "Six"};
    h.fixture.writeTitles(six);
    if (found == u"link") {
        QVERIFY(
            QFile::link(QDir(h.fixture.folder()).filePath(QStringLiteral("gone")),
                        QDir(h.fixture.folder()).filePath(QStringLiteral(".BOOK.DAT.journal"))));
    } else {
        writeJournal(h.fixture, journalFor(h.fixture, found == u"record 5" ? 4 * 999 : 999,
                                           recordBytes("Changed"), titlesBytes(six)));
    }
    h.fixture.writeTitles(catalogue);
    h.platform.answerNext(MessageAnswer::Ok);
    h.start();
    QCOMPARE(h.platform.messages().size(), 1);
    QVERIFY2(h.platform.messages().first().endsWith(said),
             qPrintable(h.platform.messages().first()));
    QCOMPARE(h.indicator(), QStringLiteral("Record  1 of  %1").arg(catalogue.size()));
    QCOMPARE(h.list()->entries(), catalogue);
    QCOMPARE(h.fixture.bytes(), titlesBytes(catalogue));
}

void TestHostileFiles::oddContents_data()
{
    QTest::addColumn<QByteArray>("file");
    const QByteArray two = recordBytes("One") + recordBytes("Two");
    QTest::newRow("0 bytes") << QByteArray();
    QTest::newRow("a fragment that counts as a record") << two + recordBytes("Three").left(500);
    QTest::newRow("a fragment too short to count") << two + recordBytes("Three").left(499);
    QTest::newRow("less than half a record") << QByteArray("short");
    QTest::newRow("NUL bytes only") << QByteArray(3 * 999 + 700, '\0');
    QTest::newRow("NULs in a title") << withTitle(QByteArray("Du\0ne", 5)) + two;
    QTest::newRow("lone CR and LF") << withTitle("a\rb\nc\r\nd") + two;
    QTest::newRow("bytes 0x80 to 0x9F") << withTitle("\x80\x81\x8d\x8f\x90\x9d\x9f\x85\x99") + two;
    QTest::newRow("every byte value") << [] {
        QByteArray bytes;
        for (int i = 0; i < 256 * 8; ++i)
            bytes.append(static_cast<char>(i % 256));
        return bytes;
    }();
}

void TestHostileFiles::oddContents()
{
    QFETCH(QByteArray, file);
    WindowHarness h;
    h.fixture.writeBytes(file);
    const DiskState before = diskState(h.fixture.path());
    h.start();

    // Nothing here is a failure: the file is shown as it is, without a word.
    QCOMPARE(h.platform.messages(), QStringList());
    const QStringList titles = titlesIn(file);
    const QStringList shown = titlesIn(file, true);
    QCOMPARE(h.window->recordCount(), titles.size());
    QCOMPARE(h.list()->entries(), titles);
    QCOMPARE(h.title(), shown.isEmpty() ? QString() : shown.first());

    // The last record reads as well, a partial one included.
    if (!titles.isEmpty()) {
        h.action(QStringLiteral("mnuRecordLast"))->trigger();
        QCOMPARE(h.title(), shown.last());
        QCOMPARE(h.platform.messages(), QStringList());
    }
    h.window.reset();
    QCOMPARE(diskState(h.fixture.path()), before);
}

void TestHostileFiles::notAFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a directory") << "directory" << QString::fromLocal8Bit(std::strerror(EISDIR));
    // Opening it must not wait for a writer.
    QTest::newRow("a FIFO") << "fifo" << IoResult::reasonFor(IoResult::NotRegularFile);
    // Holes: one record more than the program holds, taking no room on the disk.
    QTest::newRow("one record over the limit")
        << "huge"
        << QStringLiteral("BOOK.DAT is too large for ShelfMark:\nIt is %1 bytes long, %2 "
                          "records; ShelfMark holds at most %3 records.")
               .arg(qint64(Catalogue::MaxRecords + 1) * 999)
               .arg(Catalogue::MaxRecords + 1)
               .arg(Catalogue::MaxRecords);
    QTest::newRow("unreadable (refused by the system)")
        << "refused" << QString::fromLocal8Bit(std::strerror(EACCES));
    QTest::newRow("unreadable (mode 000)")
        << "mode" << QString::fromLocal8Bit(std::strerror(EACCES));
}

void TestHostileFiles::notAFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    WindowHarness h;
    h.platform.setAnswerOkByDefault(true);
    std::optional<InjectedFault> refused;
    if (kind == u"directory") {
        QVERIFY(QDir().mkpath(h.fixture.path()));
    } else if (kind == u"fifo") {
        QCOMPARE(::mkfifo(QFile::encodeName(h.fixture.path()).constData(), 0600), 0);
    } else if (kind == u"huge") {
        QFile file(h.fixture.path());
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(qint64(Catalogue::MaxRecords + 1) * 999));
    } else {
        h.fixture.writeTitles({"One", "Two"});
        if (kind == u"mode") {
            SHELFMARK_NEED_FILE_MODES();
            QVERIFY(QFile::setPermissions(h.fixture.path(), QFileDevice::Permissions()));
        } else {
            refused.emplace(QList<Fault>{{FileOp::Open, EACCES, 0, QString()},
                                         {FileOp::Create, EACCES, 0, QString()}});
        }
    }
    const DiskState before = diskState(h.fixture.path(), false);
    h.start();
    refused.reset();

    // One message, with the system's reason; the window is empty and every record command off.
    const QStringList messages = h.platform.messages();
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.first().contains(reason), qPrintable(messages.first()));
    QCOMPARE(h.window->recordCount(), 0);
    QCOMPARE(h.list()->entries(), QStringList());
    QVERIFY(!h.action(QStringLiteral("mnuRecordDelete"))->isEnabled());
    QVERIFY(!h.action(QStringLiteral("mnuFileBackup"))->isEnabled());

    // An add is refused with the same reason and nothing is written.
    h.platform.onNextDialog([](QDialog &dialog) {
        QTest::keyClicks(dialog.findChild<QWidget *>(QStringLiteral("txtTitle")),
                         QStringLiteral("New"));
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("Command1")),
                          Qt::LeftButton);
    });
    h.action(QStringLiteral("mnuRecordAdd"))->trigger();
    QCOMPARE(h.window->recordCount(), 0);
    h.window.reset();
    QCOMPARE(diskState(h.fixture.path(), false), before);
    if (kind == u"directory")
        QCOMPARE(QDir(h.fixture.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                 QStringList());
}

void TestHostileFiles::symbolicLink()
{
    WindowHarness h;
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath(QStringLiteral("real.dat"));
    const QByteArray bytes = recordBytes("Linked") + recordBytes("Two");
    {
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QVERIFY(QFile::link(target, h.fixture.path()));
    const DiskState before = diskState(target);
    h.start();
    QCOMPARE(h.platform.messages(), QStringList());
    QCOMPARE(h.list()->entries(), (QStringList{"Linked", "Two"}));
    QCOMPARE(h.title(), QStringLiteral("Linked"));
    h.window.reset();
    QVERIFY(QFileInfo(h.fixture.path()).isSymLink());
    QCOMPARE(diskState(target), before);
}

void TestHostileFiles::hugeSparseFile()
{
    // 1 GB of holes: a million records of NUL bytes that take no room on the disk.
    WindowHarness h;
    constexpr qint64 size = qint64(1) << 30;
    {
        QFile file(h.fixture.path());
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(size));
    }
    const DiskState before = diskState(h.fixture.path(), false);
    h.start();
    QCOMPARE(h.platform.messages(), QStringList());
    const qint32 count = DataFile::recordsForLength(size);
    QCOMPARE(h.window->recordCount(), count);
    QCOMPARE(h.list()->entries().size(), count);
    QCOMPARE(h.title(), QString(fieldWidth(Field::Title), QChar(0)));
    // The last record is partial and reads with spaces for its missing bytes. (All titles are
    // equal, so the list's lookup by title then shows record 1 again.)
    h.action(QStringLiteral("mnuRecordLast"))->trigger();
    QCOMPARE(h.platform.messages(), QStringList());
    QCOMPARE(h.list()->selection(), count - 1);
    h.window.reset();
    QCOMPARE(diskState(h.fixture.path(), false), before);
}

QTEST_MAIN(TestHostileFiles)
#include "tst_hostile_files.moc"
