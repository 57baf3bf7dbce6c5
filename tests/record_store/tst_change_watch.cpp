#include "BookRecord.h"
#include "Catalogue.h"
#include "CatalogueFixture.h"
#include "ChangeWatch.h"
#include "FuseView.h"
#include "OtherProcess.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/vfs.h>

using namespace shelfmark;
using shelfmark::test::FuseView;
using shelfmark::test::recordBytes;
using shelfmark::test::runElsewhere;

// The watch is what lets a step skip reading the catalogue, so it must never miss a change by
// another process, and should not take what leaves the file alone for one.
class TestChangeWatch : public QObject
{
    Q_OBJECT

private slots:
    void tellsWhatAnotherProcessDid_data();
    void tellsWhatAnotherProcessDid();
    void followsALink();
    void fuseFileSystemIsReadAgain();
};

namespace {

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

void TestChangeWatch::tellsWhatAnotherProcessDid_data()
{
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<bool>("changed");

    QTest::newRow("nothing") << QStringLiteral("true") << false;
    QTest::newRow("read through") << QStringLiteral("cat BOOK.DAT > /dev/null") << false;
    QTest::newRow("other files come and go")
        << QStringLiteral("echo x > OTHER && mv OTHER MOVED && rm MOVED && mkdir SUB") << false;
    QTest::newRow("a byte in place")
        << QStringLiteral("printf Z | dd of=BOOK.DAT bs=1 seek=3 conv=notrunc 2>/dev/null") << true;
    QTest::newRow("appended to") << QStringLiteral("echo more >> BOOK.DAT") << true;
    QTest::newRow("truncated") << QStringLiteral("truncate -s 2 BOOK.DAT") << true;
    QTest::newRow("renamed over") << QStringLiteral("echo new > NEW.DAT && mv NEW.DAT BOOK.DAT")
                                  << true;
    QTest::newRow("removed") << QStringLiteral("rm BOOK.DAT") << true;
    QTest::newRow("moved away") << QStringLiteral("mv BOOK.DAT OLD.DAT") << true;
    QTest::newRow("permissions") << QStringLiteral("chmod 600 BOOK.DAT") << true;
}

void TestChangeWatch::tellsWhatAnotherProcessDid()
{
    QFETCH(QString, commandLine);
    QFETCH(bool, changed);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("BOOK.DAT"));
    QVERIFY(writeFile(path, "0123456789"));
    ChangeWatch watch(path);
    watch.restart();
    QVERIFY(watch.seesOtherWriters());
    QVERIFY(!watch.mayHaveChanged());

    QVERIFY(runElsewhere(dir.path(), commandLine));
    QCOMPARE(watch.mayHaveChanged(), changed);
    // It keeps saying so until it starts again from the file as it is now.
    QCOMPARE(watch.mayHaveChanged(), changed);
    watch.restart();
    QVERIFY(!watch.mayHaveChanged());
}

// A catalogue reached through a link changes where the link leads.
void TestChangeWatch::followsALink()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("real")));
    const QString target = dir.filePath(QStringLiteral("real/BOOK.DAT"));
    QVERIFY(writeFile(target, "0123456789"));
    const QString link = dir.filePath(QStringLiteral("BOOK.DAT"));
    QVERIFY(QFile::link(target, link));
    ChangeWatch watch(link);
    watch.restart();
    QVERIFY(!watch.mayHaveChanged());
    QVERIFY(runElsewhere(dir.filePath(QStringLiteral("real")),
                         QStringLiteral("echo new > NEW.DAT && mv NEW.DAT BOOK.DAT")));
    QVERIFY(watch.mayHaveChanged());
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
    QVERIFY(!ChangeWatch::seesOtherWriters(static_cast<long>(system.f_type)));

    ChangeWatch watch(path);
    watch.restart();
    QVERIFY(!watch.seesOtherWriters());
    QVERIFY(watch.mayHaveChanged());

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
    bool changed = false;
    QVERIFY(catalogue.followFile(changed).ok());
    QVERIFY(changed);
    titles.clear();
    QVERIFY(catalogue.readTitles(titles).ok());
    QCOMPARE(titles, QStringList({"First", "Fourth", "Third"}));
}

QTEST_APPLESS_MAIN(TestChangeWatch)
#include "tst_change_watch.moc"
