// What the program's own controls do with the characters, keys and mouse buttons they get.
#include "EventLabel.h"
#include "FieldBox.h"
#include "IndexList.h"
#include "PushButton.h"
#include "Windows1252.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

using namespace shelfmark;

// addColumn and QFETCH carry their values by metatype, so each type used as a column of a data
// table must be known as one.
Q_DECLARE_METATYPE(Qt::Key)
Q_DECLARE_METATYPE(Qt::KeyboardModifiers)
Q_DECLARE_METATYPE(Qt::MouseButton)
Q_DECLARE_METATYPE(QKeySequence::StandardKey)

namespace {

// Stands for the window behind a control: records the keys the control lets through.
class KeyCatcher : public QWidget
{
public:
    // In the order they arrive, each with its modifiers.
    QList<QKeyCombination> keys;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        // QTest presses the modifier keys on their own first.
        const int key = event->key();
        // Ctrl+C arrives as Ctrl alone and then as Ctrl+C. Only the second is recorded, so one key
        // click leaves one entry.
        if (key != Qt::Key_Control && key != Qt::Key_Shift && key != Qt::Key_Alt
            && key != Qt::Key_Meta)
            keys.append(event->keyCombination());
    }
};

// Writes a character by its code, so that those that look alike or are invisible can be told apart
// in the tests. ch(0) is a string of one NUL, not an empty string.
QString ch(char16_t c) { return QString(QChar(c)); }

} // namespace

// Every test builds its own controls, so no text, selection or undo step passes from one to the
// next. The clipboard is shared, and the tests that read it fill it first.
class TestInput : public QObject
{
    Q_OBJECT

private slots:
    void fieldTextComesBackAsGiven_data();
    void fieldTextComesBackAsGiven();
    void programTextLeavesNoUndo_data();
    void programTextLeavesNoUndo();
    void everyCodePageByteSurvivesTheBox();
    void typedCharactersComeBackAsTyped();
    void copyKeepsEveryCharacter();
    void pastedFrameMarkersCannotOverfillTheField();
    void pasteLeavesOutNulsAndTakesEveryLineEnd();
    void noQtContextMenu_data();
    void noQtContextMenu();
    void onlyLeftPressesPickInTheList_data();
    void onlyLeftPressesPickInTheList();
    void listLeavesClipboardKeysToTheWindow_data();
    void listLeavesClipboardKeysToTheWindow();
    void focusedPushButtonAnswersEnter_data();
    void focusedPushButtonAnswersEnter();
    void enterElsewhereDoesNotPressTheButton();
    void labelClicksAreLeftButtonOnly_data();
    void labelClicksAreLeftButtonOnly();
};

void TestInput::fieldTextComesBackAsGiven_data()
{
    // The text the box holds when "given" is set; it matters only in the last rows, where one kind
    // of space replaces the other.
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("expected");
    const QString plain = QStringLiteral("Plain title");
    QTest::newRow("ordinary") << QString() << plain << plain;
    // QTextDocument::toPlainText gives a no-break space back as an ordinary one, and a line
    // separator as a line feed, so text() cannot rest on it alone.
    QTest::newRow("no-break space") << QString() << "a" + ch(0xA0) + "b"
                                    << "a" + ch(0xA0) + "b";
    QTest::newRow("line separator") << QString() << "a" + ch(0x2028) + "b"
                                    << "a" + ch(0x2028) + "b";
    QTest::newRow("vertical tab") << QString() << "a" + ch(0x0B) + "b"
                                  << "a" + ch(0x0B) + "b";
    QTest::newRow("tab") << QString() << QStringLiteral("a\tb") << QStringLiteral("a\tb");
    // Two breaks in a row and one at the end: empty paragraphs must not be lost.
    QTest::newRow("line break") << QString() << QStringLiteral("a\n\nb\n")
                                << QStringLiteral("a\n\nb\n");
    // The document keeps these only as a break between paragraphs: they read back as one.
    QTest::newRow("paragraph separator")
        << QString() << "a" + ch(0x2029) + "b" << QStringLiteral("a\nb");
    QTest::newRow("carriage return")
        << QString() << QStringLiteral("a\rb") << QStringLiteral("a\nb");
    // The pair is one break, not two.
    QTest::newRow("cr lf") << QString() << QStringLiteral("a\r\nb") << QStringLiteral("a\nb");
    // Frame markers would split the paragraph: they show as the replacement character.
    QTest::newRow("frame start") << QString() << "a" + ch(0xFDD0) + "b"
                                 << "a" + ch(0xFFFD) + "b";
    QTest::newRow("frame end") << QString() << "a" + ch(0xFDD1) + "b"
                               << "a" + ch(0xFFFD) + "b";
    // A change of one space for the other is a change.
    QTest::newRow("space over no-break space")
        << "a" + ch(0xA0) + "b" << QStringLiteral("a b") << QStringLiteral("a b");
    QTest::newRow("no-break space over space") << QStringLiteral("a b") << "a" + ch(0xA0) + "b"
                                               << "a" + ch(0xA0) + "b";
}

void TestInput::fieldTextComesBackAsGiven()
{
    QFETCH(QString, before);
    QFETCH(QString, given);
    QFETCH(QString, expected);
    FieldBox box(70);
    box.setText(before);
    // The second call must see the two spaces as different. If it compared normalised texts and
    // returned early, the old space would stay.
    box.setText(given);
    QCOMPARE(box.text(), expected);
}

void TestInput::programTextLeavesNoUndo_data()
{
    // The text set after the typing, in place of the next record's value.
    QTest::addColumn<QString>("next");
    // The next record may hold just what the user typed into this one.
    QTest::newRow("the typed text again") << QStringLiteral("1996");
    QTest::newRow("another text") << QStringLiteral("2001");
}

// Types over a value and then sets another from the program, as moving to another record does. An
// undo step that outlived the change would bring the former record's text into the new one.
void TestInput::programTextLeavesNoUndo()
{
    QFETCH(QString, next);
    FieldBox box(4);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    box.setText(QStringLiteral("1995"));
    QTest::keyClick(&box, Qt::Key_End);
    // The box is full at four characters, so one has to go before the 6 fits: 1995, 199, 1996.
    QTest::keyClick(&box, Qt::Key_Backspace);
    QTest::keyClick(&box, Qt::Key_6);
    // Without an undo step at this point, the checks below would prove nothing.
    QVERIFY(box.document()->isUndoAvailable());

    // In the first row the box already holds 1996. setText must clear the undo steps all the same
    // and may not return early because the text is equal.
    box.setText(next);
    QVERIFY(!box.document()->isUndoAvailable());
    QVERIFY(!box.document()->isModified());
    QTest::keyClick(&box, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(box.text(), next);
}

// Sends 253 of the 256 byte values through the box and back. Bytes without a character in
// Windows-1252, such as 0x81, must return too, so boxTextFromField cannot turn them all into one
// replacement character.
void TestInput::everyCodePageByteSurvivesTheBox()
{
    FieldBox box(70);
    for (int byte = 0; byte < 256; ++byte) {
        // A lone 13 or 10 is a line break in the box and goes back to the file as 13, 10; a NUL
        // is never stored.
        if (byte == 10 || byte == 13 || byte == 0)
            continue;
        // The letters keep the byte away from both ends of the value.
        const QByteArray field = QByteArray("x") + char(byte) + "y";
        box.setText(boxTextFromField(field));
        // As hex, a failure shows control bytes legibly.
        QCOMPARE(fieldFromBoxText(box.text()).toHex(), field.toHex());
    }
}

void TestInput::typedCharactersComeBackAsTyped()
{
    FieldBox box(70);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QTest::keyClicks(&box, "a" + ch(0xA0) + "b");
    // Shift+Return is a line break like any other.
    QTest::keyClick(&box, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(&box, QStringLiteral("c"));
    // Qt's text controls put in U+2028 for Shift+Return, and text() returns that character
    // unchanged. The line feed expected here therefore shows that the box makes an ordinary break
    // of the key.
    QCOMPARE(box.text(), "a" + ch(0xA0) + "b\nc");
}

void TestInput::copyKeepsEveryCharacter()
{
    const QString text = "a" + ch(0xA0) + "b" + ch(0x2028) + "c\nd";
    FieldBox from(70);
    from.setText(text);
    from.selectAll();
    from.copy();
    // The clipboard is checked before pasting, so that a fault in copying cannot be hidden by an
    // opposite one in pasting.
    QCOMPARE(QApplication::clipboard()->text(), text);
    FieldBox to(70);
    to.paste();
    QCOMPARE(to.text(), text);
}

// The marker becomes a replacement character and takes up one byte of the field: a, marker and b
// fill the three, and c is left out. It has to be counted as it will be stored, or the box would
// take in too much.
void TestInput::pastedFrameMarkersCannotOverfillTheField()
{
    FieldBox box(3);
    QMimeData data;
    data.setText("a" + ch(0xFDD0) + "bc");
    box.insertFromMimeData(&data);
    QCOMPARE(box.text(), "a" + ch(0xFFFD) + "b");
    QCOMPARE(storedLength(box.text()), 3);
}

// The NUL goes, and a and b make 2. The lone CR is a break, stored as two bytes, which makes 4,
// and c makes 5. The CR LF would need 7 of 6, so the paste ends there: d is not put in, though it
// would have fitted alone.
void TestInput::pasteLeavesOutNulsAndTakesEveryLineEnd()
{
    FieldBox box(6);
    QMimeData data;
    data.setText("a" + ch(0) + "b\rc\r\nde");
    box.insertFromMimeData(&data);
    QCOMPARE(box.text(), QStringLiteral("ab\nc"));
}

void TestInput::noQtContextMenu_data()
{
    QTest::addColumn<bool>("list");
    QTest::addColumn<bool>("byMouse");
    QTest::newRow("field box, right click") << false << true;
    QTest::newRow("field box, menu key") << false << false;
    QTest::newRow("index list, right click") << true << true;
    QTest::newRow("index list, menu key") << true << false;
}

void TestInput::noQtContextMenu()
{
    QFETCH(bool, list);
    QFETCH(bool, byMouse);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    // The base class both controls share; the test needs no more of them than the viewport and the
    // focus.
    QAbstractScrollArea *control = nullptr;
    if (list) {
        auto *indexList = new IndexList(&window);
        indexList->appendTitles({QStringLiteral("One"), QStringLiteral("Two")});
        control = indexList;
    } else {
        auto *box = new FieldBox(70, &window);
        box->setText(QStringLiteral("text"));
        control = box;
    }
    layout->addWidget(control);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    control->setFocus();

    // Close any menu at once (it may delete itself), whether it runs its own event loop or not.
    bool sawMenu = false;
    // Notes the menu before closing it, since the pointer may be dead afterwards.
    auto closeMenu = [&sawMenu] {
        if (QWidget *menu = QApplication::activePopupWidget()) {
            sawMenu = true;
            menu->close();
        }
    };
    bool looked = false;
    // A menu with its own event loop would hold up the event that opened it. The timer fires
    // inside that loop and closes the menu, so the test goes on. For a menu that returns at once,
    // closeMenu is called directly after the event.
    QTimer::singleShot(0, [&] {
        closeMenu();
        looked = true;
    });
    const QPoint at = control->viewport()->rect().center();
    // The press goes to the window, so the viewport's point is translated to the window's
    // coordinates.
    const QPoint inWindow = control->viewport()->mapTo(&window, at);
    if (byMouse) {
        // Through the window, as the desktop delivers it: the press also asks for a menu.
        QTest::mousePress(window.windowHandle(), Qt::RightButton, {}, inWindow);
        closeMenu();
        QTest::mouseRelease(window.windowHandle(), Qt::RightButton, {}, inWindow);
    } else {
        QContextMenuEvent event(QContextMenuEvent::Keyboard, at,
                                control->viewport()->mapToGlobal(at));
        QApplication::sendEvent(control, &event);
        closeMenu();
    }
    // The timer's function refers to local variables, so it must have run before the test returns.
    QTRY_VERIFY(looked);
    QVERIFY(!sawMenu);
    // Nothing closes a menu opened by the release, so it would still be found here.
    QVERIFY(!QApplication::activePopupWidget());
}

void TestInput::onlyLeftPressesPickInTheList_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<bool>("doubleClick");
    // The test starts at row 0 and clicks row 2: an expected 0 means that the click left the
    // selection alone.
    QTest::addColumn<int>("selection");
    QTest::addColumn<int>("picks");
    QTest::addColumn<int>("rightReleases");
    QTest::newRow("left click") << Qt::LeftButton << false << 2 << 1 << 0;
    QTest::newRow("right click") << Qt::RightButton << false << 0 << 0 << 1;
    QTest::newRow("middle click") << Qt::MiddleButton << false << 0 << 0 << 0;
    // A double-click is press, release, double-click, release, hence two releases.
    QTest::newRow("right double-click") << Qt::RightButton << true << 0 << 0 << 2;
    QTest::newRow("middle double-click") << Qt::MiddleButton << true << 0 << 0 << 0;
}

void TestInput::onlyLeftPressesPickInTheList()
{
    QFETCH(Qt::MouseButton, button);
    QFETCH(bool, doubleClick);
    QFETCH(int, selection);
    QFETCH(int, picks);
    QFETCH(int, rightReleases);
    IndexList list;
    list.appendTitles({QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")});
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    // Before the spies are made, so that nothing it emits is counted.
    list.showSelection(0);
    QSignalSpy picked(&list, &IndexList::picked);
    QSignalSpy released(&list, &IndexList::rightReleased);
    const QPoint at = list.visualRect(list.model()->index(2, 0)).center();
    // Through the window, so that a double-click comes as the desktop sends it.
    const QPoint inWindow = list.viewport()->mapTo(&list, at);
    if (doubleClick)
        QTest::mouseDClick(list.windowHandle(), button, {}, inWindow);
    else
        QTest::mouseClick(list.windowHandle(), button, {}, inWindow);
    QCOMPARE(list.selection(), selection);
    // The list's own number and the view's highlighted row could differ, so both are checked, and
    // the highlight must be a single row.
    QCOMPARE(list.selectionModel()->selectedIndexes().size(), 1);
    QCOMPARE(list.selectionModel()->selectedIndexes().first().row(), selection);
    QCOMPARE(picked.count(), picks);
    QCOMPARE(released.count(), rightReleases);
    // The signal carries a global position, which a window can use without knowing the list's
    // coordinates.
    if (rightReleases > 0)
        QCOMPARE(released.first().first().toPoint(), list.viewport()->mapToGlobal(at));
}

void TestInput::listLeavesClipboardKeysToTheWindow_data()
{
    QTest::addColumn<QKeySequence::StandardKey>("key");
    QTest::newRow("copy") << QKeySequence::Copy;
    QTest::newRow("cut") << QKeySequence::Cut;
    QTest::newRow("paste") << QKeySequence::Paste;
    QTest::newRow("delete") << QKeySequence::Delete;
}

// The list must ignore these keys so that Qt passes them to its parent, where KeyCatcher records
// them. Qt's item views answer Copy themselves by putting the current item's text on the
// clipboard.
void TestInput::listLeavesClipboardKeysToTheWindow()
{
    QFETCH(QKeySequence::StandardKey, key);
    KeyCatcher window;
    auto *layout = new QVBoxLayout(&window);
    auto *list = new IndexList(&window);
    layout->addWidget(list);
    list->appendTitles({QStringLiteral("One"), QStringLiteral("Two")});
    list->showSelection(1);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    list->setFocus();
    QTRY_VERIFY(list->hasFocus());
    // A known text: had the list handled Copy, "Two" would stand here instead.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    QSignalSpy picked(list, &IndexList::picked);

    // The platform's first key for the action, so the test is not tied to one such as Ctrl+C.
    const QKeyCombination pressed = QKeySequence(key)[0];
    QTest::keyClick(list, pressed.key(), pressed.keyboardModifiers());
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));
    QCOMPARE(list->selection(), 1);
    QCOMPARE(list->count(), 2);
    QCOMPARE(picked.count(), 0);
    // Exactly one entry: the key reached the window, and only once.
    QCOMPARE(window.keys, QList<QKeyCombination>{pressed});
}

void TestInput::focusedPushButtonAnswersEnter_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::newRow("return") << Qt::Key_Return << Qt::KeyboardModifiers();
    // Enter on the keypad is a key of its own and comes with the keypad modifier.
    QTest::newRow("keypad enter") << Qt::Key_Enter << Qt::KeyboardModifiers(Qt::KeypadModifier);
    QTest::newRow("space") << Qt::Key_Space << Qt::KeyboardModifiers();
}

// A QPushButton answers Enter by itself only while it is default or autoDefault. PushButton has to
// click with both off, and just once, with the dialog adding no click of its own.
void TestInput::focusedPushButtonAnswersEnter()
{
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QDialog dialog;
    auto *layout = new QVBoxLayout(&dialog);
    auto *button = new PushButton(QStringLiteral("OK"), &dialog);
    layout->addWidget(new QLineEdit(&dialog));
    layout->addWidget(button);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    button->setFocus();
    QTRY_VERIFY(button->hasFocus());
    QSignalSpy clicked(button, &QPushButton::clicked);
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    QTest::keyClick(button, key, modifiers);
    QCOMPARE(clicked.count(), 1);
    // Nothing connects the button to the dialog, so an accepted signal would mean that the key had
    // reached the dialog as well.
    QCOMPARE(accepted.count(), 0);
    // QPushButton turns autoDefault on inside a dialog, so PushButton has to turn it off.
    QVERIFY(!button->autoDefault());
    QVERIFY(!button->isDefault());
}

// QLineEdit lets Enter through to the dialog, and QDialog clicks its default button, which can be
// any autoDefault one. With none, both keys do nothing.
void TestInput::enterElsewhereDoesNotPressTheButton()
{
    QDialog dialog;
    auto *layout = new QVBoxLayout(&dialog);
    auto *edit = new QLineEdit(&dialog);
    auto *button = new PushButton(QStringLiteral("OK"), &dialog);
    layout->addWidget(edit);
    layout->addWidget(button);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    QSignalSpy clicked(button, &QPushButton::clicked);
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClick(edit, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(clicked.count(), 0);
    QVERIFY(!button->isDefault());
}

void TestInput::labelClicksAreLeftButtonOnly_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<bool>("doubleClick");
    QTest::addColumn<int>("clicks");
    QTest::addColumn<int>("doubleClicks");
    // Releases are told for every button, unlike clicks, and it is left to the receiver to look at
    // the button.
    QTest::addColumn<int>("releases");
    QTest::newRow("left click") << Qt::LeftButton << false << 1 << 0 << 1;
    QTest::newRow("right click") << Qt::RightButton << false << 0 << 0 << 1;
    QTest::newRow("middle click") << Qt::MiddleButton << false << 0 << 0 << 1;
    // The second click of a double-click is the double-click alone.
    QTest::newRow("left double-click") << Qt::LeftButton << true << 1 << 1 << 2;
    QTest::newRow("right double-click") << Qt::RightButton << true << 0 << 0 << 2;
    QTest::newRow("middle double-click") << Qt::MiddleButton << true << 0 << 0 << 2;
}

void TestInput::labelClicksAreLeftButtonOnly()
{
    QFETCH(Qt::MouseButton, button);
    QFETCH(bool, doubleClick);
    QFETCH(int, clicks);
    QFETCH(int, doubleClicks);
    QFETCH(int, releases);
    EventLabel label;
    label.setText(QStringLiteral("First"));
    label.resize(80, 30);
    label.show();
    QVERIFY(QTest::qWaitForWindowExposed(&label));
    QSignalSpy clicked(&label, &EventLabel::clicked);
    QSignalSpy doubled(&label, &EventLabel::doubleClicked);
    QSignalSpy released(&label, &EventLabel::mouseReleased);
    // Read after the window is exposed, so it fits the size the label really got; at 80 by 30 it
    // is (39, 14).
    const QPoint at = label.rect().center();
    // Through the window, so that a double-click comes as the desktop sends it.
    if (doubleClick)
        QTest::mouseDClick(label.windowHandle(), button, {}, at);
    else
        QTest::mouseClick(label.windowHandle(), button, {}, at);
    QCOMPARE(clicked.count(), clicks);
    QCOMPARE(doubled.count(), doubleClicks);
    QCOMPARE(released.count(), releases);
    // Both releases of a double-click must carry the button and the global position, not just the
    // first.
    for (const QList<QVariant> &args : released) {
        QCOMPARE(args.at(0).value<Qt::MouseButton>(), button);
        QCOMPARE(args.at(1).toPoint(), label.mapToGlobal(at));
    }
}

// Widgets need a QApplication, which this macro creates before the tests run.
QTEST_MAIN(TestInput)
#include "tst_input.moc"
