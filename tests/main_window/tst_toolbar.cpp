/*
 * Sends mouse events to the main window's toolbar and the surfaces around it, then checks button
 * pictures, captions, status hints, the clock label and the exchange of the two logos. Each test
 * starts its own WindowHarness, writing any titles it needs before start(), because the number of
 * records decides whether buttons such as Next are enabled. Hovering sets the caption and hint,
 * pressing changes the picture, and a completed click runs the command. Commands that ask
 * something leave entries in the platform's log, so several tests take an empty log as proof that
 * nothing ran.
 */
#include "WindowHarness.h"

#include "ToolbarFeedback.h"

#include <QMap>
#include <QMenu>
#include <QPushButton>
#include <QTest>

using namespace shelfmark;
using namespace shelfmark::test;

namespace {

// These names are the keys of toolbarButton(). With "img" or "lbl" in front they also give the
// object names of a button and its caption, which the hover tests rely on.
const QStringList kButtons = {"Add",  "Backup",   "Delete", "Exit",    "First",  "Goto", "Last",
                              "Next", "Previous", "Print",  "Restore", "Search", "Sort", "Type"};

// Returns the object names of all captions on show, in toolbar order, so a caption left behind by
// an earlier hover turns up as an extra entry. isVisibleTo() leaves the state of the window itself
// out of the answer.
QStringList shownCaptions(WindowHarness &h)
{
    QStringList shown;
    for (const ToolbarButton &button : h.window->ui().toolbar) {
        if (button.caption->isVisibleTo(h.window.get()))
            shown.append(button.caption->objectName());
    }
    return shown;
}

} // namespace

// Qt Test runs the private slots in the order declared here and calls a slot ending in _data
// first, to fill the table for the test of the same name.
class TestToolbar : public QObject
{
    Q_OBJECT

private slots:
    void pressAndReleasePictures_data();
    void pressAndReleasePictures();
    void releaseAwayFromTheButtonRunsNothing();
    void disabledButtonIsInert();
    void rightPressOnFirstPopsUpOptions();
    void hints_data();
    void hints();
    void clearingSurfaces_data();
    void clearingSurfaces();
    void clockComesBackOnlyFromTheBackground();
    void clickHidesCaptionOfDialogCommands_data();
    void clickHidesCaptionOfDialogCommands();
    void releasedPictureAndCaptionBeforeTheDialogOpens();
    void logoExchange_data();
    void logoExchange();
    void logoCounterSaturates();
};

void TestToolbar::pressAndReleasePictures_data()
{
    QTest::addColumn<QString>("name");
    for (const QString &name : kButtons)
        QTest::newRow(qPrintable(name)) << name;
}

// The middle button changes the picture like any press but starts no command, so even Exit and
// Delete can go through the same steps. One title is written because an empty catalogue would
// leave some buttons disabled and their pictures unchanged.
void TestToolbar::pressAndReleasePictures()
{
    QFETCH(QString, name);
    WindowHarness h;
    h.fixture.writeTitles({QStringLiteral("Only")});
    h.start();
    const ToolbarButton *button = h.window->ui().toolbarButton(name);
    QVERIFY(pictureOf(button->button) == pictureOf(button->up));
    // If both pictures were alike, the comparisons below would pass whatever the button showed.
    QVERIFY(pictureOf(button->down) != pictureOf(button->up));
    QCOMPARE(button->button->pixmap().size(), QSize(32, 32));
    QTest::mousePress(button->button, Qt::MiddleButton);
    QVERIFY(pictureOf(button->button) == pictureOf(button->down));
    QTest::mouseRelease(button->button, Qt::MiddleButton);
    QVERIFY(pictureOf(button->button) == pictureOf(button->up));
    QCOMPARE(h.platform.events(), QStringList());
}

// Two records give Next somewhere to go: had the click counted, the current record would be 2 and
// not 1.
void TestToolbar::releaseAwayFromTheButtonRunsNothing()
{
    WindowHarness h;
    h.fixture.writeTitles({QStringLiteral("One"), QStringLiteral("Two")});
    h.start();
    const ToolbarButton *next = h.window->ui().toolbarButton(QStringLiteral("Next"));
    QTest::mousePress(next->button, Qt::LeftButton);
    QVERIFY(pictureOf(next->button) == pictureOf(next->down));
    // The release goes to the button that took the press, wherever the pointer is.
    QTest::mouseRelease(next->button, Qt::LeftButton, {}, QPoint(200, 200));
    QVERIFY(pictureOf(next->button) == pictureOf(next->up));
    QCOMPARE(h.window->currentRecord(), 1);
}

// Covers all three ways a button reacts: the picture on press, the command on release, and the
// caption and hint on hover.
void TestToolbar::disabledButtonIsInert()
{
    WindowHarness h;
    h.start(); // empty catalogue: Next is off
    const ToolbarButton *next = h.window->ui().toolbarButton(QStringLiteral("Next"));
    QVERIFY(!next->button->isEnabled());
    QTest::mousePress(next->button, Qt::LeftButton);
    QVERIFY(pictureOf(next->button) == pictureOf(next->up));
    QTest::mouseRelease(next->button, Qt::LeftButton);
    sendMove(next->button);
    QVERIFY(!next->caption->isVisibleTo(h.window.get()));
    QCOMPARE(h.label(QStringLiteral("lblStatus"))->text(), QString());
    QCOMPARE(h.platform.events(), QStringList());
}

void TestToolbar::rightPressOnFirstPopsUpOptions()
{
    WindowHarness h;
    h.fixture.writeTitles({QStringLiteral("One"), QStringLiteral("Two")});
    h.start();
    // Rows count from 0, so this selects record 2. If the right button ran the First command, the
    // current record would fall back to 1.
    h.list()->pickRow(1);
    const ToolbarButton *first = h.window->ui().toolbarButton(QStringLiteral("First"));
    QTest::mousePress(first->button, Qt::RightButton);
    QVERIFY(pictureOf(first->button) == pictureOf(first->down));
    QTest::mouseRelease(first->button, Qt::RightButton);
    QVERIFY(pictureOf(first->button) == pictureOf(first->up));
    QVERIFY(h.window->ui().mnuOption->isVisible());
    // The menu stays open after the release, so it is closed here before the remaining checks.
    h.window->ui().mnuOption->hide();
    QCOMPARE(h.window->currentRecord(), 2);
    QCOMPARE(h.platform.events(), QStringList());
}

void TestToolbar::hints_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("hint");
    QTest::newRow("Add") << "Add"
                         << "Add"
                         << "Add a new record.";
    QTest::newRow("Backup") << "Backup"
                            << "Backup"
                            << "Make backup of all records.";
    QTest::newRow("Delete") << "Delete"
                            << "Delete"
                            << "Delete current record.";
    QTest::newRow("Exit") << "Exit"
                          << "Exit"
                          << "Exit application.";
    QTest::newRow("First") << "First"
                           << "First"
                           << "Goto first record.";
    QTest::newRow("Goto") << "Goto"
                          << "Goto"
                          << "Goto a particular record.";
    QTest::newRow("Last") << "Last"
                          << "Last"
                          << "Goto last record.";
    QTest::newRow("Next") << "Next"
                          << "Next"
                          << "Goto next record.";
    QTest::newRow("Previous") << "Previous"
                              << "Previous"
                              << "Goto previous record.";
    QTest::newRow("Print") << "Print"
                           << "Print"
                           << "Print record on default printer.";
    QTest::newRow("Restore") << "Restore"
                             << "Restore"
                             << "Restore backup made previously.";
    QTest::newRow("Search") << "Search"
                            << "Search"
                            << "Search for a record.";
    // For Sort and Type the caption differs from the button's name, which is why the table keeps
    // the two in separate columns.
    QTest::newRow("Sort") << "Sort"
                          << "Display Sort"
                          << "Display sorted Index.";
    QTest::newRow("Type") << "Type"
                          << "Display Type"
                          << "Display records by Type.";
}

// Moves from one button to another and expects the caption and hint of the second alone, with the
// clock hidden to make way for the hint. Add is paired with Exit because hovering over Add twice
// would not test a switch.
void TestToolbar::hints()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QString, hint);
    WindowHarness h;
    h.fixture.writeTitles({QStringLiteral("Only")});
    h.start();
    // Another button's caption first: hovering switches to this one alone.
    sendMove(h.label(name == QLatin1String("Add") ? QStringLiteral("imgExit")
                                                  : QStringLiteral("imgAdd")));
    sendMove(h.label(QStringLiteral("img") + name));
    QCOMPARE(h.label(QStringLiteral("lblStatus"))->text(), hint);
    QCOMPARE(shownCaptions(h), QStringList{QStringLiteral("lbl") + name});
    QCOMPARE(h.label(QStringLiteral("lbl") + name)->text(), caption);
    QVERIFY(!h.label(QStringLiteral("lblStatus3"))->isVisibleTo(h.window.get()));
    // A further move inside the same button must keep the caption, not toggle it.
    sendMove(h.label(QStringLiteral("img") + name), QPoint(10, 10));
    QCOMPARE(shownCaptions(h), QStringList{QStringLiteral("lbl") + name});
}

void TestToolbar::clearingSurfaces_data()
{
    QTest::addColumn<QString>("surface");
    QTest::addColumn<bool>("clears");
    for (const char *name :
         {"picToolbar", "lblNext", "lblAdd", "imgLogo", "lblLabel(0)", "lblLabel(8)", "txtTitle",
          "txtAuthor", "txtPublisher", "txtDescription", "txtISBN", "lstContents"})
        QTest::newRow(name) << name << true;
    // Moving over these leaves the last hint and caption standing.
    for (const char *name : {"txtYear", "txtType", "txtPages", "txtPrice", "imgStatus", "lblRecord",
                             "lblStatus", "imgLogo2", "imgOK"})
        QTest::newRow(name) << name << false;
}

// Hovers over Search first, so that there is a hint and a caption to lose, then moves over the
// surface under test. A clearing surface must remove both, any other must keep both.
void TestToolbar::clearingSurfaces()
{
    QFETCH(QString, surface);
    QFETCH(bool, clears);
    WindowHarness h;
    h.fixture.writeTitles({QStringLiteral("Only")});
    h.start();
    sendMove(h.label(QStringLiteral("imgSearch")));
    QWidget *target = h.find(surface);
    QVERIFY(target);
    // A scroll area gets its mouse events through its viewport, so the move has to be sent there.
    if (auto *area = qobject_cast<QAbstractScrollArea *>(target))
        target = area->viewport();
    // Some surfaces may be hidden at this point. The target is shown, and pending events are
    // handled, before the move is sent; imgOK and imgLogo2 are hidden again afterwards.
    target->show();
    QApplication::processEvents();
    sendMove(target);
    if (surface == QLatin1String("imgOK") || surface == QLatin1String("imgLogo2"))
        target->hide();
    QCOMPARE(h.label(QStringLiteral("lblStatus"))->text(),
             clears ? QString() : QStringLiteral("Search for a record."));
    QCOMPARE(shownCaptions(h), clears ? QStringList() : QStringList{QStringLiteral("lblSearch")});
    // Only the bare background brings the clock back.
    QVERIFY(!h.label(QStringLiteral("lblStatus3"))->isVisibleTo(h.window.get()));
}

// Goes through three stages: hovering over Next hides the clock, the bare toolbar removes the
// caption but leaves the clock hidden, and only the canvas behind everything brings it back and
// empties the hint.
void TestToolbar::clockComesBackOnlyFromTheBackground()
{
    WindowHarness h;
    h.fixture.writeTitles({QStringLiteral("Only")});
    h.start();
    EventLabel *clock = h.label(QStringLiteral("lblStatus3"));
    sendMove(h.label(QStringLiteral("imgNext")));
    QVERIFY(!clock->isVisibleTo(h.window.get()));
    sendMove(h.label(QStringLiteral("picToolbar")), QPoint(230 - 24 - 2, 3));
    QVERIFY(!h.label(QStringLiteral("lblNext"))->isVisibleTo(h.window.get()));
    QVERIFY(!clock->isVisibleTo(h.window.get()));
    sendMove(h.window->ui().canvas, QPoint(265, 200));
    QVERIFY(clock->isVisibleTo(h.window.get()));
    QCOMPARE(h.label(QStringLiteral("lblStatus"))->text(), QString());
}

// Commands that open a dialog or message hide their caption, while the four that move between
// records keep it. Exit is in neither list.
void TestToolbar::clickHidesCaptionOfDialogCommands_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("hides");
    for (const char *name :
         {"Add", "Backup", "Delete", "Goto", "Print", "Restore", "Search", "Sort", "Type"})
        QTest::newRow(name) << name << true;
    for (const char *name : {"First", "Previous", "Next", "Last"})
        QTest::newRow(name) << name << false;
}

// Starts on the second of three records, so that First, Previous, Next and Last all have somewhere
// to go.
void TestToolbar::clickHidesCaptionOfDialogCommands()
{
    QFETCH(QString, name);
    QFETCH(bool, hides);
    WindowHarness h;
    h.fixture.writeTitles({QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")});
    h.start();
    h.list()->pickRow(1);
    // The command changes nothing; the caption is what is looked at.
    leaveUnchanged(h.platform, name);
    // The caption has to be up before the click, otherwise finding it hidden afterwards would
    // prove nothing.
    sendMove(h.label(QStringLiteral("img") + name));
    QTest::mouseClick(h.label(QStringLiteral("img") + name), Qt::LeftButton);
    QCOMPARE(h.label(QStringLiteral("lbl") + name)->isVisibleTo(h.window.get()), !hides);
    QCOMPARE(h.platform.pendingAnswers(), 0);
}

// The state is sampled inside the dialog script, because once mouseClick() returns the dialog is
// closed and the order of events can no longer be told. Both flags start false, so the test also
// fails if no dialog opens.
void TestToolbar::releasedPictureAndCaptionBeforeTheDialogOpens()
{
    WindowHarness h;
    h.start();
    const ToolbarButton *add = h.window->ui().toolbarButton(QStringLiteral("Add"));
    sendMove(add->button);
    bool released = false;
    bool captionHidden = false;
    h.platform.onNextDialog([&](QDialog &dialog) {
        released = pictureOf(add->button) == pictureOf(add->up);
        captionHidden = add->caption->isHidden();
        // Command2 leaves the dialog without adding anything, hence the record count of 0 at the
        // end.
        dialog.findChild<QPushButton *>(QStringLiteral("Command2"))->click();
    });
    QTest::mouseClick(add->button, Qt::LeftButton);
    QVERIFY(released);
    QVERIFY(captionHidden);
    QCOMPARE(h.window->recordCount(), 0);
}

void TestToolbar::logoExchange_data()
{
    // c: double-click on a field caption (+1), l: double-click on the logo (+4),
    // s: double-click on the status panel (reset), 2: click on the alternative logo.
    QTest::addColumn<QString>("steps");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("alternative");
    // Nine captions make 9 and the logo adds 4. A logo double-click that lands on exactly 13 swaps
    // in the alternative logo.
    QTest::newRow("9 + 4") << "cccccccccl" << 13 << true;
    QTest::newRow("4 + 4 + 1 + 4") << "llcl" << 13 << true;
    // The steps join to "llclc2": 4, 8, 9, 13 swaps the logo, a caption makes 14, and the click on
    // the alternative logo then brings the first one back without changing the count.
    QTest::newRow("then 14 and back") << "llcl"
                                         "c2"
                                      << 14 << false;
    QTest::newRow("click at 13 does nothing") << "cccccccccl2" << 13 << true;
    // Thirteen captions reach 13 without a logo double-click, so nothing is swapped, and the logo
    // then goes past it to 17.
    QTest::newRow("past 13 without the logo") << "cccccccccccccl" << 17 << false;
    // Once swapped, the logo stays swapped when the count moves on from 13 to 17.
    QTest::newRow("logo at 13 makes 17") << "cccccccccll" << 17 << true;
    // Without the reset the last step would make 9 + 4 = 13 and swap the logo; with it the count
    // is only 4.
    QTest::newRow("reset") << "cccccccccs"
                              "l"
                           << 4 << false;
    // The reset sets the count back to 0 but does not bring the first logo back.
    QTest::newRow("reset with the alternative shown") << "cccccccccls" << 0 << true;
}

void TestToolbar::logoExchange()
{
    QFETCH(QString, steps);
    QFETCH(int, count);
    QFETCH(bool, alternative);
    WindowHarness h;
    h.start();
    int caption = 0;
    for (QChar step : steps) {
        switch (step.toLatin1()) {
        case 'c':
            // Captions take turns from lblLabel(0) to lblLabel(9) and then start over, so a row
            // with thirteen of them uses 0, 1 and 2 twice. This shows that they all feed one
            // counter.
            QTest::mouseDClick(h.label(QStringLiteral("lblLabel(%1)").arg(caption++ % 10)),
                               Qt::LeftButton);
            break;
        case 'l': QTest::mouseDClick(h.label(QStringLiteral("imgLogo")), Qt::LeftButton); break;
        case 's': QTest::mouseDClick(h.label(QStringLiteral("imgStatus")), Qt::LeftButton); break;
        case '2': QTest::mouseClick(h.label(QStringLiteral("imgLogo2")), Qt::LeftButton); break;
        }
    }
    QCOMPARE(int(h.window->toolbarFeedback().logoClickCount()), count);
    // The alternative logo must be visible and enabled together, and the first logo visible
    // exactly when the alternative is not.
    QCOMPARE(h.label(QStringLiteral("imgLogo2"))->isVisibleTo(h.window.get()), alternative);
    QCOMPARE(h.label(QStringLiteral("imgLogo2"))->isEnabled(), alternative);
    QCOMPARE(h.label(QStringLiteral("imgLogo"))->isVisibleTo(h.window.get()), !alternative);
}

// The count stops at 32767, the largest signed 16-bit value, and does not wrap round. At 4 a time,
// 8191 double-clicks make 32764 and the next would make 32768, so 8200 are enough to hit the
// limit.
void TestToolbar::logoCounterSaturates()
{
    WindowHarness h;
    h.start();
    EventLabel *logo = h.label(QStringLiteral("imgLogo"));
    for (int i = 0; i < 8200; ++i)
        emit logo->doubleClicked();
    QCOMPARE(int(h.window->toolbarFeedback().logoClickCount()), 32767);
    // A step of 1 must stop at the limit just as a step of 4 does.
    emit h.label(QStringLiteral("lblLabel(1)"))->doubleClicked();
    QCOMPARE(int(h.window->toolbarFeedback().logoClickCount()), 32767);
}

QTEST_MAIN(TestToolbar)
#include "tst_toolbar.moc"
