#include "BookRecord.h"
#include "Catalogue.h"
#include "CatalogueFixture.h"
#include "ChangeWatch.h"
#include "FileChange.h"
#include "FuseView.h"
#include "OtherProcess.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/vfs.h>
#include <unistd.h>

using namespace shelfmark;
using shelfmark::test::FuseView;
using shelfmark::test::recordBytes;
using shelfmark::test::runElsewhere;
using Kind = FileChange::Kind;

Q_DECLARE_METATYPE(FileChange::Kind)

// The watch is what lets a step skip reading the catalogue, so it must never miss a change by
// another process, should not take what leaves the file alone for one, and must say what kind
// of change it was: a step goes on after a change in place, and starts again from the first
// record after any other.
class TestChangeWatch : public QObject
{
    Q_OBJECT

private slots:
    void tellsWhatAnotherProcessDid_data();
    void tellsWhatAnotherProcessDid();
    void stampTellsAWriteNoEventReports();
    void eventsTellAWriteTheStampMisses();
    void followsALink();
    void fuseFileSystemIsReadAgain();
};

namespace {

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

const QByteArray twoRecords = recordBytes("First") + recordBytes("Second");

// One byte of the first title changed in place by another process.
const QString byteInPlace =
    QStringLiteral("printf Z | dd of=BOOK.DAT bs=1 seek=3 conv=notrunc 2>/dev/null");

// Two records in a BOOK.DAT at path, open for reading as a window holds it, and a watch on it
// (not yet started).
struct WatchedFile {
    explicit WatchedFile(const QString &path) : watch(path)
    {
        written = writeFile(path, twoRecords) && open.open(path, SystemFile::Access::ReadOnly) == 0;
    }
    FileChange look() { return FileChange::of(watch.look(open), 2); }

    bool written = false;
    SystemFile open;
    ChangeWatch watch;
};

// A shared writable mapping of the file at path: a write through it raises no inotify event,
// but the file's change time moves. Opened before the watch starts, and closed after the look,
// so that neither the open nor the close is what the watch hears.
class SharedMapping
{
public:
    explicit SharedMapping(const QString &path)
        : m_fd(::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC))
    {
        if (m_fd >= 0)
            m_map = ::mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, m_fd, 0);
    }
    ~SharedMapping()
    {
        if (m_map != MAP_FAILED)
            ::munmap(m_map, 4096);
        if (m_fd >= 0)
            ::close(m_fd);
    }
    SharedMapping(const SharedMapping &) = delete;
    SharedMapping &operator=(const SharedMapping &) = delete;

    bool write(qsizetype at, char byte)
    {
        if (m_map == MAP_FAILED)
            return false;
        static_cast<char *>(m_map)[at] = byte;
        return ::msync(m_map, 4096, MS_SYNC) == 0;
    }

private:
    int m_fd;
    void *m_map = MAP_FAILED;
};

} // namespace

void TestChangeWatch::tellsWhatAnotherProcessDid_data()
{
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<Kind>("kind");

    QTest::newRow("nothing") << QStringLiteral("true") << Kind::Unchanged;
    QTest::newRow("read through") << QStringLiteral("cat BOOK.DAT > /dev/null") << Kind::Unchanged;
    QTest::newRow("other files come and go")
        << QStringLiteral("echo x > OTHER && mv OTHER MOVED && rm MOVED && mkdir SUB")
        << Kind::Unchanged;
    QTest::newRow("a byte in place") << byteInPlace << Kind::InPlace;
    // A few bytes are no record: the records keep their places.
    QTest::newRow("a few bytes appended")
        << QStringLiteral("echo more >> BOOK.DAT") << Kind::InPlace;
    QTest::newRow("permissions") << QStringLiteral("chmod 600 BOOK.DAT") << Kind::InPlace;
    QTest::newRow("a record appended")
        << QStringLiteral("head -c %1 BOOK.DAT >> BOOK.DAT").arg(BookRecord::Size) << Kind::Resized;
    QTest::newRow("truncated") << QStringLiteral("truncate -s %1 BOOK.DAT").arg(BookRecord::Size)
                               << Kind::Resized;
    QTest::newRow("renamed over") << QStringLiteral("cp BOOK.DAT NEW.DAT && mv NEW.DAT BOOK.DAT")
                                  << Kind::Replaced;
    QTest::newRow("removed") << QStringLiteral("rm BOOK.DAT") << Kind::Gone;
    QTest::newRow("moved away") << QStringLiteral("mv BOOK.DAT OLD.DAT") << Kind::Gone;
}

void TestChangeWatch::tellsWhatAnotherProcessDid()
{
    QFETCH(QString, commandLine);
    QFETCH(Kind, kind);
    QTemporaryDir dir;
    WatchedFile file(dir.filePath(QStringLiteral("BOOK.DAT")));
    QVERIFY(file.written);
    ChangeWatch &watch = file.watch;
    watch.restart();
    QVERIFY(watch.seesOtherWriters());
    QCOMPARE(file.look().kind, Kind::Unchanged);

    QVERIFY(runElsewhere(dir.path(), commandLine));
    const FileChange change = file.look();
    QCOMPARE(change.kind, kind);
    if (kind == Kind::Resized)
        QCOMPARE_NE(change.records, 2);
    // Every change here is one the kernel reports, so the events alone must have heard it.
    QCOMPARE(watch.heardOfChange(), kind != Kind::Unchanged);
    // It keeps saying so until it starts again from the file as it is now.
    QCOMPARE(file.look().kind, kind);
    watch.restart();
    if (kind == Kind::InPlace)
        QCOMPARE(file.look().kind, Kind::Unchanged);
}

// A write through a shared mapping raises no inotify event; the stamp taken at the start must
// tell it.
void TestChangeWatch::stampTellsAWriteNoEventReports()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("BOOK.DAT"));
    WatchedFile file(path);
    QVERIFY(file.written);
    SharedMapping mapping(path);
    file.watch.restart();
    QCOMPARE(file.look().kind, Kind::Unchanged);

    QVERIFY(mapping.write(3, 'Z'));
    QVERIFY(!file.watch.heardOfChange());
    QCOMPARE(file.look().kind, Kind::InPlace);
}

// On a drive whose times are coarse (FAT keeps two seconds, ext4 with small inodes one), a
// write of the same length within the same tick leaves the stamp as it was: only the events
// tell it. The drive is an ext4 image with one-second times, mounted through a loop device.
void TestChangeWatch::eventsTellAWriteTheStampMisses()
{
    QTemporaryDir dir;
    const QString image = dir.filePath(QStringLiteral("coarse.img"));
    const QString folder = dir.filePath(QStringLiteral("drive"));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("drive")));
    QFile file(image);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(qint64(8) << 20));
    file.close();
    const auto run = [](const QString &program, const QStringList &arguments) {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, arguments);
        const bool ran = process.waitForFinished(60000)
                         && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
        return ran ? QString()
                   : program + QStringLiteral(": ")
                         + QString::fromLocal8Bit(process.readAll()).trimmed();
    };
    QString why = ::geteuid() != 0 ? QStringLiteral("it needs root to mount a drive") : QString();
    if (why.isEmpty())
        why = run(QStringLiteral("mkfs.ext4"),
                  {QStringLiteral("-q"), QStringLiteral("-I"), QStringLiteral("128"), image});
    if (why.isEmpty())
        why = run(QStringLiteral("mount"),
                  {QStringLiteral("-o"), QStringLiteral("loop"), image, folder});
    if (!why.isEmpty()) {
        if (qEnvironmentVariable("CI") == QLatin1String("true"))
            QFAIL(qPrintable(QStringLiteral("no drive with coarse times: ") + why));
        QSKIP(qPrintable(QStringLiteral("SKIPPED: no drive with coarse times here: ") + why));
    }
    const auto unmount = qScopeGuard([&] { run(QStringLiteral("umount"), {folder}); });

    const QString path = QDir(folder).filePath(QStringLiteral("BOOK.DAT"));
    WatchedFile watched(path);
    QVERIFY(watched.written);
    // A write that crossed into the next second moved the stamp: try again until one did not.
    for (int attempt = 0; attempt < 20; ++attempt) {
        watched.watch.restart();
        SystemFile::Stamp before;
        QCOMPARE(SystemFile::stampOf(path, before), 0);
        QVERIFY(runElsewhere(folder, byteInPlace));
        SystemFile::Stamp after;
        QCOMPARE(SystemFile::stampOf(path, after), 0);
        if (after != before)
            continue;
        QCOMPARE(watched.look().kind, Kind::InPlace);
        return;
    }
    QFAIL("every write moved the stamp");
}

// A catalogue reached through a link changes where the link leads.
void TestChangeWatch::followsALink()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("real")));
    const QString target = dir.filePath(QStringLiteral("real/BOOK.DAT"));
    QVERIFY(writeFile(target, twoRecords));
    const QString link = dir.filePath(QStringLiteral("BOOK.DAT"));
    QVERIFY(QFile::link(target, link));
    SystemFile open;
    QCOMPARE(open.open(link, SystemFile::Access::ReadOnly), 0);
    ChangeWatch watch(link);
    watch.restart();
    QCOMPARE(FileChange::of(watch.look(open), 2).kind, Kind::Unchanged);
    QVERIFY(runElsewhere(dir.filePath(QStringLiteral("real")), byteInPlace));
    QVERIFY(watch.heardOfChange());
    QVERIFY(runElsewhere(dir.filePath(QStringLiteral("real")),
                         QStringLiteral("cp BOOK.DAT NEW.DAT && mv NEW.DAT BOOK.DAT")));
    QCOMPARE(FileChange::of(watch.look(open), 2).kind, Kind::Replaced);
}

// The kernel never hears of a write made beside a FUSE file system (or by another client of a
// network one), so no event comes and what an open handle reads may be what was cached before
// it. The watch must know that, and a catalogue there must show, at every look, what the file
// holds.
void TestChangeWatch::fuseFileSystemIsReadAgain()
{
    const FuseView view(recordBytes("First") + recordBytes("Second") + recordBytes("Third"));
    if (!view.error().isEmpty())
        QSKIP(qPrintable(view.error()));
    const QString path = view.catalogue();
    struct statfs system {
    };
    QVERIFY(::statfs(QFile::encodeName(path).constData(), &system) == 0);
    QVERIFY(!ChangeWatch::hearsEveryWriterOn(static_cast<long>(system.f_type)));

    ChangeWatch watch(path);
    watch.restart();
    QVERIFY(!watch.seesOtherWriters());
    QVERIFY(watch.heardOfChange());

    Catalogue catalogue(path);
    QVERIFY(catalogue.open().ok());
    QStringList titles;
    QVERIFY(catalogue.readTitles(titles).ok());
    QCOMPARE(titles, QStringList({"First", "Second", "Third"}));
    // Another program changes the second title in place, beside the FUSE file system.
    QVERIFY(
        runElsewhere(view.folder(), QStringLiteral("printf Fourth | dd of=BOOK.DAT bs=1 seek=%1 "
                                                   "conv=notrunc 2>/dev/null")
                                        .arg(BookRecord::Size + fieldLayout(Field::Title).offset)));
    QCOMPARE(catalogue.look().kind, Kind::InPlace);
    titles.clear();
    QVERIFY(catalogue.readTitles(titles).ok());
    QCOMPARE(titles, QStringList({"First", "Fourth", "Third"}));
    // A record added there is seen through the handle the look opens afresh, once the kernel's
    // cache of the file's attributes (a second, for bindfs) has let the new length through.
    QVERIFY(runElsewhere(view.folder(),
                         QStringLiteral("head -c %1 BOOK.DAT >> BOOK.DAT").arg(BookRecord::Size)));
    FileChange resized;
    QVERIFY(QTest::qWaitFor(
        [&] {
            resized = catalogue.look();
            return resized.kind == Kind::Resized;
        },
        10000));
    QCOMPARE(resized.records, 4);
}

QTEST_APPLESS_MAIN(TestChangeWatch)
#include "tst_change_watch.moc"
