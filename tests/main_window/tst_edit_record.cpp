/*
 * Drives the catalogue window with real key presses and mouse clicks to check the life of an edit:
 * typing in a box starts it, the Update button stores the record and ends it. A test writes the
 * catalogue file, starts the window, picks a record and types, then compares the file's bytes, the
 * recorded beeps and messages, and the state of the controls. The file has to be written before
 * start(), and the answer to an expected message box has to be arranged before Update is pressed.
 * File errors come from InjectedFault objects, which act only while they are in scope.
 */
#include "WindowHarness.h"

#include "InjectedFault.h"

#include "ShapeOutline.h"
#include "SystemFile.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <cerrno>

using namespace shelfmark;
using namespace shelfmark::test;

namespace {

// What lblStatus2 shows during an edit; outside one the label is expected to be empty.
const QString kEditing = QStringLiteral("Editing. Click on Update when done.");
// The clock's text colour during an edit, and also outside one when the status bar option is off.
const QColor kLightGray(192, 192, 192);

// The titles all differ, so a title on display tells which record is shown.
const QStringList kFive = {"One", "Two", "Three", "Four", "Five"};

// These go the opposite way to the record commands below: on during an edit, off once Update has
// ended it.
const QStringList kEditItems = {"mnuEditCopy", "mnuEditCut", "mnuEditPaste", "mnuEditDelete"};
const QStringList kRecordItems = {"mnuRecordSearch",  "mnuRecordAdd",   "mnuRecordDelete",
                                  "mnuRecordPrint",   "mnuRecordFirst", "mnuRecordPrevious",
                                  "mnuRecordNext",    "mnuRecordLast",  "mnuRecordGoto",
                                  "mnuRecordDisplay", "mnuRecordType"};
// What editing leaves alone.
const QStringList kStayOn = {
    "mnuFileBackup",   "mnuFileRestore", "mnuFileExit",    "mnuOptionNormal", "mnuOptionBold",
    "mnuOptionItalic", "mnuOptionIndex", "mnuOptionWhite", "mnuAboutHelp",    "mnuAboutAbout"};

// Types text at the end of a box, as the user would after clicking into it.
void typeAtEnd(WindowHarness &h, const QString &box, const QString &text)
{
    // Ctrl+End reaches the end of the whole text, where End alone would stop at the end of the
    // current line. That matters for boxes that hold several lines, such as the description.
    FieldBox *field = h.box(box);
    field->setFocus();
    QTest::keyClick(field, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(field, text);
}

// Clicks the button as a user would, so whatever message follows is handled inside this call. A
// caller that expects a box must therefore set its answer first.
void pressUpdate(WindowHarness &h)
{
    QTest::mouseClick(h.find<QPushButton>(QStringLiteral("imgOK")), Qt::LeftButton);
}

// Five records, record 3 shown and " Jr." typed after its author; every box answered OK.
// Returns the file as it was before.
QByteArray startEditingRecordThree(WindowHarness &h)
{
    h.fixture.writeTitles(kFive);
    h.start();
    h.list()->pickRow(2);
    typeAtEnd(h, QStringLiteral("txtAuthor"), QStringLiteral(" Jr."));
    h.platform.setAnswerOkByDefault(true);
    // Reading the file after the typing still gives the old contents, since nothing is written
    // until Update is pressed.
    return h.fixture.bytes();
}

// The Update button is on view only during an edit, so its visibility serves as the test for the
// editing state.
bool editing(WindowHarness &h) { return h.find<QPushButton>(QStringLiteral("imgOK"))->isVisible(); }

} // namespace

// Each test builds its own WindowHarness, so no record, option or message carries over from one to
// the next. The slots ending in _data supply the rows for the test of the same name.
class TestEditRecord : public QObject
{
    Q_OBJECT

private slots:
    void whichKeysStartEditing_data();
    void whichKeysStartEditing();
    void programChangesDoNotStartEditing();
    void controlStates_data();
    void controlStates();
    void update_data();
    void update();
    void enterPressesUpdateOnlyWhenItHasTheFocus();
    void trailingBlankShownButNotStored();
    void emptiedTitleIsStored();
    void untouchedFieldsKeepTheirBytes();
    void editedFieldKeepsEveryCharacter_data();
    void editedFieldKeepsEveryCharacter();
    void typeBoxSwitch();
    void updateWithNoRecordOnDisplay();
    void failedUpdateKeepsTheTyping_data();
    void failedUpdateKeepsTheTyping();
    void unreadableNextRecordIsNeverOverwritten();
    void typingInAReadOnlyCatalogueDoesNotStartEditing();
    void updateThatNoRetryCanMendEndsEditing();
};

void TestEditRecord::whichKeysStartEditing_data()
{
    // Key and modifiers travel as plain int and are cast back in the test. The key decides, not
    // whether the text changes: Escape and Ctrl+C start an edit though they insert nothing, while
    // cursor keys, Shift alone, F1 and Tab do not.
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("starts");
    const int none = Qt::NoModifier;
    QTest::newRow("letter") << "txtTitle" << int(Qt::Key_A) << none << true;
    QTest::newRow("capital") << "txtAuthor" << int(Qt::Key_A) << int(Qt::ShiftModifier) << true;
    QTest::newRow("digit") << "txtYear" << int(Qt::Key_7) << none << true;
    QTest::newRow("space") << "txtPrice" << int(Qt::Key_Space) << none << true;
    QTest::newRow("backspace") << "txtPublisher" << int(Qt::Key_Backspace) << none << true;
    QTest::newRow("enter") << "txtDescription" << int(Qt::Key_Return) << none << true;
    QTest::newRow("escape") << "txtISBN" << int(Qt::Key_Escape) << none << true;
    QTest::newRow("ctrl+c") << "txtPages" << int(Qt::Key_C) << int(Qt::ControlModifier) << true;
    QTest::newRow("ctrl+v") << "txtTitle" << int(Qt::Key_V) << int(Qt::ControlModifier) << true;
    QTest::newRow("left") << "txtTitle" << int(Qt::Key_Left) << none << false;
    QTest::newRow("right") << "txtAuthor" << int(Qt::Key_Right) << none << false;
    QTest::newRow("up") << "txtDescription" << int(Qt::Key_Up) << none << false;
    QTest::newRow("down") << "txtDescription" << int(Qt::Key_Down) << none << false;
    QTest::newRow("home") << "txtTitle" << int(Qt::Key_Home) << none << false;
    QTest::newRow("end") << "txtTitle" << int(Qt::Key_End) << none << false;
    QTest::newRow("shift alone") << "txtTitle" << int(Qt::Key_Shift) << int(Qt::ShiftModifier)
                                 << false;
    QTest::newRow("F1") << "txtTitle" << int(Qt::Key_F1) << none << false;
    QTest::newRow("tab") << "txtTitle" << int(Qt::Key_Tab) << none << false;
    // The Type box ignores typing until it is switched on.
    QTest::newRow("letter in the Type box") << "txtType" << int(Qt::Key_A) << none << false;
}

void TestEditRecord::whichKeysStartEditing()
{
    QFETCH(QString, box);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, starts);
    WindowHarness h;
    h.fixture.writeTitles(kFive);
    h.start();
    // Kept to show that the first key press changes only the window, never the file.
    const QByteArray before = h.fixture.bytes();
    FieldBox *field = h.box(box);
    field->setFocus();
    QTest::keyClick(field, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(editing(h), starts);
    QCOMPARE(h.label(QStringLiteral("lblStatus2"))->text(), starts ? kEditing : QString());
    // The list gives way as soon as an edit starts, so no other record can be picked from it
    // halfway through.
    QCOMPARE(h.list()->isVisible(), !starts);
    QCOMPARE(h.fixture.bytes(), before);
    // Starting an edit neither beeps nor asks anything.
    QCOMPARE(h.platform.events(), QStringList());
}

void TestEditRecord::programChangesDoNotStartEditing()
{
    WindowHarness h;
    h.fixture.writeTitles(kFive);
    h.start();
    // Three ways in which box contents change without a key press: moving to another record,
    // setting a box's text directly, and picking a row in the list. None of them may count as
    // typing, or mere browsing would lock the record commands.
    h.action(QStringLiteral("mnuRecordNext"))->trigger();
    h.box(QStringLiteral("txtAuthor"))->setText(QStringLiteral("Set by the program"));
    h.list()->pickRow(3);
    QVERIFY(!editing(h));
    QCOMPARE(h.label(QStringLiteral("lblStatus2"))->text(), QString());
}

void TestEditRecord::controlStates_data()
{
    // All four combinations are needed, because the end of an edit has to bring back the toolbar
    // and the clock according to these options, not simply switch everything on.
    QTest::addColumn<bool>("toolbarOption");
    QTest::addColumn<bool>("statusOption");
    QTest::newRow("both on") << true << true;
    QTest::newRow("toolbar off") << false << true;
    QTest::newRow("status bar off") << true << false;
    QTest::newRow("both off") << false << false;
}

void TestEditRecord::controlStates()
{
    QFETCH(bool, toolbarOption);
    QFETCH(bool, statusOption);
    WindowHarness h;
    h.fixture.writeTitles(kFive);
    h.start();
    // The options' own commands come later; set the state they would leave.
    h.action(QStringLiteral("mnuOptionToolbar"))->setChecked(toolbarOption);
    h.action(QStringLiteral("mnuOptionStatus"))->setChecked(statusOption);
    // Shape11 is the counterpart of Shape10: it shows only while the toolbar is off. The three
    // widgets are set by hand to agree with the unchecked option.
    if (!toolbarOption) {
        h.find(QStringLiteral("picToolbar"))->hide();
        h.find(QStringLiteral("Shape10"))->hide();
        h.find(QStringLiteral("Shape11"))->show();
    }
    // A leftover message, put here so that the check after Update can show that it is cleared.
    h.label(QStringLiteral("lblStatus"))->setText(QStringLiteral("Goto next record."));
    auto *clock = h.label(QStringLiteral("lblStatus3"));

    typeAtEnd(h, QStringLiteral("txtAuthor"), QStringLiteral("x"));
    for (const QString &name : kEditItems)
        QVERIFY2(h.action(name)->isEnabled(), qPrintable(name));
    for (const QString &name : kRecordItems)
        QVERIFY2(!h.action(name)->isEnabled(), qPrintable(name));
    QVERIFY(!h.action(QStringLiteral("mnuOptionStatus"))->isEnabled());
    QVERIFY(!h.action(QStringLiteral("mnuOptionToolbar"))->isEnabled());
    for (const QString &name : kStayOn)
        QVERIFY2(h.action(name)->isEnabled(), qPrintable(name));
    // Grey during an edit whichever way the status bar option is set.
    QCOMPARE(clock->palette().color(QPalette::WindowText), kLightGray);
    QCOMPARE(h.label(QStringLiteral("lblStatus2"))->text(), kEditing);
    // Both shapes are hidden during an edit, even the one that was showing before. What comes back
    // afterwards must therefore be worked out from the toolbar option.
    for (const char *name : {"lstContents", "lblLabel(8)", "picToolbar", "Shape10", "Shape11"})
        QVERIFY2(!h.find(QString::fromLatin1(name))->isVisible(), name);
    QVERIFY(editing(h));

    // More typing changes nothing further.
    QTest::keyClicks(h.box(QStringLiteral("txtAuthor")), QStringLiteral("yz"));
    // Later keys arrive while the edit is already under way. They must not switch the controls
    // back or restart anything.
    QVERIFY(editing(h));
    QVERIFY(!h.action(QStringLiteral("mnuRecordAdd"))->isEnabled());

    h.platform.setAnswerOkByDefault(true);
    pressUpdate(h);
    for (const QString &name : kEditItems)
        QVERIFY2(!h.action(name)->isEnabled(), qPrintable(name));
    for (const QString &name : kRecordItems + kStayOn)
        QVERIFY2(h.action(name)->isEnabled(), qPrintable(name));
    QVERIFY(h.action(QStringLiteral("mnuOptionStatus"))->isEnabled());
    QVERIFY(h.action(QStringLiteral("mnuOptionToolbar"))->isEnabled());
    // The clock regains the normal text colour only if the status bar option is on; otherwise it
    // stays grey, as it was during the edit.
    QCOMPARE(clock->palette().color(QPalette::WindowText),
             statusOption ? QApplication::palette().color(QPalette::WindowText) : kLightGray);
    QCOMPARE(h.label(QStringLiteral("lblStatus2"))->text(), QString());
    QCOMPARE(h.label(QStringLiteral("lblStatus"))->text(), QString());
    // With the option on, picToolbar and Shape10 return and Shape11 stays hidden; with it off, the
    // reverse.
    QCOMPARE(h.find(QStringLiteral("picToolbar"))->isVisible(), toolbarOption);
    QCOMPARE(h.find(QStringLiteral("Shape10"))->isVisible(), toolbarOption);
    QCOMPARE(h.find(QStringLiteral("Shape11"))->isVisible(), !toolbarOption);
    QVERIFY(h.list()->isVisible());
    QVERIFY(h.find(QStringLiteral("lblLabel(8)"))->isVisible());
    QVERIFY(!editing(h));
    // The Update button has just vanished, so the focus must land somewhere useful: on the list.
    // The cast gives both sides of the comparison the same type.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(h.list()));
}

void TestEditRecord::update_data()
{
    // "edited" and "shown" are record numbers counted from 1; "selection" is a list row counted
    // from 0. After Update the window moves on, so editing 3 of 5 shows record 4 at row 3. The
    // last record has no next one and steps back, 5 to 4, and a lone record stays where it is.
    QTest::addColumn<QStringList>("catalogue");
    QTest::addColumn<int>("edited");
    QTest::addColumn<int>("shown");
    QTest::addColumn<int>("selection");
    QTest::newRow("3 of 5") << kFive << 3 << 4 << 3;
    QTest::newRow("1 of 5") << kFive << 1 << 2 << 1;
    QTest::newRow("5 of 5") << kFive << 5 << 4 << 3;
    QTest::newRow("1 of 1") << QStringList{"Only"} << 1 << 1 << 0;
    // The list lookup decides: record 4 shares its title with record 2.
    QTest::newRow("3 of 5, twins")
        << QStringList{"One", "Twin", "Three", "Twin", "Five"} << 3 << 2 << 3;
}

void TestEditRecord::update()
{
    QFETCH(QStringList, catalogue);
    QFETCH(int, edited);
    QFETCH(int, shown);
    QFETCH(int, selection);
    WindowHarness h;
    h.fixture.writeTitles(catalogue);
    h.start();
    // Rows count from 0 and records from 1, so record 3 is row 2.
    h.list()->pickRow(edited - 1);
    QCOMPARE(h.window->currentRecord(), edited);
    const QByteArray before = h.fixture.bytes();

    // Two boxes are edited before a single Update, so both changes have to reach the file in the
    // same write.
    typeAtEnd(h, QStringLiteral("txtAuthor"), QStringLiteral(" Jr."));
    typeAtEnd(h, QStringLiteral("txtPrice"), QStringLiteral("0"));
    h.platform.answerNext(MessageAnswer::Ok);
    pressUpdate(h);

    const QString title = catalogue.at(edited - 1);
    // Exactly one beep and one message, in that order, and the message names the updated title.
    QCOMPARE(h.platform.events(), (QStringList{QStringLiteral("beep"), updated(title)}));
    // The expected record is built apart from the window. The price typed on is the fixture's
    // 9.95, which becomes 9.950 with the extra 0.
    BookRecord expected = makeRecord(title.toLatin1());
    expected.SetField(Field::Author, "Author of " + title.toLatin1() + " Jr.");
    expected.SetField(Field::Price, "9.950");
    QByteArray after = before;
    // A record takes 999 bytes, so record 3 fills offsets 1998 to 2996. Only that stretch is
    // replaced; comparing the whole file proves that the neighbours kept their bytes and the
    // length did not change.
    after.replace(qsizetype(edited - 1) * 999, 999, expected.bytes().toByteArray());
    QCOMPARE(h.fixture.bytes(), after);

    // In the twins row the next record after 3 is number 4, titled Twin, but looking that title up
    // finds record 2 first. So record 2 is shown while the selection stays on row 3.
    QCOMPARE(h.window->currentRecord(), shown);
    QCOMPARE(h.list()->selection(), selection);
    QCOMPARE(h.title(), catalogue.at(shown - 1));
    QCOMPARE(h.indicator(), QStringLiteral("Record  %1 of  %2").arg(shown).arg(catalogue.size()));
    // The titles were not edited, so the list must read exactly as it did before.
    QCOMPARE(h.list()->entries(), catalogue);
}

void TestEditRecord::enterPressesUpdateOnlyWhenItHasTheFocus()
{
    WindowHarness h;
    h.fixture.writeTitles(kFive);
    h.start();
    typeAtEnd(h, QStringLiteral("txtAuthor"), QStringLiteral("x"));
    // Enter in a box is a line break there, not Update.
    QTest::keyClick(h.box(QStringLiteral("txtAuthor")), Qt::Key_Return);
    // Still editing and no message: the key went into the text and was not passed on to the
    // button.
    QVERIFY(editing(h));
    QVERIFY(h.platform.events().isEmpty());

    // The same key with the focus on the button does press it.
    auto *update = h.find<QPushButton>(QStringLiteral("imgOK"));
    update->setFocus();
    h.platform.answerNext(MessageAnswer::Ok);
    QTest::keyClick(update, Qt::Key_Return);
    QVERIFY(!editing(h));
    QCOMPARE(h.platform.events(),
             (QStringList{QStringLiteral("beep"), updated(QStringLiteral("One"))}));
    BookRecord stored;
    QVERIFY(h.window->catalogue().read(1, stored));
    // The line break typed earlier is part of the author now, stored as CR LF even at the very end
    // of the text.
    QCOMPARE(stored.FieldText(Field::Author), QByteArray("Author of Onex\r\n"));
}

void TestEditRecord::trailingBlankShownButNotStored()
{
    WindowHarness h;
    h.fixture.writeTitles(kFive);
    h.start();
    h.list()->pickRow(2);
    typeAtEnd(h, QStringLiteral("txtTitle"), QStringLiteral(" "));
    h.platform.answerNext(MessageAnswer::Ok);
    pressUpdate(h);
    // The message quotes the box, trailing blank included, whereas the stored record below has
    // none.
    QCOMPARE(h.platform.messages(), QStringList{updated(QStringLiteral("Three "))});
    BookRecord stored;
    QVERIFY(h.window->catalogue().read(3, stored));
    // The record as a whole equals one that was never edited, so the typed blank leaves no trace
    // in the file.
    QCOMPARE(stored, makeRecord("Three"));
    QCOMPARE(h.list()->entry(2), QStringLiteral("Three"));
    // Update moved on to record 4. Going back brings record 3 up from the file, now without the
    // blank.
    h.action(QStringLiteral("mnuRecordPrevious"))->trigger();
    QCOMPARE(h.title(), QStringLiteral("Three"));
}

void TestEditRecord::emptiedTitleIsStored()
{
    WindowHarness h;
    h.fixture.writeTitles(kFive);
    h.start();
    h.list()->pickRow(1);
    FieldBox *title = h.box(QStringLiteral("txtTitle"));
    title->setFocus();
    QTest::keyClick(title, Qt::Key_End);
    // Three presses remove the three letters of "Two", the title at row 1.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(title, Qt::Key_Backspace);
    h.platform.answerNext(MessageAnswer::Ok);
    pressUpdate(h);
    QCOMPARE(h.platform.messages(), QStringList{updated(QString())});
    // An empty title keeps its row. Dropping it would shift every later row away from its record
    // number.
    QCOMPARE(h.list()->entries(), (QStringList{"One", "", "Three", "Four", "Five"}));
    QCOMPARE(h.window->currentRecord(), 3);
}

void TestEditRecord::untouchedFieldsKeepTheirBytes()
{
    WindowHarness h;
    // Bytes no box can hold as they are: a lone CR and a lone LF, a zero, an undefined code point.
    BookRecord odd = makeRecord("Odd");
    // The length 18 is given because the text has a zero byte inside; without it the array would
    // end after "three".
    odd.SetField(Field::Description, QByteArray("one\rtwo\nthree\0four", 18));
    odd.SetField(Field::Publisher, "Caf\x81 \x90 House");
    // The literal is split because "\02" would be read as one octal escape. Apart, the pieces give
    // the three bytes 1, zero, 2.
    odd.SetField(Field::Price, QByteArray("1\0"
                                          "2",
                                          3));
    // The odd record sits between two plain ones, as record 2 at row 1.
    h.fixture.writeBytes(recordBytes("First") + odd.bytes().toByteArray() + recordBytes("Last"));
    h.start();
    h.list()->pickRow(1);
    typeAtEnd(h, QStringLiteral("txtAuthor"), QStringLiteral("!"));
    h.platform.answerNext(MessageAnswer::Ok);
    pressUpdate(h);
    // Only the author differs from the original. Since the boxes cannot hold the other odd bytes,
    // this equality holds only if untouched fields are taken from the stored record and not read
    // back from their boxes.
    BookRecord expected = odd;
    expected.SetField(Field::Author, "Author of Odd!");
    BookRecord stored;
    QVERIFY(h.window->catalogue().read(2, stored));
    QCOMPARE(stored.bytes(), expected.bytes());

    // An edited field goes through the box: its line breaks are stored as CR LF.
    h.list()->pickRow(1);
    typeAtEnd(h, QStringLiteral("txtDescription"), QStringLiteral("."));
    h.platform.answerNext(MessageAnswer::Ok);
    pressUpdate(h);
    QVERIFY(h.window->catalogue().read(2, stored));
    // The lone CR and the lone LF have both become CR LF. The comparison stops just before the
    // zero byte.
    QVERIFY(stored.FieldText(Field::Description).startsWith("one\r\ntwo\r\nthree"));
    // The publisher was not typed in, so its bytes survive a second Update too, though another
    // field of the same record was rewritten.
    QCOMPARE(stored.rawField(Field::Publisher), expected.rawField(Field::Publisher));
}

void TestEditRecord::editedFieldKeepsEveryCharacter_data()
{
    QTest::addColumn<QByteArray>("author");
    QTest::addColumn<QByteArray>("stored");
    // The literals are split after each hex escape because B and C are hex digits themselves:
    // "\xA0B" would be read as one longer escape.
    QTest::newRow("no-break space") << QByteArray("A\xA0"
                                                  "B")
                                    << QByteArray("A\xA0"
                                                  "BC");
    QTest::newRow("soft hyphen and umlaut") << QByteArray("A\xAD\xFC")
                                            << QByteArray("A\xAD\xFC"
                                                          "C");
    QTest::newRow("euro and dagger") << QByteArray("\x80\x86")
                                     << QByteArray("\x80\x86"
                                                   "C");
}

void TestEditRecord::editedFieldKeepsEveryCharacter()
{
    QFETCH(QByteArray, author);
    QFETCH(QByteArray, stored);
    WindowHarness h;
    BookRecord record = makeRecord("One");
    record.SetField(Field::Author, author);
    h.fixture.writeBytes(record.bytes().toByteArray());
    h.start();
    // One typed letter makes the author an edited field, so the whole text, special characters
    // included, takes the way through the box and back to bytes.
    typeAtEnd(h, QStringLiteral("txtAuthor"), QStringLiteral("C"));
    h.platform.answerNext(MessageAnswer::Ok);
    pressUpdate(h);
    BookRecord read;
    QVERIFY(h.window->catalogue().read(1, read));
    // Compared as hex so that a failure shows the bytes themselves, for example 41 a0 42 43, where
    // a no-break space and a plain one would look alike in text.
    QCOMPARE(read.FieldText(Field::Author).toHex(' '), stored.toHex(' '));
}

void TestEditRecord::typeBoxSwitch()
{
    WindowHarness h;
    h.fixture.writeTitles(kFive);
    h.start();
    FieldBox *type = h.box(QStringLiteral("txtType"));
    // The Type box starts out disabled; a double-click on imgStatus switches it on, and another
    // switches it off.
    QVERIFY(!type->isEnabled());
    QTest::mouseDClick(h.label(QStringLiteral("imgStatus")), Qt::LeftButton);
    QVERIFY(type->isEnabled());
    typeAtEnd(h, QStringLiteral("txtType"), QStringLiteral(" & Crime"));
    QVERIFY(editing(h));
    h.platform.answerNext(MessageAnswer::Ok);
    pressUpdate(h);
    BookRecord stored;
    QVERIFY(h.window->catalogue().read(1, stored));
    // The fixture's type is Fiction, and the typed part is added to it.
    QCOMPARE(stored.FieldText(Field::Type), QByteArray("Fiction & Crime"));
    // Update leaves the switch as it was; a second double-click turns it off.
    QVERIFY(type->isEnabled());
    QTest::mouseDClick(h.label(QStringLiteral("imgStatus")), Qt::LeftButton);
    QVERIFY(!type->isEnabled());
}

void TestEditRecord::updateWithNoRecordOnDisplay()
{
    WindowHarness h;
    // Started without writing any titles, so the catalogue is empty and no record is on display.
    h.start();
    // The Type box is switched on first, since it takes no typing until then.
    QTest::mouseDClick(h.label(QStringLiteral("imgStatus")), Qt::LeftButton);
    typeAtEnd(h, QStringLiteral("txtType"), QStringLiteral("Fiction"));
    QVERIFY(editing(h));
    pressUpdate(h);
    QVERIFY(!editing(h));
    // No answer was arranged, and none is needed: with no record to store, Update ends the edit
    // without a beep or a message and leaves the file empty.
    QCOMPARE(h.platform.events(), QStringList());
    QCOMPARE(h.fixture.bytes(), QByteArray());
    QCOMPARE(h.window->recordCount(), 0);
    // The typed text is dropped, as it belongs to no record.
    QCOMPARE(h.box(QStringLiteral("txtType"))->text(), QString());
    // Still the empty catalogue: adding is on, the record commands stay off.
    QVERIFY(h.action(QStringLiteral("mnuRecordAdd"))->isEnabled());
    for (const QString &name : recordCommandNames()) {
        QAction *item = h.action(name);
        // The names cover both menu actions and widgets. When no action has the name, the widget
        // with that name is checked instead.
        QVERIFY2(!(item ? item->isEnabled() : h.find(name)->isEnabled()), qPrintable(name));
    }
    QVERIFY(h.list()->isVisible());
}

void TestEditRecord::failedUpdateKeepsTheTyping_data()
{
    // Each row names the operation that fails, its error code and the file concerned. With its
    // leading slash, "/BOOK.DAT" does not occur in "/.BOOK.DAT.journal", so the two files can be
    // told apart.
    QTest::addColumn<FileOp>("op");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("target");
    QTest::newRow("disk full") << FileOp::Write << ENOSPC << "/BOOK.DAT";
    QTest::newRow("sync fails") << FileOp::Sync << EIO << "/BOOK.DAT";
    // A failing disk: the journal's own step stops the write before BOOK.DAT is touched.
    QTest::newRow("the journal's sync fails") << FileOp::Sync << EIO << "/.BOOK.DAT.journal";
}

void TestEditRecord::failedUpdateKeepsTheTyping()
{
    QFETCH(FileOp, op);
    QFETCH(int, error);
    QFETCH(QString, target);
    WindowHarness h;
    const QByteArray before = startEditingRecordThree(h);
    {
        // The fault ends with this block, so the second Update further down meets a working disk.
        InjectedFault fault(op, error, target);
        pressUpdate(h);
    }
    // The failure alone is told: no confirmation for a record that was not stored.
    const QStringList events = h.platform.events();
    QCOMPARE(events.size(), 2);
    QCOMPARE(events.at(0), QStringLiteral("beep"));
    // Only a journal failure adds this sentence. In either case the message ends in the system's
    // own text for the error.
    const QString why = target == u"/BOOK.DAT"
                            ? QString()
                            : QStringLiteral("Its journal .BOOK.DAT.journal cannot be written, so "
                                             "nothing is changed: ");
    QVERIFY2(events.at(1).contains(QStringLiteral("Cannot write record 3 to BOOK.DAT:\n") + why
                                   + QString::fromLocal8Bit(strerror(error))),
             qPrintable(events.at(1)));
    // The file must be unchanged in every row, also where only the sync fails.
    QCOMPARE(h.fixture.bytes(), before);
    // Still editing record 3, with the typing in place, so the user can try again.
    QVERIFY(editing(h));
    QCOMPARE(h.window->currentRecord(), 3);
    QCOMPARE(h.box(QStringLiteral("txtAuthor"))->text(), QStringLiteral("Author of Three Jr."));

    // Clears the first attempt's beep and message, so the next comparison sees the retry alone.
    h.platform.takeEvents();
    pressUpdate(h);
    QCOMPARE(h.platform.takeEvents(),
             (QStringList{QStringLiteral("beep"), updated(QStringLiteral("Three"))}));
    QVERIFY(!editing(h));
    BookRecord stored;
    QVERIFY(h.window->catalogue().read(3, stored));
    QCOMPARE(stored.FieldText(Field::Author), QByteArray("Author of Three Jr."));
    // Once the record is stored the window moves on as usual, from record 3 to 4.
    QCOMPARE(h.window->currentRecord(), 4);
}

void TestEditRecord::unreadableNextRecordIsNeverOverwritten()
{
    WindowHarness h;
    h.fixture.writeTitles(kFive);
    h.start();
    const QByteArray before = h.fixture.bytes();
    // Record 2 cannot be read: the boxes keep record 1.
    h.platform.setAnswerOkByDefault(true);
    {
        // Limited to the one Next command, because reading has to work again for the Update that
        // follows.
        InjectedFault fault(FileOp::Read, EIO);
        h.action(QStringLiteral("mnuRecordNext"))->trigger();
    }
    // The failed read leaves the boxes on record 1. The current record must stay at 1 as well: had
    // it gone on to 2, Update would write the text of record 1 over record 2.
    QCOMPARE(h.title(), kFive.first());
    typeAtEnd(h, QStringLiteral("txtAuthor"), QStringLiteral(" Jr."));
    pressUpdate(h);
    // The edit of record 1 lands on record 1; record 2 keeps every byte.
    const QByteArray after = h.fixture.bytes();
    // Everything from offset 999 on is record 2 and later, and must be the same as before.
    QCOMPARE(after.mid(999), before.mid(999));
    // Within record 1 the author starts at offset 70 and is 100 bytes wide; trimming takes off the
    // blanks that fill it up.
    QCOMPARE(after.mid(70, 100).trimmed(),
             QByteArray("Author of ") + kFive.first().toLatin1() + " Jr.");
}

void TestEditRecord::typingInAReadOnlyCatalogueDoesNotStartEditing()
{
    WindowHarness h;
    h.fixture.writeTitles(kFive);
    const QByteArray before = h.fixture.bytes();
    // Root opens any file for writing: refuse it as the system would for a read-only file.
    InjectedFault readOnly(FileOp::Create, EACCES, QStringLiteral("BOOK.DAT"));
    // The refusal above is set before start() and stays in force to the end of the test, so the
    // window cannot get the catalogue open for writing at any point.
    h.platform.setAnswerOkByDefault(true);
    h.start();
    // Anything reported while starting is dropped here, so that the check for no messages at the
    // end covers only the typing and browsing.
    h.platform.takeEvents();
    FieldBox *author = h.box(QStringLiteral("txtAuthor"));
    author->setFocus();
    // From the start of the text, typed letters would show up in front of the author if they were
    // let through.
    QTest::keyClick(author, Qt::Key_Home);
    QTest::keyClicks(author, QStringLiteral("xy"));
    QTest::keyClick(author, Qt::Key_Backspace);
    QVERIFY(!editing(h));
    QCOMPARE(author->text(), QStringLiteral("Author of One"));
    // The text can still be selected and copied.
    QTest::keyClick(author, Qt::Key_End, Qt::ShiftModifier);
    // Home left the cursor at the start and the refused keys did not move it, so Shift+End selects
    // the whole text.
    QCOMPARE(author->selectedText(), QStringLiteral("Author of One"));
    // Browsing goes on; nothing was written.
    h.action(QStringLiteral("mnuRecordNext"))->trigger();
    QCOMPARE(h.title(), QStringLiteral("Two"));
    QCOMPARE(h.platform.messages(), QStringList());
    QCOMPARE(h.fixture.bytes(), before);
}

void TestEditRecord::updateThatNoRetryCanMendEndsEditing()
{
    // The file became read-only after the window opened it (chmod, chattr +i, a remount):
    // every retry would fail the same way.
    WindowHarness h;
    const QByteArray before = startEditingRecordThree(h);
    {
        // EROFS, unlike the full disk or the I/O error of the previous update test, is treated as
        // lasting: the window gives up the edit and does not wait for another try.
        InjectedFault fault(FileOp::Write, EROFS, QStringLiteral("BOOK.DAT"));
        pressUpdate(h);
    }
    const QStringList messages = h.platform.messages();
    // One message tells both the failure and the end of the edit; no confirmation follows it.
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.first().contains(QString::fromLocal8Bit(strerror(EROFS))
                                       + QStringLiteral(".\n\nNo change can be stored in this "
                                                        "catalogue now. Editing ends; your typing "
                                                        "stays in the boxes for you to copy.")),
             qPrintable(messages.first()));
    QCOMPARE(h.fixture.bytes(), before);
    // Out of editing, the typing still there, the commands back, and typing no longer edits.
    QVERIFY(!editing(h));
    // The boxes keep the typed text though the file does not have it, as the message promises.
    QCOMPARE(h.box(QStringLiteral("txtAuthor"))->text(), QStringLiteral("Author of Three Jr."));
    QVERIFY(h.action(QStringLiteral("mnuRecordNext"))->isEnabled());
    // From now on the window treats the catalogue as read-only, so further keys no longer start an
    // edit.
    typeAtEnd(h, QStringLiteral("txtAuthor"), QStringLiteral("x"));
    QVERIFY(!editing(h));
    h.action(QStringLiteral("mnuRecordNext"))->trigger();
    // Next leads to Four, which shows that the failed Update left the window on record 3. Moving
    // away also writes nothing.
    QCOMPARE(h.title(), QStringLiteral("Four"));
    QCOMPARE(h.fixture.bytes(), before);
}

// Supplies main() with a QApplication, which the widgets need. The .moc file is included at the
// end because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestEditRecord)
#include "tst_edit_record.moc"
