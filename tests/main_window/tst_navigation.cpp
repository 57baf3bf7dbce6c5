#include "WindowHarness.h"

#include "FuseView.h"
#include "InjectedFault.h"
#include "OtherProcess.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <atomic>
#include <cerrno>
#include <functional>
#include <optional>

using namespace shelfmark;
using namespace shelfmark::test;

namespace {

// Counts the reads of the catalogue made on the window's own thread, while it lives: the title
// hashes are read on threads of their own once the window is idle.
class WindowThreadReads
{
public:
    WindowThreadReads()
    {
        setFaultHook([this](FileOp op, const QString &) {
            if (op == FileOp::Read && QThread::currentThread() == qApp->thread())
                ++m_reads;
            return 0;
        });
    }
    ~WindowThreadReads() { setFaultHook({}); }
    WindowThreadReads(const WindowThreadReads &) = delete;
    WindowThreadReads &operator=(const WindowThreadReads &) = delete;
    int reads() const { return m_reads; }

private:
    std::atomic<int> m_reads = 0;
};

QString titleOf(int number) { return QStringLiteral("Title %1").arg(number); }

// How many rows of the index list can be on screen at once, a part-shown one at each end
// included.
int rowsOnScreen(IndexList *list)
{
    return list->viewport()->height() / list->sizeHintForRow(0) + 2;
}

const QString kFirst = QStringLiteral("This is the first record !");
const QString kLast = QStringLiteral("This is the last record!");

QStringList titles(std::initializer_list<const char *> list)
{
    QStringList result;
    for (const char *t : list)
        result.append(QString::fromUtf8(t));
    return result;
}

} // namespace

class TestNavigation : public QObject
{
    Q_OBJECT

private slots:
    void steps_data();
    void steps();
    void toolbarBoundaryHidesCaption_data();
    void toolbarBoundaryHidesCaption();
    void browsingChangesNoByte();
    void keyboardInTheListPicks();
    void pickFromSortedList_data();
    void pickFromSortedList();
    void pickFromSortedListReportsAFailedRead();
    void listFollowsTheFileAtEveryStep();
    void listFollowsAnotherProcess_data();
    void listFollowsAnotherProcess();
    void stepReadsOnlyWhatItShows();
    void aStepOnAFuseFileSystemReadsTheFileOnce();
    void listFollowsTheFileAtJumpsAndPicks();
    void clickAfterAReplacementShowsTheFirstRecord();
    void startAndStepReadOnlyTheRowsShown();
    void changeInPlaceShowsWithoutAFullRead();
    void partialLastRecordIsARow_data();
    void partialLastRecordIsARow();
    void rowThatCannotBeReadIsToldOnce();
    void lastAtOnceAfterTheStartComesIntoView();
};

// Each step is "first", "previous", "next", "last" (menu), the same with "tb:" (toolbar
// button clicked with the mouse), or "click:N" (the user clicks entry N of the index list).
void TestNavigation::steps_data()
{
    QTest::addColumn<QStringList>("catalogue");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("record");
    QTest::addColumn<int>("selection");
    QTest::addColumn<QStringList>("events");

    const QStringList five = titles({"One", "Two", "Three", "Four", "Five"});
    const QStringList none;

    QTest::newRow("one record: first") << titles({"Only"}) << QStringList{"first"} << 1 << 0
                                       << QStringList{"beep", notice(kFirst)};
    QTest::newRow("one record: previous") << titles({"Only"}) << QStringList{"previous"} << 1 << 0
                                          << QStringList{"beep", notice(kFirst)};
    QTest::newRow("one record: next")
        << titles({"Only"}) << QStringList{"next"} << 1 << 0 << QStringList{"beep", notice(kLast)};
    QTest::newRow("one record: last")
        << titles({"Only"}) << QStringList{"last"} << 1 << 0 << QStringList{"beep", notice(kLast)};

    QTest::newRow("3 of 5: next") << five << QStringList{"click:2", "next"} << 4 << 3 << none;
    QTest::newRow("3 of 5: next, previous")
        << five << QStringList{"click:2", "next", "previous"} << 3 << 2 << none;
    QTest::newRow("3 of 5: last") << five << QStringList{"click:2", "last"} << 5 << 4 << none;
    QTest::newRow("3 of 5: first") << five << QStringList{"click:2", "first"} << 1 << 0 << none;
    QTest::newRow("5 of 5: next") << five << QStringList{"last", "next"} << 5 << 4
                                  << QStringList{"beep", notice(kLast)};
    QTest::newRow("1 of 5: previous")
        << five << QStringList{"previous"} << 1 << 0 << QStringList{"beep", notice(kFirst)};
    QTest::newRow("click third entry") << five << QStringList{"click:2"} << 3 << 2 << none;
    QTest::newRow("toolbar: next, next, previous")
        << five << QStringList{"tb:next", "tb:next", "tb:previous"} << 2 << 1 << none;
    QTest::newRow("toolbar: last, first")
        << five << QStringList{"tb:last", "tb:first"} << 1 << 0 << none;
    QTest::newRow("toolbar: last at the end") << five << QStringList{"tb:last", "tb:last"} << 5 << 4
                                              << QStringList{"beep", notice(kLast)};

    // Records 2 and 4 share a title: every lookup by title lands on record 2.
    const QStringList twins = titles({"One", "Twin", "Three", "Twin", "Five"});
    QTest::newRow("twins: click record 4") << twins << QStringList{"click:3"} << 2 << 3 << none;
    QTest::newRow("twins: next from 3")
        << twins << QStringList{"click:2", "next"} << 2 << 3 << none;
    QTest::newRow("twins: next twice from 3")
        << twins << QStringList{"click:2", "next", "next"} << 5 << 4 << none;
    QTest::newRow("twins: last, previous")
        << twins << QStringList{"last", "previous"} << 2 << 3 << none;
    QTest::newRow("letter case differs")
        << titles({"dune", "Dune"}) << QStringList{"click:1"} << 2 << 1 << none;
}

void TestNavigation::steps()
{
    QFETCH(QStringList, catalogue);
    QFETCH(QStringList, steps);
    QFETCH(int, record);
    QFETCH(int, selection);
    QFETCH(QStringList, events);

    WindowHarness h;
    h.fixture.writeTitles(catalogue);
    h.start();
    QVERIFY(h.platform.takeEvents().isEmpty());
    h.platform.setAnswerOkByDefault(true);

    for (const QString &step : steps) {
        if (step.startsWith(QLatin1String("click:"))) {
            const int row = step.mid(6).toInt();
            const QRect rect = h.list()->visualRect(h.list()->model()->index(row, 0));
            QTest::mouseClick(h.list()->viewport(), Qt::LeftButton, {}, rect.center());
        } else if (step.startsWith(QLatin1String("tb:"))) {
            QString name = step.mid(3);
            name[0] = name[0].toUpper();
            QTest::mouseClick(h.label(QStringLiteral("img") + name), Qt::LeftButton);
        } else {
            QString name = step;
            name[0] = name[0].toUpper();
            h.action(QStringLiteral("mnuRecord") + name)->trigger();
        }
    }

    QCOMPARE(h.window->currentRecord(), record);
    QCOMPARE(h.list()->selection(), selection);
    QCOMPARE(h.title(), catalogue.at(record - 1));
    QCOMPARE(h.indicator(), QStringLiteral("Record  %1 of  %2").arg(record).arg(catalogue.size()));
    QCOMPARE(h.list()->entries(), catalogue);
    QCOMPARE(h.platform.events(), events);
}

void TestNavigation::toolbarBoundaryHidesCaption_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("atEnd");
    QTest::newRow("first") << "First" << false;
    QTest::newRow("previous") << "Previous" << false;
    QTest::newRow("next") << "Next" << true;
    QTest::newRow("last") << "Last" << true;
}

void TestNavigation::toolbarBoundaryHidesCaption()
{
    QFETCH(QString, button);
    QFETCH(bool, atEnd);
    WindowHarness h;
    h.fixture.writeTitles(titles({"Only"}));
    h.start();
    h.platform.setAnswerOkByDefault(true);
    EventLabel *caption = h.label(QStringLiteral("lbl") + button);
    caption->show();
    QTest::mouseClick(h.label(QStringLiteral("img") + button), Qt::LeftButton);
    QVERIFY(caption->isHidden());
    QCOMPARE(h.platform.messages(), QStringList{notice(atEnd ? kLast : kFirst)});
    // The toolbar gives the focus to the index list before it runs the command.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(h.list()));
}

void TestNavigation::browsingChangesNoByte()
{
    WindowHarness h;
    // A record with bytes no box could have produced: a lone CR, a zero, undefined code points.
    QByteArray odd = recordBytes("Odd");
    odd[300] = '\r';
    odd[301] = '\0';
    odd[302] = '\x81';
    odd[990] = '\n';
    h.fixture.writeBytes(recordBytes("First") + odd + recordBytes("Last"));
    const QByteArray before = h.fixture.bytes();
    h.start();
    h.platform.setAnswerOkByDefault(true);
    for (const char *step : {"mnuRecordNext", "mnuRecordNext", "mnuRecordPrevious", "mnuRecordLast",
                             "mnuRecordFirst", "mnuRecordNext", "mnuRecordNext", "mnuRecordNext"})
        h.action(QString::fromLatin1(step))->trigger();
    QCOMPARE(h.fixture.bytes(), before);
}

void TestNavigation::keyboardInTheListPicks()
{
    WindowHarness h;
    h.fixture.writeTitles(titles({"One", "Two", "Three"}));
    h.start();
    h.list()->setFocus();
    QTest::keyClick(h.list(), Qt::Key_Down);
    QCOMPARE(h.window->currentRecord(), 2);
    QCOMPARE(h.title(), QStringLiteral("Two"));
    QTest::keyClick(h.list(), Qt::Key_End);
    QCOMPARE(h.window->currentRecord(), 3);
}

void TestNavigation::pickFromSortedList_data()
{
    QTest::addColumn<std::optional<QString>>("chosen");
    QTest::addColumn<int>("record");
    QTest::addColumn<int>("selection");
    QTest::addColumn<QStringList>("events");
    const QStringList none;
    QTest::newRow("a title") << std::optional<QString>(QStringLiteral("Three")) << 3 << 2
                             << QStringList{"beep"};
    // Equal titles: the first in file order; the list then shows its entry.
    QTest::newRow("a repeated title")
        << std::optional<QString>(QStringLiteral("Same")) << 2 << 1 << QStringList{"beep"};
    QTest::newRow("letter case counts")
        << std::optional<QString>(QStringLiteral("three")) << 4 << 3 << none;
    QTest::newRow("no such title")
        << std::optional<QString>(QStringLiteral("Nine")) << 4 << 3 << none;
    QTest::newRow("nothing chosen") << std::optional<QString>() << 4 << 3 << none;
}

void TestNavigation::pickFromSortedList()
{
    QFETCH(std::optional<QString>, chosen);
    QFETCH(int, record);
    QFETCH(int, selection);
    QFETCH(QStringList, events);
    WindowHarness h;
    h.fixture.writeTitles(titles({"One", "Same", "Three", "Four", "Same"}));
    h.start();
    h.list()->pickRow(3);
    h.window->PickFromSortedList(chosen);
    QCOMPARE(h.window->currentRecord(), record);
    QCOMPARE(h.window->catalogue().current(), record);
    QCOMPARE(h.list()->selection(), selection);
    QCOMPARE(h.title(), titles({"One", "Same", "Three", "Four", "Same"}).at(record - 1));
    QCOMPARE(h.platform.events(), events);
}

void TestNavigation::pickFromSortedListReportsAFailedRead()
{
    WindowHarness h;
    h.fixture.writeTitles(titles({"One", "Two", "Three"}));
    h.start();
    h.platform.setAnswerOkByDefault(true);
    {
        InjectedFault fault(FileOp::Read, EIO);
        h.window->PickFromSortedList(QStringLiteral("Three"));
    }
    // Told once; the display stays on the record it showed, whole.
    QCOMPARE(h.platform.messages().size(), 1);
    QVERIFY(h.platform.messages().first().contains(QString::fromLocal8Bit(strerror(EIO))));
    QCOMPARE(h.window->currentRecord(), 1);
    QCOMPARE(h.title(), QStringLiteral("One"));
    QCOMPARE(h.box(QStringLiteral("txtAuthor"))->text(), QStringLiteral("Author of One"));
}

void TestNavigation::listFollowsTheFileAtEveryStep()
{
    WindowHarness h;
    h.fixture.writeTitles(titles({"One", "Two", "Three", "Four"}));
    h.start();
    QAbstractItemModel *model = h.list()->model();
    QSignalSpy reset(model, &QAbstractItemModel::modelReset);
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
    // Nothing changed in the file: the entries are left as they are.
    h.action(QStringLiteral("mnuRecordNext"))->trigger();
    QCOMPARE(reset.count() + changed.count(), 0);

    // Another program changes a title behind the window's back.
    QFile other(h.fixture.path());
    QVERIFY(other.open(QIODevice::ReadWrite));
    QVERIFY(other.seek(2 * 999));
    other.write("Changed");
    other.close();
    h.action(QStringLiteral("mnuRecordNext"))->trigger();
    QCOMPARE(h.list()->entries(), titles({"One", "Two", "Changed", "Four"}));
    QCOMPARE(h.title(), QStringLiteral("Changed"));
    QCOMPARE(changed.count(), 1);

    h.action(QStringLiteral("mnuRecordPrevious"))->trigger();
    QCOMPARE(h.list()->entries(), titles({"One", "Two", "Changed", "Four"}));
    QCOMPARE(h.window->currentRecord(), 2);
}

// Another process writes between two steps, in each of the ways a program changes a file; the
// step after it shows what the file now holds, in the list, the record and the count, and
// the step after that (nothing changed) keeps it.
void TestNavigation::listFollowsAnotherProcess_data()
{
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<QStringList>("after");
    // A file replaced or made longer or shorter is said once and shown from its first record;
    // a change in place shows at the step itself.
    QTest::addColumn<bool>("told");
    QTest::addColumn<int>("record");

    // Record 3's title, in place: the same length of file, so only the bytes tell.
    QTest::newRow("in place, same length")
        << QStringLiteral("printf Changed | dd of=BOOK.DAT bs=1 seek=1998 conv=notrunc 2>/dev/null")
        << titles({"One", "Two", "Changed", "Four", "Five"}) << false << 3;
    // A new file renamed over the catalogue, as an editor saves: its own titles, one fewer.
    QTest::newRow("replaced") << QStringLiteral(
        "dd if=BOOK.DAT of=NEW.DAT bs=999 count=4 2>/dev/null"
        " && printf Renamed | dd of=NEW.DAT bs=1 seek=999 conv=notrunc"
        " 2>/dev/null && mv NEW.DAT BOOK.DAT")
                              << titles({"One", "Renamed", "Three", "Four"}) << true << 1;
    QTest::newRow("truncated") << QStringLiteral("truncate -s 2997 BOOK.DAT")
                               << titles({"One", "Two", "Three"}) << true << 1;
    QTest::newRow("appended") << QStringLiteral("dd if=BOOK.DAT bs=999 count=1 2>/dev/null"
                                                " >> BOOK.DAT")
                              << titles({"One", "Two", "Three", "Four", "Five", "One"}) << true
                              << 1;
    QTest::newRow("emptied") << QStringLiteral(": > BOOK.DAT") << QStringList() << true << 0;
}

void TestNavigation::listFollowsAnotherProcess()
{
    QFETCH(QString, commandLine);
    QFETCH(QStringList, after);
    QFETCH(bool, told);
    QFETCH(int, record);
    WindowHarness h;
    h.fixture.writeTitles(titles({"One", "Two", "Three", "Four", "Five"}));
    h.start();
    QAction *next = h.action(QStringLiteral("mnuRecordNext"));
    next->trigger();
    QCOMPARE(h.window->currentRecord(), 2);

    QVERIFY(runElsewhere(h.fixture.folder(), commandLine));
    h.platform.setAnswerOkByDefault(true);
    next->trigger();
    const QStringList said = h.platform.takeEvents();
    QCOMPARE(said.filter(QStringLiteral("BOOK.DAT was changed outside ShelfMark")).size(),
             told ? 1 : 0);
    QCOMPARE(h.list()->entries(), after);
    QCOMPARE(h.window->recordCount(), after.size());
    QCOMPARE(h.window->currentRecord(), record);
    if (after.isEmpty()) {
        // Nothing left to show, and nothing the boxes held may be written back.
        QCOMPARE(h.title(), QString());
        QCOMPARE(h.window->shownRecordNumber(), 0);
        QVERIFY(!next->isEnabled());
        return;
    }
    QCOMPARE(h.title(), after.at(record - 1));
    QCOMPARE(h.list()->selection(), record - 1);

    // Said once: the steps after it go on quietly through the file as it now is, reading only
    // the record they show, as before the change, once the titles' hashes are read again.
    QTRY_VERIFY(!h.window->readingTitlesWhenIdle());
    QAction *onward =
        h.action(told ? QStringLiteral("mnuRecordNext") : QStringLiteral("mnuRecordPrevious"));
    const InjectedFault counted = InjectedFault::none();
    onward->trigger();
    QVERIFY(counted.calls(FileOp::Read) <= 2);
    const int then = told ? record + 1 : record - 1;
    QCOMPARE(h.list()->entries(), after);
    QCOMPARE(h.title(), after.at(then - 1));
    QVERIFY(h.platform.events().isEmpty());
}

// While nothing changes the file, a step reads the record it shows and nothing else, so that
// it costs the same however many records the file holds.
void TestNavigation::stepReadsOnlyWhatItShows()
{
    WindowHarness h;
    h.fixture.writeTitles(numberedTitles(5000));
    h.start();
    const QList<std::pair<const char *, std::function<void()>>> steps = {
        {"next", [&] { h.action(QStringLiteral("mnuRecordNext"))->trigger(); }},
        {"previous", [&] { h.action(QStringLiteral("mnuRecordPrevious"))->trigger(); }},
        {"last", [&] { h.action(QStringLiteral("mnuRecordLast"))->trigger(); }},
        {"first", [&] { h.action(QStringLiteral("mnuRecordFirst"))->trigger(); }},
        {"pick", [&] { h.list()->pickRow(4000); }},
        {"next again", [&] { h.action(QStringLiteral("mnuRecordNext"))->trigger(); }},
    };
    for (const auto &[name, step] : steps) {
        const InjectedFault counted = InjectedFault::none();
        step();
        // The record shown, and shown again by the pick that ends the step.
        QVERIFY2(counted.calls(FileOp::Read) <= 2, name);
    }
    QCOMPARE(h.window->currentRecord(), 4002);
    QCOMPARE(h.title(), QStringLiteral("Title 4002"));
}

// On a FUSE (or network) file system every look says the file may have changed, so a step reads
// all the titles again, through a handle opened for it: once, not again for the list refresh
// and again for the pick that ends the step.
void TestNavigation::aStepOnAFuseFileSystemReadsTheFileOnce()
{
    QByteArray bytes;
    for (const QString &title : numberedTitles(3000))
        bytes += recordBytes(title.toLatin1());
    const FuseView view(bytes);
    if (!view.error().isEmpty())
        QSKIP(qPrintable(view.error()));
    const QString path = view.catalogue();
    ScriptedPlatform platform;
    MainWindow window(platform, path);
    window.load();
    IndexList *list = window.findChild<IndexList *>(QStringLiteral("lstContents"));
    const QList<std::pair<const char *, std::function<void()>>> steps = {
        {"next", [&] { window.ui().action(QStringLiteral("mnuRecordNext"))->trigger(); }},
        {"last", [&] { window.ui().action(QStringLiteral("mnuRecordLast"))->trigger(); }},
        {"pick", [&] { list->pickRow(1000); }},
    };
    for (const auto &[name, step] : steps) {
        const InjectedFault counted = InjectedFault::none();
        step();
        QVERIFY2(counted.calls(FileOp::Open) == 1, name);
    }
    QCOMPARE(window.currentRecord(), 1001);
    QVERIFY(platform.events().isEmpty());
}

// First, Last and a click rebuild nothing while the file stays as it is, but a title changed
// since shows in the list after them as after Next.
void TestNavigation::listFollowsTheFileAtJumpsAndPicks()
{
    WindowHarness h;
    h.fixture.writeTitles(titles({"One", "Two", "Three", "Four", "Five"}));
    h.start();
    const auto changeTitle = [&](int record, const char *title) {
        return runElsewhere(h.fixture.folder(),
                            QStringLiteral("printf %1 | dd of=BOOK.DAT bs=1 seek=%2 conv=notrunc"
                                           " 2>/dev/null")
                                .arg(QString::fromLatin1(title))
                                .arg((record - 1) * 999));
    };
    QVERIFY(changeTitle(5, "Last5"));
    h.action(QStringLiteral("mnuRecordLast"))->trigger();
    QCOMPARE(h.list()->entries(), titles({"One", "Two", "Three", "Four", "Last5"}));
    QCOMPARE(h.title(), QStringLiteral("Last5"));

    QVERIFY(changeTitle(1, "First"));
    h.action(QStringLiteral("mnuRecordFirst"))->trigger();
    QCOMPARE(h.list()->entries(), titles({"First", "Two", "Three", "Four", "Last5"}));
    QCOMPARE(h.title(), QStringLiteral("First"));

    // The click takes the entry as it was shown; the list then shows the file.
    QVERIFY(changeTitle(4, "Four4"));
    h.list()->pickRow(2);
    QCOMPARE(h.list()->entries(), titles({"First", "Two", "Three", "Four4", "Last5"}));
    QCOMPARE(h.window->currentRecord(), 3);
    QVERIFY(h.platform.events().isEmpty());
}

// A click on the list is a step too: a file put in the catalogue's place is said once and
// shown from its first record, not searched for the clicked title of the old file.
void TestNavigation::clickAfterAReplacementShowsTheFirstRecord()
{
    WindowHarness h;
    h.fixture.writeTitles(titles({"One", "Two", "Three", "Four", "Five"}));
    h.start();
    QVERIFY(runElsewhere(h.fixture.folder(),
                         QStringLiteral("dd if=BOOK.DAT of=NEW.DAT bs=999 count=4 2>/dev/null"
                                        " && mv NEW.DAT BOOK.DAT")));
    h.platform.setAnswerOkByDefault(true);
    const QRect rect = h.list()->visualRect(h.list()->model()->index(2, 0));
    QTest::mouseClick(h.list()->viewport(), Qt::LeftButton, {}, rect.center());
    const QStringList said = h.platform.takeEvents();
    QCOMPARE(said.filter(QStringLiteral("BOOK.DAT was changed outside ShelfMark")).size(), 1);
    QCOMPARE(h.list()->entries(), titles({"One", "Two", "Three", "Four"}));
    QCOMPARE(h.window->currentRecord(), 1);
    QCOMPARE(h.title(), QStringLiteral("One"));
}

// A start on a large catalogue that nothing changes reads record 1 (shown, then shown again by
// the pick of its entry) and the titles of the rows on screen; a Next step after it reads the
// record it shows, twice, and nothing else: no title of a row the user does not see.
void TestNavigation::startAndStepReadOnlyTheRowsShown()
{
    WindowHarness h;
    h.fixture.writeTitles(numberedTitles(100000));
    const WindowThreadReads counted;
    h.start();
    QApplication::processEvents();
    const int shown = rowsOnScreen(h.list());
    QVERIFY(shown < 200);
    QVERIFY2(counted.reads() <= 2 + shown, qPrintable(QString::number(counted.reads())));
    QCOMPARE(h.list()->count(), 100000);
    QCOMPARE(h.list()->entryAsRead(0), std::optional<QString>(QStringLiteral("Title 1")));

    const int before = counted.reads();
    h.action(QStringLiteral("mnuRecordNext"))->trigger();
    QApplication::processEvents();
    // The record shown, read once: its title is the list's entry and what the pick compares.
    QCOMPARE(counted.reads() - before, 1);
    QCOMPARE(h.title(), QStringLiteral("Title 2"));
    QCOMPARE(h.list()->selection(), 1);
    // The entry far down the list was never read, and still is what the file holds.
    QCOMPARE(h.list()->entryAsRead(99999), std::nullopt);
    QCOMPARE(h.list()->entry(99999), QStringLiteral("Title 100000"));
}

// Another program changes the title of a row on screen, in place: the next step shows it in
// the list, having read the rows on screen again and no others.
void TestNavigation::changeInPlaceShowsWithoutAFullRead()
{
    WindowHarness h;
    h.fixture.writeTitles(numberedTitles(100000));
    h.start();
    QApplication::processEvents();
    QCOMPARE(h.list()->entryAsRead(3), std::optional<QString>(QStringLiteral("Title 4")));

    QFile other(h.fixture.path());
    QVERIFY(other.open(QIODevice::ReadWrite));
    QVERIFY(other.seek(3 * 999));
    QCOMPARE(other.write("Changed"), qint64(7));
    other.close();

    const WindowThreadReads counted;
    h.action(QStringLiteral("mnuRecordNext"))->trigger();
    // Read again for the screen, not only when asked.
    QTRY_COMPARE(h.list()->entryAsRead(3), std::optional<QString>(QStringLiteral("Changed")));
    QVERIFY2(counted.reads() <= 2 + rowsOnScreen(h.list()),
             qPrintable(QString::number(counted.reads())));
    QCOMPARE(h.list()->entryAsRead(4), std::optional<QString>(QStringLiteral("Title 5")));
    QCOMPARE(h.title(), QStringLiteral("Title 2"));
    QVERIFY(h.platform.events().isEmpty());

    // The record itself shows its new title, found by it.
    h.list()->pickRow(3);
    QCOMPARE(h.window->currentRecord(), 4);
    QCOMPARE(h.title(), QStringLiteral("Changed"));
}

// Bytes past the last whole record count as a record from 500 on, and its missing bytes read
// as spaces: in the list's row count, its entry, and the steps onto it.
void TestNavigation::partialLastRecordIsARow_data()
{
    QTest::addColumn<int>("extra");
    QTest::addColumn<int>("rows");
    QTest::newRow("499 bytes: no record") << 499 << 3;
    QTest::newRow("500 bytes: a record") << 500 << 4;
    QTest::newRow("998 bytes: a record") << 998 << 4;
}

void TestNavigation::partialLastRecordIsARow()
{
    QFETCH(int, extra);
    QFETCH(int, rows);
    WindowHarness h;
    h.fixture.writeBytes(titlesBytes(titles({"One", "Two", "Three"}))
                         + recordBytes("Partial").left(extra));
    h.start();
    QCOMPARE(h.list()->count(), rows);
    QCOMPARE(h.window->recordCount(), rows);
    const QString last = rows == 4 ? QStringLiteral("Partial") : QStringLiteral("Three");
    QCOMPARE(h.list()->entry(rows - 1), last);

    h.action(QStringLiteral("mnuRecordLast"))->trigger();
    QCOMPARE(h.title(), last);
    QCOMPARE(h.list()->selection(), rows - 1);
    QCOMPARE(h.indicator(), recordIndicator(rows, rows));
    h.action(QStringLiteral("mnuRecordFirst"))->trigger();
    h.list()->pickRow(rows - 1);
    QCOMPARE(h.window->currentRecord(), rows);
    QCOMPARE(h.title(), last);
    QVERIFY(h.platform.events().isEmpty());
}

// The list reads a row as it paints it, where no message box may open: a row that cannot be
// read shows empty and the failure is told once the paint is done, once until a row reads again.
void TestNavigation::rowThatCannotBeReadIsToldOnce()
{
    WindowHarness h;
    h.fixture.writeTitles(numberedTitles(3000));
    h.start();
    h.platform.setAnswerOkByDefault(true);
    {
        InjectedFault fault(FileOp::Read, EIO);
        h.list()->scrollToBottom();
        QTRY_COMPARE(h.platform.messages().size(), 1);
        QVERIFY(h.platform.messages().first().contains(QString::fromLocal8Bit(strerror(EIO))));
        // Painted again, still failing: nothing more is said.
        h.list()->scrollToTop();
        h.list()->scrollToBottom();
        QApplication::processEvents();
        QApplication::processEvents();
        QCOMPARE(h.platform.messages().size(), 1);
    }
    // Once the file reads again, so do the rows on screen.
    h.list()->viewport()->update();
    const int top = h.list()->indexAt(QPoint(2, 2)).row();
    QVERIFY(top > 2000);
    QTRY_COMPARE(h.list()->entryAsRead(top), std::optional<QString>(titleOf(top + 1)));
}

// A large list is laid out a part at a time after the start: an entry made current beyond the
// part laid out so far still comes into view once its part is there.
void TestNavigation::lastAtOnceAfterTheStartComesIntoView()
{
    WindowHarness h;
    h.fixture.writeTitles(numberedTitles(200000));
    h.start(false);
    h.window->show();
    h.action(QStringLiteral("mnuRecordLast"))->trigger();
    QCOMPARE(h.list()->selection(), 199999);
    IndexList *list = h.list();
    QTRY_VERIFY(list->viewport()->rect().contains(list->visualRect(list->currentIndex())));
    QTRY_VERIFY(!h.window->readingTitlesWhenIdle());
}

QTEST_MAIN(TestNavigation)
#include "tst_navigation.moc"
