/*
 * Drives the add-record dialog and the main window behind it with simulated key strokes and
 * clicks, then compares the screen, the platform's event log and the bytes of the data file with
 * what is expected. Tests of the dialog alone build an AddDialog on a ScriptedPlatform. Tests of
 * the whole path build a WindowHarness, start it, queue a dialog script and only then trigger the
 * add command, because the script runs while that command is still being handled. fillIn turns an
 * Entry into such a script and recordOf turns the same kind of Entry into the expected record, so
 * one value can feed both sides. The failure tests also hold a fault or a file size limit in a
 * block of its own, so that it ends before the later checks and retries.
 */
#include "WindowHarness.h"

#include "AddDialog.h"
#include "InjectedFault.h"
#include "SystemFile.h"
#include "Twips.h"
#include "TypeList.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <cerrno>
#include <optional>

using namespace shelfmark;
using namespace shelfmark::test;

namespace {

// Compared as a whole message, so the blank before the exclamation mark counts.
const QString kEmptyTitle =
    QStringLiteral("The Title field cannot be empty ! This record is not added.");
// The two adjacent literals join into one string; the blank at the end of the first keeps "The"
// and "record" apart.
const QString kDuplicate = QStringLiteral("Invalid new entry; the title already existed. The "
                                          "record is not added to the database. Please try again.");

// What the user types into frmAdd: "title", "author", "year", "publisher", "description",
// "isbn", "pages", "price" are typed key by key; "type" is picked from the list.
using Entry = QMap<QString, QString>;

// Splits at line feeds and sends one Enter between neighbours: "A novel\nof manners" becomes seven
// keys, Enter, then ten keys. An empty text splits into one empty line, so nothing is typed.
void typeInto(QWidget *widget, const QString &text)
{
    // A line break in the description is typed as Enter.
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            QTest::keyClick(widget, Qt::Key_Return);
        QTest::keyClicks(widget, lines.at(i));
    }
}

// The returned script holds its own copies of entry and button, since it runs after the caller's
// temporary Entry is gone. QMap iterates in key order, so "author" is typed before "title", not in
// tab order. An empty Entry types nothing and just presses the button, which the retry and cancel
// steps rely on.
ScriptedPlatform::DialogScript fillIn(const Entry &entry, const QString &button)
{
    return [entry, button](QDialog &dialog) {
        for (auto it = entry.begin(); it != entry.end(); ++it) {
            if (it.key() == QLatin1String("type")) {
                // findText gives -1 for a text that is not in the list, and that index leaves the
                // box with no choice.
                auto *types = dialog.findChild<QComboBox *>(QStringLiteral("cboType"));
                types->setCurrentIndex(types->findText(it.value()));
            } else if (it.key() == QLatin1String("year")) {
                // Keys go to the line edit inside the editable combo box, so a year outside the
                // list, such as 1816 or 19999, can be entered too.
                typeInto(dialog.findChild<QComboBox *>(QStringLiteral("cboYear"))->lineEdit(),
                         it.value());
            } else {
                QString name = it.key();
                // Builds the widget name from the key: "title" gives "T" + "itle" and so txtTitle.
                // "isbn" has its own case because the general rule would give txtIsbn, which is
                // not the name of that box.
                name = QStringLiteral("txt")
                       + (name == QLatin1String("isbn") ? QStringLiteral("ISBN")
                                                        : name.left(1).toUpper() + name.mid(1));
                QWidget *box = dialog.findChild<QWidget *>(name);
                // On failure this macro returns from the script, not from the test function, and
                // the button below is then not pressed.
                QVERIFY2(box, qPrintable(name));
                typeInto(box, it.value());
            }
        }
        // The click comes last, after all fields are filled, because it can end the dialog.
        QTest::mouseClick(dialog.findChild<QPushButton *>(button), Qt::LeftButton);
    };
}

// Builds the record an add should store. A key missing from the entry yields an empty string, so
// that field is set to empty; Entry{{"title", "Emma"}} gives a record with only a title. Every
// value goes through SetField, so the expected bytes follow the same field rules as any record
// built with it.
BookRecord recordOf(const Entry &entry)
{
    BookRecord record;
    record.SetField(Field::Title, entry.value("title").toLatin1());
    record.SetField(Field::Author, entry.value("author").toLatin1());
    record.SetField(Field::Year, entry.value("year").toLatin1());
    record.SetField(Field::Publisher, entry.value("publisher").toLatin1());
    // The record holds line breaks as CR LF while the entry and the screen use LF alone: the 18
    // characters of "A novel\nof manners" become 19 bytes.
    record.SetField(Field::Description,
                    entry.value("description").toLatin1().replace("\n", "\r\n"));
    record.SetField(Field::ISBN, entry.value("isbn").toLatin1());
    record.SetField(Field::Type, entry.value("type").toLatin1());
    record.SetField(Field::Pages, entry.value("pages").toLatin1());
    record.SetField(Field::Price, entry.value("price").toLatin1());
    return record;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot whose name ends in _data supplies the rows
// for the slot named before that ending. The class has no data members, so each test builds its
// own platform or window and nothing carries over through the object.
class TestAddRecord : public QObject
{
    Q_OBJECT

private slots:
    void typeList();
    void dialogStartsEmpty();
    void dialogLayout_data();
    void dialogLayout();
    void dialogFontsAndColors();
    void dialogClosesOnlyThroughItsButtons();
    void helpAsksForTheAddTopic();
    void helpFromTheWindowReachesThePlatform();
    void adds_data();
    void adds();
    void allNineFieldsAreStored();
    void addingSwitchesTheRecordCommandsOn();
    void toolbarButtonHidesItsCaption();
    void failedWriteLeavesNoRecord_data();
    void failedWriteLeavesNoRecord();
    void failedAddOpensAgainWithTheTyping();
    void addIsOneWriteAndOneSync();
    void failedAddLeavesTheNextUpdateAlone_data();
    void failedAddLeavesTheNextUpdateAlone();
};

// Pins the contents and order of the two lists offered by the dialog's combo boxes.
void TestAddRecord::typeList()
{
    const QStringList &types = TypeList();
    QCOMPARE(types.size(), 55);
    QCOMPARE(types.first(), QStringLiteral("Academic"));
    QCOMPARE(types.last(), QStringLiteral("Yearbook"));
    // General stands right before Gardening and Medicine right before Management, the reverse of
    // alphabetical order. Should both names of a pair be absent, the check still fails, because 0
    // is compared with -1.
    QCOMPARE(types.indexOf(QStringLiteral("General")) + 1,
             types.indexOf(QStringLiteral("Gardening")));
    QCOMPARE(types.indexOf(QStringLiteral("Medicine")) + 1,
             types.indexOf(QStringLiteral("Management")));
    // Apart from those two the list is in alphabetical order, with no repeats.
    QStringList rest = types;
    rest.removeOne(QStringLiteral("General"));
    rest.removeOne(QStringLiteral("Medicine"));
    QStringList sorted = rest;
    std::sort(sorted.begin(), sorted.end());
    QCOMPARE(rest, sorted);
    // The comparison with a sorted copy lets equal neighbours pass, so repeats are caught here: a
    // set drops them and would hold fewer than 55 names.
    QCOMPARE(QSet<QString>(types.begin(), types.end()).size(), 55);
    qsizetype longest = 0;
    for (const QString &type : types)
        longest = std::max(longest, type.size());
    // "Fantasy/Science Fiction", which adds_data picks from the list, has 23 characters.
    QCOMPARE(longest, qsizetype(23));
    // Every type has to fit the field it is stored in; a longer name added to the list needs a
    // look at that width.
    QVERIFY(longest <= fieldWidth(Field::Type));

    const QStringList &years = YearList();
    // 1980 to 2000 with both ends included makes 21 years.
    QCOMPARE(years.size(), 21);
    QCOMPARE(years.first(), QStringLiteral("1980"));
    QCOMPARE(years.last(), QStringLiteral("2000"));
}

void TestAddRecord::dialogStartsEmpty()
{
    ScriptedPlatform platform;
    AddDialog dialog(platform);
    QCOMPARE(dialog.objectName(), QStringLiteral("frmAdd"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("ShelfMark"));
    // The result is true before any button is pressed, and Cancel turns it false. It therefore
    // says nothing about the user's choice while the dialog is still open.
    QVERIFY(dialog.AddAccepted());
    QCOMPARE(dialog.Label1->text(), QStringLiteral("Add ...."));
    // Direct children only, which leaves out the line edit that the editable cboYear keeps inside
    // itself; the year is checked through currentText below.
    for (QLineEdit *box : dialog.findChildren<QLineEdit *>(Qt::FindDirectChildrenOnly))
        QVERIFY2(box->text().isEmpty(), qPrintable(box->objectName()));
    QVERIFY(dialog.txtDescription->text().isEmpty());

    QCOMPARE(dialog.cboYear->count(), 21);
    // Index -1 means that no item is chosen; a combo box filled with items may otherwise start on
    // its first one.
    QCOMPARE(dialog.cboYear->currentIndex(), -1);
    QCOMPARE(dialog.cboYear->currentText(), QString());
    QVERIFY(dialog.cboYear->isEditable());
    QStringList types;
    for (int i = 0; i < dialog.cboType->count(); ++i)
        types.append(dialog.cboType->itemText(i));
    QCOMPARE(types, TypeList());
    QCOMPARE(dialog.cboType->currentIndex(), -1);
    QVERIFY(!dialog.cboType->isEditable());

    QCOMPARE(dialog.txtTitle->maxLength(), 70);
    QCOMPARE(dialog.txtAuthor->maxLength(), 100);
    QCOMPARE(dialog.txtPublisher->maxLength(), 100);
    QCOMPARE(dialog.txtDescription->maxLength(), 650);
    QCOMPARE(dialog.txtISBN->maxLength(), 20);
    QCOMPARE(dialog.txtPages->maxLength(), 10);
    QCOMPARE(dialog.txtPrice->maxLength(), 15);

    // Tab order: the nine inputs, then Add, Cancel, Help.
    const QStringList order = {"txtTitle",       "txtAuthor", "cboYear",  "txtPublisher",
                               "txtDescription", "txtISBN",   "txtPages", "cboType",
                               "txtPrice",       "Command1",  "Command2", "Command3"};
    QWidget *widget = dialog.txtTitle;
    // Walks the focus chain from txtTitle and compares each stop with the next name in the list.
    for (qsizetype i = 1; i < order.size(); ++i) {
        widget = widget->nextInFocusChain();
        // The chain also holds widgets that Tab does not stop at, such as labels, and unnamed
        // inner widgets. They are skipped. The chain is a ring, so the skipping ends at the latest
        // when it comes round to a named input.
        while (widget->focusPolicy() == Qt::NoFocus || widget->objectName().isEmpty())
            widget = widget->nextInFocusChain();
        QCOMPARE(widget->objectName(), order.at(i));
    }
}

// Positions and sizes are in twips, 1440 to the inch, as x, y, width, height. A control that is
// moved in the dialog needs its row changed here.
void TestAddRecord::dialogLayout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("twipsGeometry");
    QTest::newRow("Image1") << "Image1" << QRect(240, 120, 6090, 915);
    QTest::newRow("Image2") << "Image2" << QRect(480, 360, 510, 510);
    QTest::newRow("Label1") << "Label1" << QRect(1200, 360, 1455, 495);
    QTest::newRow("txtTitle") << "txtTitle" << QRect(1560, 1200, 4695, 375);
    QTest::newRow("txtAuthor") << "txtAuthor" << QRect(1560, 1800, 2655, 375);
    QTest::newRow("cboYear") << "cboYear" << QRect(4920, 1800, 1215, 300);
    QTest::newRow("txtPublisher") << "txtPublisher" << QRect(1560, 2400, 4695, 375);
    QTest::newRow("txtDescription") << "txtDescription" << QRect(1560, 3000, 4695, 1215);
    QTest::newRow("txtISBN") << "txtISBN" << QRect(1560, 4440, 2535, 375);
    QTest::newRow("txtPages") << "txtPages" << QRect(5520, 4440, 735, 375);
    QTest::newRow("cboType") << "cboType" << QRect(1560, 5040, 2535, 300);
    QTest::newRow("txtPrice") << "txtPrice" << QRect(4920, 5040, 1335, 375);
    QTest::newRow("Command1") << "Command1" << QRect(1440, 5760, 1100, 495);
    QTest::newRow("Command2") << "Command2" << QRect(2760, 5760, 1100, 495);
    // This button is 500 twips high, the other two 495; the rows keep that difference.
    QTest::newRow("Command3") << "Command3" << QRect(4080, 5760, 1100, 500);
    QTest::newRow("lblTitle") << "lblTitle" << QRect(240, 1320, 1335, 255);
    // The caption reaches to 4320 + 735 = 5055 twips while cboYear starts at 4920, so the two
    // rectangles overlap.
    QTest::newRow("lblYear") << "lblYear" << QRect(4320, 1800, 735, 255);
    QTest::newRow("lblPages") << "lblPages" << QRect(4200, 4560, 1335, 255);
    QTest::newRow("lblPrice") << "lblPrice" << QRect(4200, 5160, 1335, 255);
}

// Runs once per row with a fresh dialog, so the checks of the window's size and frame are repeated
// for each control.
void TestAddRecord::dialogLayout()
{
    QFETCH(QString, name);
    QFETCH(QRect, twipsGeometry);
    ScriptedPlatform platform;
    AddDialog dialog(platform);
    QCOMPARE(dialog.size(), QSize(twips(6660), twips(6405)));
    // Equal minimum and maximum sizes keep the user from resizing the dialog.
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    const Qt::WindowFlags flags = dialog.windowFlags();
    // This flag turns off the default title bar hints, so the buttons ruled out below are not
    // added back by Qt.
    QVERIFY(flags & Qt::CustomizeWindowHint);
    QVERIFY(!(flags
              & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint
                 | Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint)));
    QWidget *control = dialog.findChild<QWidget *>(name);
    QVERIFY(control);
    // The expected rectangle goes through the twips conversion as well, so the comparison is made
    // in pixels.
    QCOMPARE(control->geometry(), twipsRect(twipsGeometry.x(), twipsGeometry.y(),
                                            twipsGeometry.width(), twipsGeometry.height()));
}

void TestAddRecord::dialogFontsAndColors()
{
    ScriptedPlatform platform;
    AddDialog dialog(platform);
    // Read with pointSizeF because pointSize would round 22.5 and 9.75 to whole numbers.
    QCOMPARE(dialog.Label1->font().pointSizeF(), 22.5);
    QVERIFY(dialog.Label1->font().bold() && dialog.Label1->font().italic());
    auto *caption = dialog.findChild<QLabel *>(QStringLiteral("lblDescription"));
    QCOMPARE(caption->text(), QStringLiteral("Description:"));
    QCOMPARE(caption->font().pointSizeF(), 9.75);
    QVERIFY(caption->font().bold());
    QCOMPARE(caption->palette().color(QPalette::WindowText), QColor(128, 0, 0));
    QCOMPARE(dialog.txtTitle->palette().color(QPalette::Base), QColor(Qt::white));
    QCOMPARE(dialog.cboType->palette().color(QPalette::Button), QColor(192, 192, 192));
    QCOMPARE(dialog.palette().color(QPalette::Window), QColor(192, 192, 192));
    for (QPushButton *button : {dialog.Command1, dialog.Command2, dialog.Command3}) {
        QCOMPARE(button->font().pointSizeF(), 9.75);
        QVERIFY(button->font().bold());
    }
    QCOMPARE(dialog.Command1->text(), QStringLiteral("&Add"));
    QCOMPARE(dialog.Command2->text(), QStringLiteral("&Cancel"));
    QCOMPARE(dialog.Command3->text(), QStringLiteral("&Help"));
}

void TestAddRecord::dialogClosesOnlyThroughItsButtons()
{
    ScriptedPlatform platform;
    AddDialog dialog(platform);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QSignalSpy finished(&dialog, &QDialog::finished);
    // A plain QDialog closes on Escape, on close() and, through a default button, on Enter. Here
    // all three must leave it visible, with no finished signal and the result unchanged.
    QTest::keyClick(dialog.txtTitle, Qt::Key_Escape);
    QTest::keyClick(dialog.txtTitle, Qt::Key_Return);
    dialog.close();
    QVERIFY(dialog.isVisible());
    QCOMPARE(finished.count(), 0);
    QVERIFY(dialog.AddAccepted());
    QTest::mouseClick(dialog.Command2, Qt::LeftButton);
    QVERIFY(dialog.isHidden());
    // Read while hidden: Cancel leaves the result false.
    QVERIFY(!dialog.AddAccepted());
}

void TestAddRecord::helpAsksForTheAddTopic()
{
    ScriptedPlatform platform;
    AddDialog dialog(platform);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTest::mouseClick(dialog.Command3, Qt::LeftButton);
    QCOMPARE(platform.events(), QStringList({"help Add"}));
    QVERIFY(dialog.isVisible());
    QVERIFY(dialog.AddAccepted());
}

void TestAddRecord::helpFromTheWindowReachesThePlatform()
{
    WindowHarness h;
    h.start();
    bool keptOpen = false;
    // The script may capture locals by reference because it runs inside trigger(), before the test
    // function goes on.
    h.platform.onNextDialog([&](QDialog &dialog) {
        // The cast relies on the add command opening an AddDialog; the event "dialog frmAdd" is
        // checked at the end.
        auto &add = static_cast<AddDialog &>(dialog);
        add.txtTitle->setText(QStringLiteral("Kept"));
        add.Command3->click();
        add.Command3->click();
        // A flag carries the outcome out of the script, as a failing check macro would only leave
        // the lambda. A result of 0 together with the kept text shows that Help neither finished
        // the dialog nor cleared it.
        keptOpen = add.result() == 0 && add.txtTitle->text() == QLatin1String("Kept");
        add.Command2->click();
    });
    h.action(QStringLiteral("mnuRecordAdd"))->trigger();
    QVERIFY(keptOpen);
    QCOMPARE(h.platform.events(), QStringList({"dialog frmAdd", "help Add", "help Add"}));
}

// Each row gives the titles in the file, what is typed, the button pressed, and the state expected
// afterwards. When nothing is added to a filled catalogue, the first record stays on display,
// hence "One" and "Record  1 of  3" in most of those rows.
void TestAddRecord::adds_data()
{
    QTest::addColumn<QStringList>("catalogue");
    QTest::addColumn<Entry>("entry");
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("added");
    QTest::addColumn<QString>("shown"); // the title on display afterwards
    // The two blanks before each number belong to the expected text.
    QTest::addColumn<QString>("indicator");
    QTest::addColumn<QStringList>("messages");

    const QStringList three = {"One", "Dune", "Three"};
    const QStringList none;
    QTest::newRow("to an empty catalogue")
        << QStringList() << Entry{{"title", "Dune"}} << "Command1" << true << "Dune"
        << "Record  1 of  1" << none;
    QTest::newRow("after the last")
        << three << Entry{{"title", "Emma"}} << "Command1" << true << "Emma"
        << "Record  4 of  4" << none;
    // The expected bytes come from recordOf, which passes "19999" through SetField too. The row
    // therefore checks that the dialog and SetField agree, without naming the year that ends up in
    // the file.
    QTest::newRow("five-digit year")
        << three << Entry{{"title", "Emma"}, {"year", "19999"}} << "Command1" << true << "Emma"
        << "Record  4 of  4" << none;
    QTest::newRow("year and type from the lists")
        << three << Entry{{"title", "Emma"}, {"year", "1985"}, {"type", "Fantasy/Science Fiction"}}
        << "Command1" << true << "Emma"
        << "Record  4 of  4" << none;
    // The title comparison heeds letter case: "dune" is new beside "Dune", and the display goes to
    // record 4, not 2.
    QTest::newRow("letter case differs")
        << three << Entry{{"title", "dune"}} << "Command1" << true << "dune"
        << "Record  4 of  4" << none;
    // The title as typed passes the check; stored trimmed, the lookup then finds the older one.
    QTest::newRow("trailing blank")
        << three << Entry{{"title", "Dune "}} << "Command1" << true << "Dune"
        << "Record  2 of  4" << none;
    QTest::newRow("duplicate") << three << Entry{{"title", "Dune"}, {"author", "X"}} << "Command1"
                               << false << "One"
                               << "Record  1 of  3" << QStringList{notice(kDuplicate)};
    // The duplicate notice is expected with Cancel as well, so the title lookup does not depend on
    // the button; the next row shows that Cancel stays silent for a new title.
    QTest::newRow("cancel with an existing title")
        << three << Entry{{"title", "Three"}} << "Command2" << false << "One"
        << "Record  1 of  3" << QStringList{notice(kDuplicate)};
    QTest::newRow("cancel with a new title")
        << three << Entry{{"title", "Emma"}} << "Command2" << false << "One"
        << "Record  1 of  3" << none;
    QTest::newRow("empty title") << three << Entry{{"author", "Someone"}} << "Command1" << false
                                 << "One"
                                 << "Record  1 of  3" << QStringList{notice(kEmptyTitle)};
    QTest::newRow("title of blanks")
        << three << Entry{{"title", "   "}} << "Command1" << false << "One"
        << "Record  1 of  3" << QStringList{notice(kEmptyTitle)};
    // Two notices in this order: the title is empty, and it also equals the empty title of record
    // 2. In the row below there is no record to match, so only the first notice comes.
    QTest::newRow("empty title, a record without title")
        << QStringList{"One", ""} << Entry{} << "Command1" << false << "One"
        << "Record  1 of  2" << QStringList{notice(kEmptyTitle), notice(kDuplicate)};
    QTest::newRow("empty title, empty catalogue")
        << QStringList() << Entry{} << "Command1" << false << ""
        << "" << QStringList{notice(kEmptyTitle)};
}

void TestAddRecord::adds()
{
    QFETCH(QStringList, catalogue);
    QFETCH(Entry, entry);
    QFETCH(QString, button);
    QFETCH(bool, added);
    QFETCH(QString, shown);
    QFETCH(QString, indicator);
    QFETCH(QStringList, messages);

    WindowHarness h;
    if (!catalogue.isEmpty())
        h.fixture.writeTitles(catalogue);
    h.start();
    const QByteArray before = h.fixture.bytes();
    h.platform.setAnswerOkByDefault(true);
    // Must be queued before the trigger, which opens the dialog at once.
    h.platform.onNextDialog(fillIn(entry, button));
    h.action(QStringLiteral("mnuRecordAdd"))->trigger();

    QCOMPARE(h.platform.messages(), messages);
    QCOMPARE(h.platform.pendingAnswers(), 0);
    QStringList entries = catalogue;
    if (added) {
        // The whole file is compared: the old bytes stay as they were and exactly one record
        // follows them.
        QCOMPARE(h.fixture.bytes(), before + recordOf(entry).bytes().toByteArray());
        QString stored = entry.value("title");
        // Only blanks at the end are dropped, as in the title read back: "Dune " is listed as
        // "Dune".
        while (stored.endsWith(u' '))
            stored.chop(1);
        entries.append(stored);
        // The selection counts from 0, so the old size is the index of the new entry: 3 after
        // three titles. In the "trailing blank" row the list selects index 3 although the boxes
        // show record 2.
        QCOMPARE(h.list()->selection(), catalogue.size());
    } else {
        QCOMPARE(h.fixture.bytes(), before);
    }
    QCOMPARE(h.window->recordCount(), entries.size());
    QCOMPARE(h.list()->entries(), entries);
    QCOMPARE(h.title(), shown);
    QCOMPARE(h.indicator(), indicator);
    // Focus must be back on the list after every outcome, refusals and Cancel included.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(h.list()));
}

void TestAddRecord::allNineFieldsAreStored()
{
    WindowHarness h;
    h.fixture.writeTitles({QStringLiteral("One")});
    h.start();
    // 1816 is not among the years offered, so this entry also covers a year typed freely.
    const Entry entry = {{"title", "Emma"},
                         {"author", "Jane Austen"},
                         {"year", "1816"},
                         {"publisher", "John Murray"},
                         {"description", "A novel\nof manners"},
                         {"isbn", "0-14-143958-7"},
                         {"pages", "474"},
                         {"type", "Classic"},
                         {"price", "12.50"}};
    h.platform.onNextDialog(fillIn(entry, QStringLiteral("Command1")));
    // Opens the dialog by its shortcut instead of the menu action, so the key binding is covered
    // too.
    QTest::keySequence(h.window.get(), QKeySequence(QStringLiteral("Ctrl+A")));
    QCOMPARE(h.platform.events(), QStringList{QStringLiteral("dialog frmAdd")});

    BookRecord stored;
    // Records count from 1: "One" is record 1 and the new one is record 2.
    QVERIFY(h.window->catalogue().read(2, stored));
    QCOMPARE(stored, recordOf(entry));
    QCOMPARE(stored.FieldText(Field::Description), QByteArray("A novel\r\nof manners"));
    QCOMPARE(h.box(QStringLiteral("txtDescription"))->text(),
             QStringLiteral("A novel\nof manners"));
    QCOMPARE(h.box(QStringLiteral("txtType"))->text(), QStringLiteral("Classic"));
    QCOMPARE(h.indicator(), QStringLiteral("Record  2 of  2"));
}

void TestAddRecord::addingSwitchesTheRecordCommandsOn()
{
    WindowHarness h;
    h.start();
    QVERIFY(!h.action(QStringLiteral("mnuRecordDelete"))->isEnabled());
    h.platform.onNextDialog(fillIn(Entry{{"title", "Dune"}}, QStringLiteral("Command1")));
    h.action(QStringLiteral("mnuRecordAdd"))->trigger();
    // The file was empty, so its size is now the length of one record, 999 bytes.
    QCOMPARE(h.fixture.bytes().size(), 999);
    for (const QString &name : recordCommandNames()) {
        // The names cover both menu actions and plain widgets. When no action has the name, the
        // widget is looked up instead.
        QAction *item = h.action(name);
        const bool enabled = item ? item->isEnabled() : h.find(name)->isEnabled();
        QVERIFY2(enabled, qPrintable(name));
    }
    // The type box stays disabled even with a record on display, unlike the commands above.
    QVERIFY(!h.box(QStringLiteral("txtType"))->isEnabled());
    QCOMPARE(h.window->currentRecord(), 1);
}

void TestAddRecord::toolbarButtonHidesItsCaption()
{
    WindowHarness h;
    h.fixture.writeTitles({QStringLiteral("One")});
    h.start();
    EventLabel *caption = h.label(QStringLiteral("lblAdd"));
    // Shown by hand first, so that finding it hidden inside the script is an effect of the click
    // on imgAdd.
    caption->show();
    bool hiddenWhileOpen = false;
    h.platform.onNextDialog([&](QDialog &dialog) {
        hiddenWhileOpen = caption->isHidden();
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("Command2")),
                          Qt::LeftButton);
    });
    QTest::mouseClick(h.label(QStringLiteral("imgAdd")), Qt::LeftButton);
    QVERIFY(hiddenWhileOpen);
    QCOMPARE(h.platform.events(), QStringList{QStringLiteral("dialog frmAdd")});
}

void TestAddRecord::failedWriteLeavesNoRecord_data()
{
    QTest::addColumn<QStringList>("catalogue");
    QTest::addColumn<FileOp>("op");
    QTest::addColumn<int>("error");
    QTest::newRow("disk full") << QStringList{"One", "Two"} << FileOp::Write << ENOSPC;
    QTest::newRow("disk full, empty catalogue") << QStringList() << FileOp::Write << ENOSPC;
    QTest::newRow("sync fails") << QStringList{"One", "Two"} << FileOp::Sync << EIO;
}

// After a failed add, the file, the list, the display and the commands must all be as before, and
// the same title must be free to add again.
void TestAddRecord::failedWriteLeavesNoRecord()
{
    QFETCH(QStringList, catalogue);
    QFETCH(FileOp, op);
    QFETCH(int, error);
    WindowHarness h;
    if (!catalogue.isEmpty())
        h.fixture.writeTitles(catalogue);
    h.start();
    const QByteArray before = h.fixture.bytes();
    h.platform.setAnswerOkByDefault(true);
    // Two scripts are queued since one trigger opens the dialog twice: once for the typing and
    // again after the failure.
    h.platform.onNextDialog(
        fillIn(Entry{{"title", "Emma"}, {"author", "Austen"}}, QStringLiteral("Command1")));
    // Then the dialog opens again with what was typed, and is cancelled.
    QStringList typedAgain;
    h.platform.onNextDialog([&typedAgain](QDialog &dialog) {
        typedAgain << dialog.findChild<QLineEdit *>(QStringLiteral("txtTitle"))->text()
                   << dialog.findChild<QLineEdit *>(QStringLiteral("txtAuthor"))->text();
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("Command2")),
                          Qt::LeftButton);
    });
    {
        // The fault lives only inside this block; the add at the end of the test has to run
        // without it.
        InjectedFault fault(op, error);
        h.action(QStringLiteral("mnuRecordAdd"))->trigger();
    }
    // The extra parentheses are needed because the preprocessor would take the comma inside the
    // braces as a separator between macro arguments.
    QCOMPARE(typedAgain, (QStringList{QStringLiteral("Emma"), QStringLiteral("Austen")}));

    const QStringList messages = h.platform.messages();
    QCOMPARE(messages.size(), 1);
    // The message names the record that was to be written, one past the old count: 3 for two
    // titles, 1 for an empty catalogue.
    QVERIFY2(messages.first().contains(
                 QStringLiteral("Cannot write record %1 to BOOK.DAT").arg(catalogue.size() + 1)),
             qPrintable(messages.first()));
    QVERIFY(messages.first().contains(QString::fromLocal8Bit(strerror(error))));
    QCOMPARE(h.fixture.bytes(), before);
    QCOMPARE(h.window->recordCount(), catalogue.size());
    QCOMPARE(h.list()->entries(), catalogue);
    // value(0) gives an empty string for an empty list, where at(0) would be out of range.
    QCOMPARE(h.title(), catalogue.value(0));
    QCOMPARE(h.action(QStringLiteral("mnuRecordDelete"))->isEnabled(), !catalogue.isEmpty());
    // The next add works.
    h.platform.onNextDialog(fillIn(Entry{{"title", "Emma"}}, QStringLiteral("Command1")));
    h.action(QStringLiteral("mnuRecordAdd"))->trigger();
    // The author of the failed try must not show up: the file grows by one record holding just the
    // title.
    QCOMPARE(h.fixture.bytes(), before + recordOf(Entry{{"title", "Emma"}}).bytes().toByteArray());
}

void TestAddRecord::failedAddOpensAgainWithTheTyping()
{
    // The disk is full for the first try; room is made; Add in the dialog that opens again,
    // without typing anything, stores what was typed the first time.
    WindowHarness h;
    h.fixture.writeTitles({QStringLiteral("One")});
    h.start();
    h.platform.setAnswerOkByDefault(true);
    const Entry typed{{"title", "Emma"}, {"author", "Austen"}, {"price", "9.99"}};
    h.platform.onNextDialog(fillIn(typed, QStringLiteral("Command1")));
    // The empty entry types nothing, so what gets stored can only come from the text the dialog
    // kept.
    h.platform.onNextDialog(fillIn(Entry(), QStringLiteral("Command1")));
    const QByteArray before = h.fixture.bytes();
    {
        // The fault must hit a single write to BOOK.DAT, because the second Add runs inside the
        // same trigger and has to succeed while the fault object still exists.
        InjectedFault fault(FileOp::Write, ENOSPC, 1, QStringLiteral("/BOOK.DAT"));
        h.action(QStringLiteral("mnuRecordAdd"))->trigger();
    }
    QCOMPARE(h.platform.messages().size(), 1);
    QCOMPARE(h.fixture.bytes(), before + recordOf(typed).bytes().toByteArray());
    QCOMPARE(h.title(), QStringLiteral("Emma"));
}

void TestAddRecord::addIsOneWriteAndOneSync()
{
    // A kill at any moment leaves either the old file or the new one, never a blank record;
    // the journal before it (written, synced, removed) makes a power cut do no worse.
    WindowHarness h;
    h.fixture.writeTitles({QStringLiteral("One")});
    h.start();
    h.platform.onNextDialog(fillIn(Entry{{"title", "Emma"}}, QStringLiteral("Command1")));
    // Injects no failure but counts the file calls, so it has to exist before the trigger.
    const InjectedFault watch = InjectedFault::none();
    h.action(QStringLiteral("mnuRecordAdd"))->trigger();
    // The leading slash keeps the two files apart: "/BOOK.DAT" does not occur in
    // "/.BOOK.DAT.journal".
    QCOMPARE(watch.calls(FileOp::Write, QStringLiteral("/BOOK.DAT")), 1);
    QCOMPARE(watch.calls(FileOp::Sync, QStringLiteral("/BOOK.DAT")), 1);
    // No file name is given here: the add may not truncate anything.
    QCOMPARE(watch.calls(FileOp::Truncate), 0);
    QCOMPARE(watch.calls(FileOp::Write, QStringLiteral("/.BOOK.DAT.journal")), 1);
    QCOMPARE(watch.calls(FileOp::Sync, QStringLiteral("/.BOOK.DAT.journal")), 1);
    QCOMPARE(watch.calls(FileOp::Remove, QStringLiteral("/.BOOK.DAT.journal")), 1);
}

void TestAddRecord::failedAddLeavesTheNextUpdateAlone_data()
{
    QTest::addColumn<bool>("diskFills");
    QTest::newRow("disk fills during the write") << true;
    QTest::newRow("I/O error") << false;
}

// Checks that the values of a failed add do not leak into the next update of an existing record.
// Record 1 has several fields filled so that a leak, such as the author "Someone", would show.
void TestAddRecord::failedAddLeavesTheNextUpdateAlone()
{
    QFETCH(bool, diskFills);
    WindowHarness h;
    BookRecord one = recordOf(Entry{{"title", "One"},
                                    {"author", "Austen"},
                                    {"year", "1815"},
                                    {"publisher", "Murray"},
                                    {"isbn", "12"}});
    h.fixture.writeBytes(one.bytes().toByteArray()
                         + recordOf(Entry{{"title", "Two"}}).bytes().toByteArray());
    h.start();
    h.platform.setAnswerOkByDefault(true);
    h.platform.onNextDialog(
        fillIn(Entry{{"title", "Three"}, {"author", "Someone"}}, QStringLiteral("Command1")));
    h.platform.onNextDialog(fillIn(Entry(), QStringLiteral("Command2")));
    {
        // As on a full disk: the kernel takes part of the record and refuses the rest.
        std::optional<FileSizeLimit> limit;
        std::optional<InjectedFault> fault;
        if (diskFills) {
            // Two records of 999 bytes fill 1998, the size the file already has; a third would end
            // at 2997.
            limit.emplace(2 * 999);
            // Without a working limit the add would succeed and the row would not test a failure.
            QVERIFY(limit->isActive());
        } else {
            fault.emplace(FileOp::Write, EIO);
        }
        h.action(QStringLiteral("mnuRecordAdd"))->trigger();
    }
    QCOMPARE(h.platform.messages().size(), 1);
    QVERIFY(h.platform.messages().first().contains(QStringLiteral("Cannot write record 3")));

    // The boxes still show record 1; an edit of its title changes that field alone.
    QCOMPARE(h.title(), QStringLiteral("One"));
    FieldBox *title = h.box(QStringLiteral("txtTitle"));
    title->setFocus();
    // The cursor goes to the end first, so the typed character turns "One" into "One!".
    title->moveCursor(QTextCursor::End);
    QTest::keyClick(title, Qt::Key_Exclam);
    // The click on imgOK stores the edit, which is then read back from the catalogue and not from
    // the boxes.
    QTest::mouseClick(h.find<QPushButton>(QStringLiteral("imgOK")), Qt::LeftButton);
    BookRecord stored;
    QVERIFY(h.window->catalogue().read(1, stored));
    one.SetField(Field::Title, "One!");
    // The whole record is compared, so author, year, publisher and ISBN must still be those of
    // record 1.
    QCOMPARE(stored, one);
}

// Supplies main() with the application object that widgets need. The moc output is included below
// because a class with Q_OBJECT defined in a .cpp file needs its generated code in the same unit,
// after the class.
QTEST_MAIN(TestAddRecord)
#include "tst_add_record.moc"
