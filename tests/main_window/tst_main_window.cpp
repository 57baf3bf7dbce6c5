/*
 * Drives the main window through a harness that stands in for the platform and supplies a
 * catalogue file, then compares what the window shows, enables, focuses and stores. A typical test
 * writes the fixture file, queues answers for the messages or dialogs to come, calls start(), acts
 * on menus, labels or boxes, and reads back texts, states and file bytes. The order matters: the
 * window loads the file during start(), and an answer must be waiting before the step that asks
 * for it. Data functions supply rows of expected values, and the small helpers at the top reduce
 * the window to sorted name lists or send right clicks.
 */
#include "WindowHarness.h"

#include "InjectedFault.h"

#include "ShapeOutline.h"
#include "SystemFile.h"

#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <cerrno>

using namespace shelfmark;
using namespace shelfmark::test;

namespace {

// Names of every control and menu item of the window whose enabled state is on.
QStringList enabledNames(MainWindow &window)
{
    // The result is sorted so that two snapshots can be compared as whole lists, whatever order
    // the children are found in. isEnabled() takes no account of visibility, so hidden controls
    // are listed too, while a child of a disabled parent counts as off.
    QStringList names;
    for (QWidget *widget : window.findChildren<QWidget *>()) {
        if (!widget->objectName().isEmpty() && widget->isEnabled())
            names.append(widget->objectName());
    }
    // Menu items are QActions, not widgets, so the search above cannot reach them and they are
    // added from the window's own list.
    for (QAction *item : window.ui().actions) {
        if (item->isEnabled())
            names.append(item->objectName());
    }
    names.sort();
    return names;
}

// Names in a that b lacks; the comparison runs one way only. To show that two snapshots differ in
// nothing else, a test must call it both ways round, as recordCommandsAreExactlyThirty() does.
QStringList difference(const QStringList &a, const QStringList &b)
{
    QStringList result;
    for (const QString &name : a) {
        if (!b.contains(name))
            result.append(name);
    }
    result.sort();
    return result;
}

// A point of the window background with no control over it.
QPoint barePoint(QWidget *canvas)
{
    // Tries a grid of points 10 pixels apart, starting at (5, 5). childAt() sees visible children
    // only, so a point over a hidden control counts as bare. If every grid point is covered the
    // result is (0, 0), which may have a control over it.
    for (int y = 5; y < canvas->height(); y += 10) {
        for (int x = 5; x < canvas->width(); x += 10) {
            if (!canvas->childAt(x, y))
                return QPoint(x, y);
        }
    }
    return QPoint();
}

// Sends the press as well as the release, at the same point, as a real click would. The default
// point lies just inside the top left corner, so the widget must be more than 5 pixels wide and
// high.
void rightRelease(QWidget *widget, QPoint at = QPoint(5, 5))
{
    QTest::mousePress(widget, Qt::RightButton, {}, at);
    QTest::mouseRelease(widget, Qt::RightButton, {}, at);
}

} // namespace

// Qt Test runs the private slots as tests, and runs a slot once for each row of the slot that has
// its name plus _data. Tests that need a window build their own harness, so no file, window or
// queued answer passes from one to the next. The only member is constant.
class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void startup_data();
    void startup();
    void blankAuthorShowsEmpty();
    void indicator_data();
    void indicator();
    void recordCommandsAreExactlyThirty();
    void menuItems_data();
    void menuItems();
    void menuOrder();
    void layout_data();
    void layout();
    void colorsAndFonts();
    void tabOrderSkipsTheTypeBox();
    void longIndicatorIsWholeAndCoversNothing();
    void windowShortcutsWinOverTheBox();
    void popups();
    void clockTicks();
    void exitAndFrameCloseEndTheWindow_data();
    void exitAndFrameCloseEndTheWindow();
    void readOnlyCatalogue();
    void folderInPlaceOfTheCatalogue();
    void readFailureWhileBrowsing();

private:
    // Names that must be enabled even when the catalogue has no record; startup() checks them in
    // its empty rows. They are object names, so renaming a control in the window means renaming it
    // here.
    const QStringList m_alwaysOn = {
        QStringLiteral("imgAdd"),         QStringLiteral("imgRestore"),
        QStringLiteral("imgExit"),        QStringLiteral("mnuRecordAdd"),
        QStringLiteral("mnuFileRestore"), QStringLiteral("mnuFileExit"),
        QStringLiteral("lstContents")};
};

void TestMainWindow::startup_data()
{
    // The bytes are both what is written before the start and what must be in the file after it,
    // so each row also states that starting changes no content.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("createFile");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("indicator");

    // This row and the next have the same empty bytes; createFile is what separates a missing file
    // from one of length zero. Both must end in the same state, with no entries and a blank
    // indicator.
    QTest::newRow("no file") << QByteArray() << false << QStringList() << QString();
    QTest::newRow("empty file") << QByteArray() << true << QStringList() << QString();
    // A record is 999 bytes, so this is exactly one record, and blanks do not make it count as
    // missing. The expected list holds one empty title, which is not the same as an empty list.
    QTest::newRow("999 blank bytes") << QByteArray(999, ' ') << true << QStringList{QString()}
                                     << QStringLiteral("Record  1 of  1");
    QTest::newRow("4 records") << recordBytes("Dune") + recordBytes("Emma") + recordBytes("Ulysses")
                                      + recordBytes("Kim")
                               << true
                               << QStringList{QStringLiteral("Dune"), QStringLiteral("Emma"),
                                              QStringLiteral("Ulysses"), QStringLiteral("Kim")}
                               << QStringLiteral("Record  1 of  4");
}

void TestMainWindow::startup()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, createFile);
    QFETCH(QStringList, entries);
    QFETCH(QString, indicator);

    WindowHarness h;
    if (createFile)
        h.fixture.writeBytes(bytes);
    h.start();
    QVERIFY(h.window->isVisible());
    QCOMPARE(h.window->windowTitle(), QStringLiteral("ShelfMark for Windows 1.1"));
    // In the "no file" row nothing was written beforehand, so this shows that starting creates the
    // file. The next check then requires it to be empty.
    QVERIFY(h.fixture.exists());
    QCOMPARE(h.fixture.bytes(), bytes);
    QCOMPARE(h.indicator(), indicator);
    QCOMPARE(h.list()->entries(), entries);
    // No beep, message or other recorded event: a missing or empty catalogue is a normal start.
    QCOMPARE(h.platform.events(), QStringList());
    QVERIFY(!h.box(QStringLiteral("txtType"))->isEnabled());

    // Rows are told apart by the number of entries, not by their titles, so the blank record goes
    // to the second branch and must have every record command enabled.
    if (entries.isEmpty()) {
        QCOMPARE(h.window->recordCount(), 0);
        // With no records the list has no selected row, which it reports as -1, and the current
        // record is not checked.
        QCOMPARE(h.list()->selection(), -1);
        for (FieldBox *box : h.window->ui().boxes)
            QVERIFY(box->text().isEmpty());
        for (const QString &name : recordCommandNames())
            QVERIFY2(!enabledNames(*h.window).contains(name), qPrintable(name));
        for (const QString &name : m_alwaysOn)
            QVERIFY2(enabledNames(*h.window).contains(name), qPrintable(name));
    } else {
        // Records count from 1 and list rows from 0, so record 1 is on display while row 0 is
        // selected.
        QCOMPARE(h.window->currentRecord(), 1);
        QCOMPARE(h.list()->selection(), 0);
        QCOMPARE(h.title(), entries.first());
        for (const QString &name : recordCommandNames())
            QVERIFY2(enabledNames(*h.window).contains(name), qPrintable(name));
    }
    // Only the row with four records reaches 999 * 4 = 3996 bytes. Its first record comes from
    // recordBytes("Dune"), which fills in a description and a price as well; the blank record has
    // neither.
    if (bytes.size() >= 999 * 4) {
        QCOMPARE(h.box(QStringLiteral("txtDescription"))->text(),
                 QStringLiteral("About Dune\nSecond line"));
        QCOMPARE(h.box(QStringLiteral("txtPrice"))->text(), QStringLiteral("9.95"));
    }
}

void TestMainWindow::blankAuthorShowsEmpty()
{
    WindowHarness h;
    BookRecord record = makeRecord("Title");
    // Blanks that fill a field must not reach the box, or the user would have to delete them
    // before typing. The type below shows the limit of that trimming: its two leading spaces are
    // content and stay.
    record.SetField(Field::Author, QByteArray(100, ' '));
    record.SetField(Field::Type, "  Spaced");
    h.fixture.writeBytes(record.bytes().toByteArray());
    h.start();
    QCOMPARE(h.box(QStringLiteral("txtAuthor"))->text(), QString());
    QCOMPARE(h.box(QStringLiteral("txtType"))->text(), QStringLiteral("  Spaced"));
}

void TestMainWindow::indicator_data()
{
    // These rows call the formatting function directly, without a window. Two spaces stand before
    // each number whatever its length, and "0 of 0" is still spelled out here although an empty
    // catalogue shows a blank indicator.
    QTest::addColumn<int>("record");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("text");
    QTest::newRow("1 of 1") << 1 << 1 << "Record  1 of  1";
    QTest::newRow("3 of 12") << 3 << 12 << "Record  3 of  12";
    QTest::newRow("10 of 125") << 10 << 125 << "Record  10 of  125";
    QTest::newRow("0 of 0") << 0 << 0 << "Record  0 of  0";
}

void TestMainWindow::indicator()
{
    QFETCH(int, record);
    QFETCH(int, count);
    QFETCH(QString, text);
    QCOMPARE(recordIndicator(record, count), text);
}

void TestMainWindow::recordCommandsAreExactlyThirty()
{
    WindowHarness h;
    h.start();
    // No file was written, so the catalogue is empty and this snapshot has the record commands
    // off. It is the state that DisableRecordCommands() must bring back at the end.
    const QStringList off = enabledNames(*h.window);
    h.window->EnableRecordCommands();
    const QStringList on = enabledNames(*h.window);
    QStringList expected = recordCommandNames();
    // Checks the expected list itself first. Otherwise a name dropped both from that list and from
    // the window's enabling code would go unnoticed.
    QCOMPARE(expected.size(), 30);
    expected.sort();
    // Comparing whole differences finds a command that was left off and also a control that was
    // switched on without belonging to the group. The check after it makes sure that enabling
    // turned nothing off.
    QCOMPARE(difference(on, off), expected);
    QVERIFY(difference(off, on).isEmpty());
    h.window->DisableRecordCommands();
    QCOMPARE(enabledNames(*h.window), off);
}

void TestMainWindow::menuItems_data()
{
    // The states are those of a window that has just opened on one record and is not being edited:
    // record commands on, the Edit menu off. Captions are compared exactly, with their & marks and
    // trailing spaces, and an empty shortcut means the item has none.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("shortcut");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("checked");

    QTest::newRow("mnuFileBackup") << "mnuFileBackup"
                                   << "&Create Backup"
                                   << "" << true << false;
    QTest::newRow("mnuFileRestore") << "mnuFileRestore"
                                    << "&Restore Backup"
                                    << "" << true << false;
    QTest::newRow("mnuFileExit") << "mnuFileExit"
                                 << "&Exit"
                                 << "" << true << false;
    QTest::newRow("mnuEditCopy") << "mnuEditCopy"
                                 << "&Copy      "
                                 << "Ctrl+C" << false << false;
    QTest::newRow("mnuEditCut") << "mnuEditCut"
                                << "C&ut"
                                << "Ctrl+X" << false << false;
    QTest::newRow("mnuEditPaste") << "mnuEditPaste"
                                  << "&Paste"
                                  << "Ctrl+V" << false << false;
    QTest::newRow("mnuEditDelete") << "mnuEditDelete"
                                   << "&Delete"
                                   << "" << false << false;
    QTest::newRow("mnuRecordAdd") << "mnuRecordAdd"
                                  << "&Add ..."
                                  << "Ctrl+A" << true << false;
    QTest::newRow("mnuRecordDelete") << "mnuRecordDelete"
                                     << "&Delete"
                                     << "Ctrl+D" << true << false;
    QTest::newRow("mnuRecordSearch") << "mnuRecordSearch"
                                     << "&Search ...  "
                                     << "Ctrl+S" << true << false;
    QTest::newRow("mnuRecordPrint") << "mnuRecordPrint"
                                    << "&Print"
                                    << "Ctrl+P" << true << false;
    QTest::newRow("mnuRecordFirst") << "mnuRecordFirst"
                                    << "&First"
                                    << "" << true << false;
    QTest::newRow("mnuRecordLast") << "mnuRecordLast"
                                   << "&Last"
                                   << "" << true << false;
    QTest::newRow("mnuRecordPrevious") << "mnuRecordPrevious"
                                       << "P&revious"
                                       << "" << true << false;
    QTest::newRow("mnuRecordNext") << "mnuRecordNext"
                                   << "&Next "
                                   << "" << true << false;
    QTest::newRow("mnuRecordGoto") << "mnuRecordGoto"
                                   << "&Goto ..."
                                   << "" << true << false;
    QTest::newRow("mnuRecordType") << "mnuRecordType"
                                   << "Display records by &Type ..."
                                   << "" << true << false;
    QTest::newRow("mnuRecordDisplay") << "mnuRecordDisplay"
                                      << "Display sorted &Index ..."
                                      << "" << true << false;
    // The checked items show the options a window starts with: normal font, bold index, tool bar
    // and status bar shown, no white background. colorsAndFonts() looks at the fonts that go with
    // the first two.
    QTest::newRow("mnuOptionNormal") << "mnuOptionNormal"
                                     << "Font &Normal"
                                     << "" << true << true;
    QTest::newRow("mnuOptionBold") << "mnuOptionBold"
                                   << "Font &Bold"
                                   << "" << true << false;
    QTest::newRow("mnuOptionItalic") << "mnuOptionItalic"
                                     << "Font &Italic"
                                     << "" << true << false;
    QTest::newRow("mnuOptionIndex") << "mnuOptionIndex"
                                    << "In&dex Font Bold"
                                    << "" << true << true;
    QTest::newRow("mnuOptionToolbar") << "mnuOptionToolbar"
                                      << "&Tool Bar"
                                      << "" << true << true;
    QTest::newRow("mnuOptionStatus") << "mnuOptionStatus"
                                     << "&Status Bar"
                                     << "" << true << true;
    QTest::newRow("mnuOptionWhite") << "mnuOptionWhite"
                                    << "&White background"
                                    << "" << true << false;
    QTest::newRow("mnuAboutHelp") << "mnuAboutHelp"
                                  << "&ShelfMark Help"
                                  << "" << true << false;
    QTest::newRow("mnuAboutAbout") << "mnuAboutAbout"
                                   << "&About"
                                   << "" << true << false;
}

void TestMainWindow::menuItems()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QString, shortcut);
    QFETCH(bool, enabled);
    QFETCH(bool, checked);

    WindowHarness h;
    h.fixture.writeTitles({QStringLiteral("A")});
    h.start();
    QAction *item = h.action(name);
    // A failed QVERIFY leaves the test function, so a misspelt name fails here instead of being
    // used as a null pointer below.
    QVERIFY(item);
    QCOMPARE(item->text(), caption);
    // PortableText gives "Ctrl+C" in the same spelling on every platform and in every language;
    // the native form could differ from the table.
    QCOMPARE(item->shortcut().toString(QKeySequence::PortableText), shortcut);
    QCOMPARE(item->isEnabled(), enabled);
    QCOMPARE(item->isChecked(), checked);
}

void TestMainWindow::menuOrder()
{
    WindowHarness h;
    h.start(false);
    QStringList titles;
    QStringList menus;
    for (QAction *top : h.window->menuBar()->actions()) {
        titles.append(top->text());
        QStringList items;
        // Separators stay in the list, marked with a leading "-", so a moved or lost dividing line
        // fails the comparison just as a moved item does.
        for (QAction *item : top->menu()->actions())
            items.append(item->isSeparator() ? QStringLiteral("-") + item->objectName()
                                             : item->objectName());
        menus.append(top->menu()->objectName() + QStringLiteral(": ") + items.join(u' '));
    }
    QCOMPARE(titles, QStringList({"&File", "&Edit", "&Record", "&Options", "&Help"}));
    QCOMPARE(
        menus,
        QStringList({
            "mnuFile: mnuFileBackup mnuFileRestore mnuFileImport mnuFileExport -barFile1 "
            "mnuFileExit",
            "mnuEdit: mnuEditCopy mnuEditCut mnuEditPaste mnuEditDelete",
            "mnuRecord: mnuRecordAdd mnuRecordDelete mnuRecordSearch mnuRecordPrint -barRecord1 "
            "mnuRecordFirst mnuRecordLast mnuRecordPrevious mnuRecordNext mnuRecordGoto "
            "-barRecord2 "
            "mnuRecordType mnuRecordDisplay",
            "mnuOption: mnuOptionNormal mnuOptionBold mnuOptionItalic -mnuOptionBar mnuOptionIndex "
            "-barOption1 mnuOptionToolbar mnuOptionStatus -barOption2 mnuOptionWhite",
            "mnuAbout: mnuAboutHelp -barAbout1 mnuAboutAbout",
        }));
}

void TestMainWindow::layout_data()
{
    // Pixel places of twip positions at 15 twips to the pixel.
    QTest::addColumn<QString>("name");
    // Geometry is relative to the control's parent, not to the window, so (0, 0) for imgBackup is
    // the corner of whatever holds it. At 15 twips to the pixel, a left edge of 24 pixels stands
    // for 360 twips.
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<bool>("visible");
    // The two logos share a corner, and only this one is visible at the start. Hidden controls are
    // checked for place as well, since they must be right when they appear.
    QTest::newRow("imgLogo") << "imgLogo" << QRect(8, 8, 264, 89) << true;
    QTest::newRow("imgLogo2") << "imgLogo2" << QRect(8, 8, 264, 87) << false;
    QTest::newRow("picToolbar") << "picToolbar" << QRect(24, 120, 225, 65) << true;
    QTest::newRow("imgBackup") << "imgBackup" << QRect(0, 0, 32, 32) << true;
    QTest::newRow("imgGoto") << "imgGoto" << QRect(192, 0, 32, 32) << true;
    QTest::newRow("imgExit") << "imgExit" << QRect(192, 32, 32, 32) << true;
    QTest::newRow("imgAddDown") << "imgAddDown" << QRect(128, 32, 32, 32) << false;
    QTest::newRow("lblSort") << "lblSort" << QRect(168, 100, 65, 15) << false;
    QTest::newRow("lblPrevious") << "lblPrevious" << QRect(56, 188, 45, 15) << false;
    QTest::newRow("lstContents") << "lstContents" << QRect(24, 216, 233, 212) << true;
    QTest::newRow("Shape10") << "Shape10" << QRect(22, 214, 235, 215) << true;
    QTest::newRow("Shape11") << "Shape11" << QRect(22, 134, 235, 299) << false;
    // The right-hand column ends on one line: 280 + 337, 552 + 65 and 536 + 81 all give 617, and
    // so does the status panel. A change to one width or left edge needs the matching change in
    // the other.
    QTest::newRow("txtTitle") << "txtTitle" << QRect(280, 24, 337, 25) << true;
    QTest::newRow("txtYear") << "txtYear" << QRect(552, 72, 65, 25) << true;
    QTest::newRow("txtDescription") << "txtDescription" << QRect(280, 184, 337, 97) << true;
    QTest::newRow("txtPrice") << "txtPrice" << QRect(536, 352, 81, 25) << true;
    QTest::newRow("imgOK") << "imgOK" << QRect(104, 368, 73, 33) << false;
    QTest::newRow("imgStatus") << "imgStatus" << QRect(280, 400, 337, 29) << true;
    QTest::newRow("lblRecord") << "lblRecord" << QRect(288, 408, 105, 17) << true;
    QTest::newRow("lblStatus3") << "lblStatus3" << QRect(432, 408, 177, 17) << true;
}

void TestMainWindow::layout()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(bool, visible);
    WindowHarness h;
    h.start();
    QWidget *control = h.find(name);
    QVERIFY(control);
    QCOMPARE(control->geometry(), geometry);
    // isVisibleTo() asks whether the control would be seen if the window were, so the answer
    // depends on the control and the parents between them, not on the window being on screen.
    QCOMPARE(control->isVisibleTo(h.window.get()), visible);
}

void TestMainWindow::colorsAndFonts()
{
    WindowHarness h;
    h.start();
    const QColor cyan(0, 255, 255);
    // Text boxes and the list paint their background with the Base role, the canvas and the labels
    // with Window, so each check has to ask for the role that its control uses.
    QCOMPARE(h.box(QStringLiteral("txtTitle"))->palette().color(QPalette::Base), cyan);
    QCOMPARE(h.list()->palette().color(QPalette::Base), cyan);
    QVERIFY(h.list()->font().bold());
    QVERIFY(!h.box(QStringLiteral("txtAuthor"))->font().bold());
    // The size is a fraction, so it is read with pointSizeF(); pointSize() would give a whole
    // number.
    QCOMPARE(h.box(QStringLiteral("txtAuthor"))->font().pointSizeF(), 8.25);
    QCOMPARE(h.window->ui().canvas->palette().color(QPalette::Window), QColor(192, 192, 192));
    QCOMPARE(h.label(QStringLiteral("lblNext"))->palette().color(QPalette::Window),
             QColor(255, 255, 128));
    QCOMPARE(h.label(QStringLiteral("lblStatus2"))->palette().color(QPalette::WindowText),
             QColor(255, 0, 0));
    QVERIFY(h.label(QStringLiteral("lblLabel(8)"))->font().bold());
    QCOMPARE(h.label(QStringLiteral("lblLabel(8)"))->text(), QStringLiteral("Index"));
    QCOMPARE(h.label(QStringLiteral("lblLabel(7)"))->text(), QStringLiteral("No. of pages"));
    QCOMPARE(h.find<QPushButton>(QStringLiteral("imgOK"))->text(), QStringLiteral("&Update"));
    QCOMPARE(h.box(QStringLiteral("txtDescription"))->verticalScrollBarPolicy(),
             Qt::ScrollBarAlwaysOn);
    QCOMPARE(h.box(QStringLiteral("txtTitle"))->maxLength(), 70);
    QCOMPARE(h.box(QStringLiteral("txtDescription"))->maxLength(), 650);
}

void TestMainWindow::tabOrderSkipsTheTypeBox()
{
    WindowHarness h;
    h.fixture.writeTitles({QStringLiteral("A")});
    h.start();
    // Keyboard focus can only be checked in an active window. Without the wait, focusWidget()
    // might still be null when the first comparison reads it.
    QApplication::setActiveWindow(h.window.get());
    QVERIFY(QTest::qWaitForWindowActive(h.window.get()));
    QCOMPARE(QApplication::focusWidget(),
             static_cast<QWidget *>(h.box(QStringLiteral("txtTitle"))));
    // The type box is disabled, as startup() verifies, and Tab stops only at enabled controls, so
    // the next stop after ISBN is Pages.
    h.box(QStringLiteral("txtISBN"))->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(),
             static_cast<QWidget *>(h.box(QStringLiteral("txtPages"))));
    h.box(QStringLiteral("txtPrice"))->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // From here each Tab goes to whatever has the focus, so the checks follow one unbroken chain
    // from Price through the list and the toolbar and round to the title again.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(h.list()));
    // The toolbar comes next; Update, hidden outside editing, is passed over.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), h.find(QStringLiteral("picToolbar")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(),
             static_cast<QWidget *>(h.box(QStringLiteral("txtTitle"))));

    // While editing, the list and the toolbar are hidden and Update follows Price.
    QTest::keyClick(h.box(QStringLiteral("txtPrice")), Qt::Key_A);
    // Sending a key straight to a widget does not give it the focus, so Price needs the focus
    // before the Tab that should lead from it to Update.
    h.box(QStringLiteral("txtPrice"))->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), h.find(QStringLiteral("imgOK")));
}

void TestMainWindow::longIndicatorIsWholeAndCoversNothing()
{
    // 100 000 records, sparse but for the last, which has a title of its own so that the
    // pick after Last finds it.
    WindowHarness h;
    // Creates the file empty so that it can be opened and extended by hand.
    h.fixture.writeBytes(QByteArray());
    QFile file(h.fixture.path());
    QVERIFY(file.open(QIODevice::ReadWrite));
    // Record 100000 starts after 99999 records of 999 bytes, at offset 99899001. Writing there
    // makes the file 99900000 bytes long, and the space before it reads as zero bytes without
    // being written.
    QVERIFY(file.seek(qint64(99999) * 999));
    QCOMPARE(file.write(recordBytes("Last")), qint64(999));
    // QFile may hold written bytes in its own buffer. The file has to be closed before start(), or
    // the window could load it without its last record.
    file.close();
    h.start();
    h.action(QStringLiteral("mnuRecordLast"))->trigger();
    QCOMPARE(h.indicator(), QStringLiteral("Record  100000 of  100000"));

    QWidget *canvas = h.window->ui().canvas;
    QLabel *indicator = h.window->ui().lblRecord;
    // Measures the text as the label lays it out. With word wrap the rectangle has the label's
    // width and a height far beyond need, so only the width makes lines break; without wrap the
    // text is a single line.
    const QRect needed =
        indicator->wordWrap() ? indicator->fontMetrics().boundingRect(
            QRect(0, 0, indicator->width(), 100000), Qt::TextWordWrap, indicator->text())
                              : indicator->fontMetrics().boundingRect(indicator->text());
    QVERIFY(needed.width() <= indicator->width());
    QVERIFY(needed.height() <= indicator->height());
    // Growing the indicator must not push it over its neighbours: text that fits its own label
    // could still hide the clock or another status label.
    for (const char *name : {"lblStatus", "lblStatus2", "lblStatus3"})
        QVERIFY2(!indicator->geometry().intersects(h.find(QString::fromLatin1(name))->geometry()),
                 name);
    // bottom() is the last pixel row inside the label, so it has to be less than the height. Using
    // the canvas's minimum height means the text is whole even when the window is as small as it
    // can get.
    QVERIFY(indicator->geometry().bottom() < canvas->minimumHeight());

    // The largest count the file can give fits as well.
    QLabel longest;
    // A label that is never shown, given the indicator's font and word wrap, stands in for it.
    // heightForWidth() then tells how tall the text would be at the real label's width, with no
    // need for a file of that size.
    longest.setFont(indicator->font());
    longest.setWordWrap(true);
    longest.setText(recordIndicator(2147483647, 2147483647));
    QVERIFY(indicator->y() + longest.heightForWidth(indicator->width()) < canvas->minimumHeight());
}

void TestMainWindow::windowShortcutsWinOverTheBox()
{
    WindowHarness h;
    h.fixture.writeTitles({QStringLiteral("A")});
    h.start();
    QApplication::setActiveWindow(h.window.get());
    QVERIFY(QTest::qWaitForWindowActive(h.window.get()));
    FieldBox *title = h.box(QStringLiteral("txtTitle"));
    title->setFocus();
    // Add, Delete, Search and Print open their dialog or question: leave each without a change.
    const auto cancel = [](QDialog &dialog) {
        // Command2 is the button that leaves these dialogs without acting; the other one,
        // Command1, would carry the command out and change the catalogue.
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("Command2")),
                          Qt::LeftButton);
    };
    // Queued in the order in which the loop brings them up: Add's dialog, Delete's question, then
    // the dialogs of Search and Print. A change to the order of names in the loop needs the same
    // change here.
    h.platform.onNextDialog(cancel);
    h.platform.answerNext(MessageAnswer::No);
    h.platform.onNextDialog(cancel);
    h.platform.onNextDialog(cancel);
    for (const char *name :
         {"mnuRecordAdd", "mnuRecordDelete", "mnuRecordSearch", "mnuRecordPrint"}) {
        QAction *item = h.action(QString::fromLatin1(name));
        // A new spy for each item, so its count starts at zero and must be exactly 1 after the
        // key.
        QSignalSpy triggered(item, &QAction::triggered);
        // The keys go to the title box, which has the focus. A text box normally takes Ctrl+A as
        // Select All, so this shows that the window's command comes first.
        QTest::keySequence(title, item->shortcut());
        QCOMPARE(triggered.count(), 1);
    }
    QCOMPARE(title->text(), QStringLiteral("A"));
    // A disabled item's shortcut does nothing through the menu.
    QSignalSpy copied(h.action(QStringLiteral("mnuEditCopy")), &QAction::triggered);
    QTest::keySequence(title, QKeySequence(QStringLiteral("Ctrl+C")));
    QCOMPARE(copied.count(), 0);
}

void TestMainWindow::popups()
{
    WindowHarness h;
    h.start();
    QMenu *record = h.window->ui().mnuRecord;
    QMenu *options = h.window->ui().mnuOption;

    // The window has an empty catalogue here, and the pop-up must open all the same, with Add
    // available and Delete not.
    rightRelease(h.window->ui().canvas, barePoint(h.window->ui().canvas));
    QVERIFY(record->isVisible());
    QVERIFY(h.action(QStringLiteral("mnuRecordAdd"))->isEnabled());
    QVERIFY(!h.action(QStringLiteral("mnuRecordDelete"))->isEnabled());
    // Hidden after each check, so that the next isVisible() can only be true because of its own
    // click.
    record->hide();

    // In a scrolling list the mouse events arrive at the viewport, the inner widget that shows the
    // rows, so the click has to be sent there.
    rightRelease(h.list()->viewport());
    QVERIFY(record->isVisible());
    record->hide();

    // A control on the background does not pass its right click on to it.
    auto *update = h.find<QPushButton>(QStringLiteral("imgOK"));
    // Update is hidden outside editing. It is shown by hand for this one click and hidden again
    // afterwards.
    update->show();
    rightRelease(update);
    QVERIFY(!record->isVisible());
    update->hide();

    // Only the First button has a pop-up, and it is the Options menu.
    h.window->EnableRecordCommands();
    rightRelease(h.label(QStringLiteral("imgNext")));
    QVERIFY(!record->isVisible() && !options->isVisible());
    rightRelease(h.label(QStringLiteral("imgFirst")));
    QVERIFY(options->isVisible());
    options->hide();
    QCOMPARE(h.platform.events(), QStringList());
}

void TestMainWindow::clockTicks()
{
    WindowHarness h;
    // The fixed time is set before the start, so the clock has one known text to show from its
    // first reading on.
    h.platform.setTime(QTime(9, 5, 7));
    h.start();
    QCOMPARE(h.window->ui().Timer1->interval(), 1000);
    // The label may not be filled until the timer first fires, a second after the start, so the
    // check repeats for up to five seconds instead of reading once.
    QTRY_COMPARE_WITH_TIMEOUT(h.label(QStringLiteral("lblStatus3"))->text(),
                              clockText(QTime(9, 5, 7)), 5000);
    // The label was compared with clockText()'s own result, which would match even if that
    // function were wrong. This pins minutes and seconds to two digits and leaves the form of the
    // hour open.
    QVERIFY(clockText(QTime(9, 5, 7)).contains(QStringLiteral("05:07")));
}

void TestMainWindow::exitAndFrameCloseEndTheWindow_data()
{
    // Three ways out that must end alike: the window gone, no question or message, and the file's
    // bytes unchanged.
    QTest::addColumn<QString>("how");
    QTest::newRow("menu") << "menu";
    QTest::newRow("toolbar") << "toolbar";
    QTest::newRow("frame") << "frame";
}

void TestMainWindow::exitAndFrameCloseEndTheWindow()
{
    QFETCH(QString, how);
    WindowHarness h;
    h.fixture.writeTitles({QStringLiteral("A"), QStringLiteral("B")});
    const QByteArray before = h.fixture.bytes();
    h.start();
    if (how == QLatin1String("menu"))
        h.action(QStringLiteral("mnuFileExit"))->trigger();
    else if (how == QLatin1String("toolbar"))
        QTest::mouseClick(h.label(QStringLiteral("imgExit")), Qt::LeftButton);
    else
        h.window->close();
    QVERIFY(!h.window->isVisible());
    QCOMPARE(h.platform.events(), QStringList());
    QCOMPARE(h.fixture.bytes(), before);
}

void TestMainWindow::readOnlyCatalogue()
{
    WindowHarness h;
    h.fixture.writeTitles({QStringLiteral("A"), QStringLiteral("B")});
    const QByteArray before = h.fixture.bytes();
    {
        // Only Create is made to fail, so the records can still be read and the window falls back
        // to showing them. The block ends the fault right after the start.
        InjectedFault fault(FileOp::Create, EACCES);
        // The notice appears while start() runs, so its answer must be queued first.
        h.platform.answerNext(MessageAnswer::Ok);
        h.start();
    }
    // Comparing the full event list fixes the order, beep before notice, and rules out a second
    // message.
    QCOMPARE(h.platform.events(),
             QStringList({"beep", notice(QStringLiteral("Cannot open BOOK.DAT for changes:\n%1.\n\n"
                                                        "The catalogue is shown for reading only; "
                                                        "no change can be stored.")
                                             .arg(QString::fromLocal8Bit(strerror(EACCES))))}));
    // The fault is over by now, yet the catalogue stays read-only: being refused at the start
    // holds for the session shown here, while browsing goes on as usual.
    QVERIFY(!h.window->catalogue().isWritable());
    QCOMPARE(h.window->recordCount(), 2);
    QCOMPARE(h.list()->entries(), QStringList({"A", "B"}));
    h.action(QStringLiteral("mnuRecordNext"))->trigger();
    QCOMPARE(h.title(), QStringLiteral("B"));
    QCOMPARE(h.fixture.bytes(), before);
}

void TestMainWindow::folderInPlaceOfTheCatalogue()
{
    WindowHarness h;
    // Makes a directory at the path where the catalogue file belongs, so there is something at
    // that name but nothing that can be read as records.
    QVERIFY(QDir().mkpath(h.fixture.path()));
    h.platform.answerNext(MessageAnswer::Ok);
    h.start();
    QCOMPARE(h.platform.messages().size(), 1);
    QVERIFY(
        h.platform.messages().first().contains(QStringLiteral("starts with an empty catalogue")));
    QCOMPARE(h.window->recordCount(), 0);
    QVERIFY(!h.action(QStringLiteral("mnuRecordNext"))->isEnabled());
}

void TestMainWindow::readFailureWhileBrowsing()
{
    WindowHarness h;
    h.fixture.writeTitles({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    const QByteArray before = h.fixture.bytes();
    h.start();
    {
        // The file loads normally first and reads fail only during this one Next, so the step from
        // record 1 to record 2 is what breaks. The error code has to come back in the message
        // below.
        InjectedFault fault(FileOp::Read, EIO);
        // The number of messages is left open: every one is answered with OK, and only the first
        // is checked for its text.
        h.platform.setAnswerOkByDefault(true);
        h.action(QStringLiteral("mnuRecordNext"))->trigger();
    }
    const QStringList messages = h.platform.messages();
    QVERIFY(!messages.isEmpty());
    QVERIFY2(messages.first().contains(QStringLiteral("Cannot read record 2 of BOOK.DAT:\n")),
             qPrintable(messages.first()));
    QVERIFY(messages.first().contains(QString::fromLocal8Bit(strerror(EIO))));
    // The display keeps the record it had rather than showing half of another.
    QCOMPARE(h.title(), QStringLiteral("A"));
    QCOMPARE(h.indicator(), QStringLiteral("Record  1 of  3"));
    // The current record stays the one on display: an Update now would write record 1.
    QCOMPARE(h.window->currentRecord(), 1);
    // A failed read must not lead to a write, so the file still has to hold the three records as
    // they were.
    QCOMPARE(h.fixture.bytes(), before);
    // Once the file reads again, browsing goes on.
    h.action(QStringLiteral("mnuRecordLast"))->trigger();
    QCOMPARE(h.title(), QStringLiteral("C"));
}

// Supplies main() with a QApplication, which the widgets need. The include after it brings in the
// code that moc generates for the class, needed because the class is declared in a source file and
// not in a header.
QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
