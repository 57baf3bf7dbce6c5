/*
 * Drives the main window through its Options and Edit menu items and checks what the user would
 * see: fonts, colours, positions, clipboard, and the bytes stored in the file. Each test builds
 * its own WindowHarness, writes titles to the fixture before start(), and triggers actions by
 * object name, so menu settings are set up afresh each time. The clipboard is different: it
 * belongs to the application, so tests that depend on it fill it first. Edit items are enabled
 * only while a record is being edited, so their tests type a key in a box before using them.
 */
#include "WindowHarness.h"

#include "Twips.h"
#include "Windows1252.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPushButton>
#include <QTest>

using namespace shelfmark;
using namespace shelfmark::test;

namespace {

const char *const kOptionItems[] = {"mnuOptionNormal", "mnuOptionBold",    "mnuOptionItalic",
                                    "mnuOptionIndex",  "mnuOptionToolbar", "mnuOptionStatus",
                                    "mnuOptionWhite"};

// The result follows the order of kOptionItems, not the order in which items were chosen, and
// callers compare it with a literal list. Reordering the array therefore breaks the expected
// lists.
QStringList checkedItems(const WindowHarness &h)
{
    QStringList checked;
    for (const char *name : kOptionItems) {
        if (h.action(QString::fromLatin1(name))->isChecked())
            checked.append(QString::fromLatin1(name));
    }
    return checked;
}

// Items are triggered in the given order, and one name may appear more than once. For an on/off
// item such as mnuOptionToolbar a second trigger undoes the first, while a style item such as
// mnuOptionBold stays checked.
void choose(const WindowHarness &h, const QStringList &items)
{
    for (const QString &item : items)
        h.action(item)->trigger();
}

// Selects length characters starting at from; a length of 0 only places the caret. Focus is set as
// well because the Edit items act on the field box that has it, as
// editItemsOutsideAFieldBoxDoNothing shows from the other side.
void selectInBox(FieldBox *box, int from, int length)
{
    QTextCursor cursor = box->textCursor();
    cursor.setPosition(from);
    // KeepAnchor leaves the anchor at from and moves just the caret; without it the second call
    // would drop the selection.
    cursor.setPosition(from + length, QTextCursor::KeepAnchor);
    box->setTextCursor(cursor);
    box->setFocus();
}

// The boxes that share the text style and background colour. The title list is not among them: its
// bold font follows mnuOptionIndex, so tests check it separately.
const QStringList kFieldBoxes = {"txtTitle",     "txtAuthor",      "txtYear",
                                 "txtPublisher", "txtDescription", "txtISBN",
                                 "txtType",      "txtPages",       "txtPrice"};

} // namespace

// Qt Test runs the private slots as test functions, in declaration order. A slot ending in _data
// is not a test itself: it fills the table of rows for the slot of the same name, which then runs
// once per row.
class TestOptions : public QObject
{
    Q_OBJECT

private slots:
    void defaults();
    void textStyle_data();
    void textStyle();
    void indexAndBackground();
    void toolbarRoundTrip();
    void statusLine();
    void editingSwitchesTheToolbarAndStatusItems();

    void editCommands_data();
    void editCommands();
    void deleteThenPasteInsertsNothing();
    void pasteIsCutToTheField();
    void editItemsOutsideAFieldBoxDoNothing();
    void outsideEditingTheBoxKeepsItsOwnKeys();
    void editingMessageLiesAboveTheClock();
};

void TestOptions::defaults()
{
    WindowHarness h;
    h.fixture.writeTitles({QStringLiteral("One")});
    h.start();
    QCOMPARE(checkedItems(h), (QStringList{"mnuOptionNormal", "mnuOptionIndex", "mnuOptionToolbar",
                                           "mnuOptionStatus"}));
    // Bold here comes from mnuOptionIndex being on by default, while the boxes below are plain
    // because mnuOptionNormal is.
    QVERIFY(h.list()->font().bold());
    for (const QString &name : kFieldBoxes) {
        QVERIFY(!h.box(name)->font().bold());
        QVERIFY(!h.box(name)->font().italic());
        QCOMPARE(h.box(name)->palette().color(QPalette::Base), QColor(0, 255, 255));
    }
}

// The three styles exclude each other, so one name in the checked column is enough: italic after
// bold gives italic alone, not bold italic.
void TestOptions::textStyle_data()
{
    QTest::addColumn<QStringList>("chosen");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<QString>("checked");
    QTest::newRow("bold") << QStringList{"mnuOptionBold"} << true << false << "mnuOptionBold";
    QTest::newRow("bold twice") << QStringList{"mnuOptionBold", "mnuOptionBold"} << true << false
                                << "mnuOptionBold";
    QTest::newRow("italic after bold")
        << QStringList{"mnuOptionBold", "mnuOptionItalic"} << false << true << "mnuOptionItalic";
    QTest::newRow("normal again") << QStringList{"mnuOptionItalic", "mnuOptionNormal"} << false
                                  << false << "mnuOptionNormal";
    // One trigger is enough for this row, since Normal is already checked when the window starts.
    QTest::newRow("normal twice") << QStringList{"mnuOptionNormal"} << false << false
                                  << "mnuOptionNormal";
}

void TestOptions::textStyle()
{
    QFETCH(QStringList, chosen);
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    QFETCH(QString, checked);
    WindowHarness h;
    h.fixture.writeTitles({QStringLiteral("One")});
    h.start();
    choose(h, chosen);
    // The style item comes first because kOptionItems lists the styles first; the other three
    // names are defaults that a style change must leave alone.
    QCOMPARE(checkedItems(h),
             (QStringList{checked, "mnuOptionIndex", "mnuOptionToolbar", "mnuOptionStatus"}));
    // All nine, the disabled type box too; name and size stay.
    QVERIFY(!h.box(QStringLiteral("txtType"))->isEnabled());
    for (const QString &name : kFieldBoxes) {
        const QFont font = h.box(name)->font();
        QCOMPARE(font.bold(), bold);
        QCOMPARE(font.italic(), italic);
        QCOMPARE(font.pointSizeF(), 8.25);
    }
}

// Switches both options away from their defaults and back. Index changes the list's font only,
// while White changes the background of the list and of the boxes, from cyan to white.
void TestOptions::indexAndBackground()
{
    WindowHarness h;
    h.fixture.writeTitles({QStringLiteral("One")});
    h.start();
    choose(h, {"mnuOptionIndex", "mnuOptionWhite"});
    QVERIFY(!h.list()->font().bold());
    QCOMPARE(h.list()->palette().color(QPalette::Base), QColor(255, 255, 255));
    for (const QString &name : kFieldBoxes)
        QCOMPARE(h.box(name)->palette().color(QPalette::Base), QColor(255, 255, 255));
    choose(h, {"mnuOptionIndex", "mnuOptionWhite"});
    QVERIFY(h.list()->font().bold());
    QCOMPARE(h.list()->palette().color(QPalette::Base), QColor(0, 255, 255));
    QCOMPARE(h.box(QStringLiteral("txtType"))->palette().color(QPalette::Base),
             QColor(0, 255, 255));
    QCOMPARE(checkedItems(h), (QStringList{"mnuOptionNormal", "mnuOptionIndex", "mnuOptionToolbar",
                                           "mnuOptionStatus"}));
}

void TestOptions::toolbarRoundTrip()
{
    WindowHarness h;
    h.fixture.writeTitles({QStringLiteral("One")});
    h.start();
    QWidget *caption = h.find(QStringLiteral("lblLabel(8)"));
    QWidget *toolbar = h.find(QStringLiteral("picToolbar"));
    QWidget *list = h.list();
    QCOMPARE(caption->y(), twips(2970));
    QCOMPARE(list->height(), twips(3180));
    // Taken before anything moves, because hiding or showing the toolbar may shift the list
    // vertically and change its height, but not its x or width.
    const int listX = list->x();
    const int listWidth = list->width();

    choose(h, {"mnuOptionToolbar"});
    QVERIFY(!h.action(QStringLiteral("mnuOptionToolbar"))->isChecked());
    QVERIFY(toolbar->isHidden());
    // With the toolbar gone the caption rises by 2970 - 1800 = 1170 twips, and the list grows from
    // 3180 to 4450 to use the space.
    QCOMPARE(caption->y(), twips(1800));
    QCOMPARE(list->geometry(), QRect(listX, twips(2040), listWidth, twips(4450)));
    QVERIFY(h.find(QStringLiteral("Shape10"))->isHidden());
    QVERIFY(!h.find(QStringLiteral("Shape11"))->isHidden());

    choose(h, {"mnuOptionToolbar"});
    QVERIFY(!toolbar->isHidden());
    // Shown again, 30 twips off where the window started.
    QCOMPARE(caption->y(), twips(3000));
    // The list ends up 30 twips shorter than at the start (3150 against 3180), matching the
    // caption, which sits 30 lower. The starting layout is therefore not restored exactly, and the
    // test pins that.
    QCOMPARE(list->geometry(), QRect(listX, twips(3240), listWidth, twips(3150)));
    QVERIFY(!h.find(QStringLiteral("Shape10"))->isHidden());
    QVERIFY(h.find(QStringLiteral("Shape11"))->isHidden());
}

// Switching the status line off hides four widgets, but the clock stays shown and only has its
// text turned light gray. Two titles are written so that Next has a record to move to.
void TestOptions::statusLine()
{
    WindowHarness h;
    h.fixture.writeTitles({QStringLiteral("One"), QStringLiteral("Two")});
    h.start();
    QWidget *clock = h.find(QStringLiteral("lblStatus3"));
    choose(h, {"mnuOptionStatus"});
    for (const char *name : {"lblRecord", "lblStatus", "lblStatus2", "imgStatus"})
        QVERIFY2(h.find(QString::fromLatin1(name))->isHidden(), name);
    QCOMPARE(clock->palette().color(QPalette::WindowText), QColor(192, 192, 192));
    QVERIFY(!clock->isHidden());
    // Kept up to date while hidden.
    h.action(QStringLiteral("mnuRecordNext"))->trigger();
    QCOMPARE(h.indicator(), QStringLiteral("Record  2 of  2"));

    choose(h, {"mnuOptionStatus"});
    for (const char *name : {"lblRecord", "lblStatus", "lblStatus2", "imgStatus"})
        QVERIFY2(!h.find(QString::fromLatin1(name))->isHidden(), name);
    QCOMPARE(clock->palette().color(QPalette::WindowText),
             QApplication::palette().color(QPalette::WindowText));
}

void TestOptions::editingSwitchesTheToolbarAndStatusItems()
{
    WindowHarness h;
    h.fixture.writeTitles({QStringLiteral("One"), QStringLiteral("Two")});
    h.start();
    // Both options are switched off before editing starts, so that the checks after Update can
    // tell the chosen state from the default one.
    choose(h, {"mnuOptionToolbar", "mnuOptionStatus"});
    QTest::keyClick(h.box(QStringLiteral("txtAuthor")), Qt::Key_X);
    QVERIFY(!h.action(QStringLiteral("mnuOptionToolbar"))->isEnabled());
    QVERIFY(!h.action(QStringLiteral("mnuOptionStatus"))->isEnabled());
    QVERIFY(h.action(QStringLiteral("mnuOptionWhite"))->isEnabled());
    // The answer has to be queued before the click, because mouseClick delivers the event
    // synchronously and leaves no chance to answer afterwards.
    h.platform.answerNext(MessageAnswer::Ok);
    QTest::mouseClick(h.find<QPushButton>(QStringLiteral("imgOK")), Qt::LeftButton);
    // Back as the options say: the toolbar off (the long outline), the clock light gray.
    QVERIFY(h.find(QStringLiteral("picToolbar"))->isHidden());
    QVERIFY(!h.find(QStringLiteral("Shape11"))->isHidden());
    QVERIFY(h.find(QStringLiteral("Shape10"))->isHidden());
    QCOMPARE(h.find(QStringLiteral("lblStatus3"))->palette().color(QPalette::WindowText),
             QColor(192, 192, 192));
    QVERIFY(h.action(QStringLiteral("mnuOptionToolbar"))->isEnabled());
}

void TestOptions::editCommands_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<bool>("byShortcut"); // the item's Ctrl key in the box, else the menu
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("clipboardBefore");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("clipboard");
    // The author box holds "Author of One". Each row runs from the menu and, where the item
    // has a shortcut, from its key typed in the box, which must do exactly the same.
    const auto row = [](const char *name, const char *item, int from, int length,
                        const QString &clipboardBefore, const QString &text,
                        const QString &clipboard) {
        for (const bool byShortcut : {false, true}) {
            // Delete has no shortcut to type, so it gets the menu row only: five of the six calls
            // below make two rows and this one makes one, 11 in all.
            if (byShortcut && QLatin1String(item) == QLatin1String("mnuEditDelete"))
                continue;
            QTest::addRow("%s%s", name, byShortcut ? ", by its key" : "")
                << QString::fromLatin1(item) << byShortcut << from << length << clipboardBefore
                << text << clipboard;
        }
    };
    row("copy", "mnuEditCopy", 7, 2, "old", "Author of One", "of");
    // Copying with no selection empties the clipboard instead of leaving "old" there.
    row("copy of nothing", "mnuEditCopy", 3, 0, "old", "Author of One", "");
    // Positions count from 0: in "Author of One" the space after "Author" is at 6, so 3 characters
    // from there are " of", and "Author" plus " One" remains.
    row("cut", "mnuEditCut", 6, 3, "old", "Author One", " of");
    row("paste over a selection", "mnuEditPaste", 7, 2, "by\nway of", "Author by\nway of One",
        "by\nway of");
    // The selection is still removed although there is nothing to insert in its place.
    row("paste of an empty clipboard", "mnuEditPaste", 6, 3, "", "Author One", "");
    // Delete also empties the clipboard, so "old" is gone afterwards;
    // deleteThenPasteInsertsNothing relies on this.
    row("delete", "mnuEditDelete", 6, 3, "old", "Author One", "");
}

void TestOptions::editCommands()
{
    QFETCH(QString, item);
    QFETCH(bool, byShortcut);
    QFETCH(int, from);
    QFETCH(int, length);
    QFETCH(QString, clipboardBefore);
    QFETCH(QString, text);
    QFETCH(QString, clipboard);
    WindowHarness h;
    h.fixture.writeTitles({QStringLiteral("One")});
    h.start();
    const QByteArray before = h.fixture.bytes();
    FieldBox *author = h.box(QStringLiteral("txtAuthor"));
    // A space typed and erased again starts editing while leaving the text as it was, so the
    // positions in the row still fit. Editing is needed because trigger() on a disabled action
    // does nothing.
    QTest::keyClick(author, Qt::Key_End);
    QTest::keyClick(author, Qt::Key_Space);
    QTest::keyClick(author, Qt::Key_Backspace);
    QVERIFY(h.action(item)->isEnabled());
    if (clipboardBefore.isEmpty())
        QGuiApplication::clipboard()->clear();
    else
        QGuiApplication::clipboard()->setText(clipboardBefore);
    selectInBox(author, from, length);

    if (byShortcut)
        QTest::keySequence(author, h.action(item)->shortcut());
    else
        h.action(item)->trigger();
    QCOMPARE(author->text(), text);
    QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
    // The cast gives both arguments the same type, which QCOMPARE needs. Focus must stay in the
    // box, so the user can go on typing after a menu command.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(author));
    // The Edit items never write the file; Update then stores the box, and switches them off.
    QCOMPARE(h.fixture.bytes(), before);
    h.platform.answerNext(MessageAnswer::Ok);
    QTest::mouseClick(h.find<QPushButton>(QStringLiteral("imgOK")), Qt::LeftButton);
    BookRecord stored;
    QVERIFY(h.window->catalogue().read(1, stored));
    // The expected text goes through fieldFromBoxText because the stored bytes differ from the box
    // text, for instance where the pasted text contains a line break.
    QCOMPARE(stored.FieldText(Field::Author), fieldFromBoxText(text));
    for (const char *name : {"mnuEditCopy", "mnuEditCut", "mnuEditPaste", "mnuEditDelete"})
        QVERIFY2(!h.action(QString::fromLatin1(name))->isEnabled(), name);
}

// The title goes from "One" to "Ones", then loses its first letter. Since Delete empties the
// clipboard, the "something" placed there beforehand must not turn up when Paste follows.
void TestOptions::deleteThenPasteInsertsNothing()
{
    WindowHarness h;
    h.fixture.writeTitles({QStringLiteral("One")});
    h.start();
    FieldBox *title = h.box(QStringLiteral("txtTitle"));
    QTest::keyClick(title, Qt::Key_End);
    QTest::keyClick(title, Qt::Key_S);
    h.platform.setClipboardText(QStringLiteral("something"));
    selectInBox(title, 0, 1);
    h.action(QStringLiteral("mnuEditDelete"))->trigger();
    QCOMPARE(title->text(), QStringLiteral("nes"));
    selectInBox(title, 3, 0);
    h.action(QStringLiteral("mnuEditPaste"))->trigger();
    QCOMPARE(title->text(), QStringLiteral("nes"));
}

void TestOptions::pasteIsCutToTheField()
{
    // Year holds 4 bytes; a line break counts 2. A character the file cannot hold is stored
    // as "?".
    WindowHarness h;
    h.fixture.writeTitles({QStringLiteral("One")});
    h.start();
    FieldBox *year = h.box(QStringLiteral("txtYear"));
    QTest::keyClick(year, Qt::Key_End);
    // Three backspaces reduce the four-character year to "1", leaving 3 of the 4 bytes free.
    QTest::keyClick(year, Qt::Key_Backspace);
    QTest::keyClick(year, Qt::Key_Backspace);
    QTest::keyClick(year, Qt::Key_Backspace);
    QCOMPARE(year->text(), QStringLiteral("1"));
    h.platform.setClipboardText(QStringLiteral("\u20AC\u4E00\nxyz"));
    selectInBox(year, 1, 0);
    h.action(QStringLiteral("mnuEditPaste"))->trigger();
    // "1", the euro sign and the Chinese character take one byte each, 3 in all. The line break
    // needs 2 more, which would make 5, so the paste stops there; the "x" behind it is not pulled
    // forward into the free byte.
    QCOMPARE(year->text(), QStringLiteral("1\u20AC\u4E00"));
    h.platform.answerNext(MessageAnswer::Ok);
    QTest::mouseClick(h.find<QPushButton>(QStringLiteral("imgOK")), Qt::LeftButton);
    BookRecord stored;
    QVERIFY(h.window->catalogue().read(1, stored));
    // 0x80 is the euro sign in Windows-1252. The "?" appears only in the file: the box itself
    // still showed the original character.
    QCOMPARE(stored.FieldText(Field::Year), QByteArray("1\x80?"));
}

void TestOptions::editItemsOutsideAFieldBoxDoNothing()
{
    WindowHarness h;
    h.fixture.writeTitles({QStringLiteral("One")});
    h.start();
    // Puts the window in editing mode so that the Edit items are enabled; otherwise the triggers
    // below would do nothing for a different reason and the test would prove little.
    QTest::keyClick(h.box(QStringLiteral("txtTitle")), Qt::Key_X);
    auto *update = h.find<QPushButton>(QStringLiteral("imgOK"));
    update->setFocus();
    h.platform.setClipboardText(QStringLiteral("kept"));
    for (const char *name : {"mnuEditCopy", "mnuEditCut", "mnuEditPaste", "mnuEditDelete"})
        h.action(QString::fromLatin1(name))->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
    QCOMPARE(h.title(), QStringLiteral("xOne"));
    QVERIFY(h.platform.events().isEmpty());
}

void TestOptions::outsideEditingTheBoxKeepsItsOwnKeys()
{
    // With the Edit items off, Ctrl+V is the box's own paste (which also starts editing).
    WindowHarness h;
    h.fixture.writeTitles({QStringLiteral("One")});
    h.start();
    FieldBox *title = h.box(QStringLiteral("txtTitle"));
    QVERIFY(!h.action(QStringLiteral("mnuEditPaste"))->isEnabled());
    h.platform.setClipboardText(QStringLiteral("Z"));
    selectInBox(title, 3, 0);
    QTest::keyClick(title, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(title->text(), QStringLiteral("OneZ"));
}

// Compares two pictures of the same area, one with the clock hidden and one with it shown. Each
// pure red pixel of the message must survive in the second, which holds only if the clock is
// painted underneath.
void TestOptions::editingMessageLiesAboveTheClock()
{
    WindowHarness h;
    h.fixture.writeTitles({QStringLiteral("One")});
    h.start();
    QTest::keyClick(h.box(QStringLiteral("txtTitle")), Qt::Key_X);
    auto *message = h.label(QStringLiteral("lblStatus2"));
    auto *clock = h.label(QStringLiteral("lblStatus3"));
    QCOMPARE(message->text(), QStringLiteral("Editing. Click on Update when done."));
    // A clock text long enough to run under the whole message.
    clock->setText(QString(60, u'8'));
    // geometry() is in the parent's coordinates, so the parent is what gets grabbed; grabbing the
    // label alone would leave out the clock, which is a separate widget.
    const QRect area = message->geometry();
    QWidget *canvas = message->parentWidget();
    clock->hide();
    const QImage alone = canvas->grab(area).toImage();
    clock->show();
    const QImage withClock = canvas->grab(area).toImage();
    int red = 0;
    for (int y = 0; y < alone.height(); ++y) {
        for (int x = 0; x < alone.width(); ++x) {
            // Other colours are skipped, including the blended edges of smoothed letters, which
            // may legitimately change with what lies behind them.
            if (alone.pixelColor(x, y) != QColor(255, 0, 0))
                continue;
            ++red;
            QCOMPARE(withClock.pixelColor(x, y), QColor(255, 0, 0));
        }
    }
    // Without this, a message drawn in another colour or not at all would pass, because the loop
    // would have compared nothing.
    QVERIFY(red > 0);
}

// The .moc include that follows is needed because the Q_OBJECT class is defined in a .cpp file, so
// its generated code has to be compiled here, after the class.
QTEST_MAIN(TestOptions)
#include "tst_options.moc"
