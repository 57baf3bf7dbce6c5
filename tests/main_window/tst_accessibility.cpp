#include "WindowHarness.h"

#include "ClockLabel.h"
#include "CommandTable.h"
#include "PlainLabel.h"
#include "PrintDialog.h"
#include "SearchDialog.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleInterface>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QTest>

using namespace shelfmark;
using namespace shelfmark::test;

namespace {

// A control a user can act on: one that takes the focus, a button, or one of the window's
// pictures (every picture of the window answers clicks: the toolbar, the logos, the status
// panel).
bool isActedOn(const QWidget *widget)
{
    if (widget->focusPolicy() != Qt::NoFocus || qobject_cast<const QAbstractButton *>(widget))
        return true;
    const auto *label = qobject_cast<const EventLabel *>(widget);
    return label && !label->pixmap().isNull();
}

// The events sent to assistive technology while one is recorded: "object-name event-type".
QStringList g_updates;

void recordUpdate(QAccessibleEvent *event)
{
    const QObject *object = event->object();
    g_updates.append(QStringLiteral("%1 %2")
                         .arg(object ? object->objectName() : QString())
                         .arg(int(event->type()), 0, 16));
}

// Records what the program tells assistive technology, as a bridge to a screen reader would
// hear it, for as long as it lives.
class UpdateRecorder
{
public:
    UpdateRecorder()
    {
        g_updates.clear();
        QAccessible::setActive(true);
        m_previous = QAccessible::installUpdateHandler(recordUpdate);
    }
    ~UpdateRecorder() { QAccessible::installUpdateHandler(m_previous); }
    UpdateRecorder(const UpdateRecorder &) = delete;
    UpdateRecorder &operator=(const UpdateRecorder &) = delete;

    static QString entry(const QString &object, QAccessible::Event type)
    {
        return QStringLiteral("%1 %2").arg(object).arg(int(type), 0, 16);
    }
    static QStringList of(const QString &object)
    {
        QStringList found;
        for (const QString &update : g_updates) {
            if (update.section(u' ', 0, 0) == object)
                found.append(update);
        }
        return found;
    }

private:
    QAccessible::UpdateHandler m_previous = nullptr;
};

struct Node {
    QAccessibleInterface *face;
    QString path;
};

// Every node of the accessible tree below root, depth first, with the roles that lead to it.
QList<Node> walk(QAccessibleInterface *root, const QString &rootName = QStringLiteral("window"))
{
    QList<Node> nodes;
    QList<Node> pending{{root, rootName}};
    while (!pending.isEmpty()) {
        const Node node = pending.takeLast();
        nodes.append(node);
        for (int i = 0; i < node.face->childCount(); ++i) {
            QAccessibleInterface *child = node.face->child(i);
            if (!child || child->state().invisible)
                continue;
            const QObject *object = child->object();
            const QString step = object && !object->objectName().isEmpty()
                                     ? object->objectName()
                                     : QString::number(int(child->role()), 16);
            pending.append({child, node.path + u'/' + step});
        }
    }
    return nodes;
}

// What a screen reader calls a control: its accessible name, unless that is only its value (Qt
// gives a combo box on AT-SPI its current text as its name), and then the caption that labels
// it, as it would say it.
QString heardName(QAccessibleInterface *face)
{
    const QString name = face->text(QAccessible::Name).trimmed();
    const bool onlyValue =
        face->role() == QAccessible::ComboBox && name == face->text(QAccessible::Value);
    if (!name.isEmpty() && !onlyValue)
        return name;
    for (const auto &relation : face->relations(QAccessible::Label)) {
        const QString caption = spokenCaption(relation.first->text(QAccessible::Name));
        if (!caption.isEmpty())
            return caption;
    }
    return QString();
}

// The roles of the controls a user works: each must be named.
bool isWorked(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::EditableText:
    case QAccessible::ComboBox:
    case QAccessible::List:
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton: return true;
    default: return false;
    }
}

bool isWorkedWidget(const QWidget *widget)
{
    return qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QPlainTextEdit *>(widget)
           || qobject_cast<const QComboBox *>(widget)
           || qobject_cast<const QAbstractItemView *>(widget)
           || qobject_cast<const QAbstractButton *>(widget);
}

// A control's key in the tables below: its object name, or for a combo box's own text box
// "<combo box>/edit".
QString keyOf(const QObject *object)
{
    if (!object)
        return QString();
    if (object->objectName().isEmpty() && qobject_cast<const QLineEdit *>(object)
        && qobject_cast<const QComboBox *>(object->parent()))
        return object->parent()->objectName() + QStringLiteral("/edit");
    return object->objectName();
}

// Shows top and walks its accessible tree: every control a user works, named, and every
// visible one reached. Names what fails in faults; heard gets what each control is called.
void walkShown(QWidget &top, QStringList &faults, QHash<QString, QString> &heard)
{
    top.show();
    QVERIFY(QTest::qWaitForWindowExposed(&top));
    QAccessibleInterface *root = QAccessible::queryAccessibleInterface(&top);
    QVERIFY(root);
    QSet<const QObject *> reached;
    for (const Node &node : walk(root, top.objectName())) {
        reached.insert(node.face->object());
        const QString name = heardName(node.face);
        heard.insert(keyOf(node.face->object()), name);
        if (isWorked(node.face->role()) && name.isEmpty())
            faults.append(node.path);
    }
    for (const QWidget *widget : top.findChildren<QWidget *>()) {
        // A table's header is read as its column headers, children of the table's own face.
        if (qobject_cast<const QHeaderView *>(widget) && reached.contains(widget->parent()))
            continue;
        if (widget->isVisible() && isWorkedWidget(widget) && !reached.contains(widget))
            faults.append(QStringLiteral("not reached: ") + widget->metaObject()->className() + u' '
                          + widget->objectName());
    }
}

// The window with the keyboard focus, as a user at the keyboard has it.
void activate(WindowHarness &h)
{
    QApplication::setActiveWindow(h.window.get());
    QVERIFY(QTest::qWaitForWindowActive(h.window.get()));
}

ButtonPanel *panelOf(WindowHarness &h) { return h.window->ui().picToolbar; }

// Makes the button the panel's current one from the keyboard: Home, then Right until it is.
void arrowTo(WindowHarness &h, const PictureButton *target)
{
    ButtonPanel *panel = panelOf(h);
    panel->setFocus(Qt::TabFocusReason);
    QVERIFY(panel->hasFocus());
    QTest::keyClick(panel, Qt::Key_Home);
    for (int i = 0; i < 14 && panel->currentButton() != target; ++i)
        QTest::keyClick(panel, Qt::Key_Right);
    QCOMPARE(panel->currentButton(), target);
}
} // namespace

class TestAccessibility : public QObject
{
    Q_OBJECT

private slots:
    void everyControlHasAName();
    void picturesReadTheirCaptionAndHint();
    void everyToolbarCommandHasAKeyboardWay();
    void menuItemsAreHeardWithoutTheirPadding_data();
    void menuItemsAreHeardWithoutTheirPadding();
    void theClockSendsNoChangeAsItTicks();
    void theCurrentEntryCarriesTheRecordIndicator();
    void everyDialogNamesItsControls_data();
    void everyDialogNamesItsControls();
    void toolbarIsAToolbarOfPushButtons();
    void pressedAsByTheMouse_data();
    void pressedAsByTheMouse();
    void disabledButtonsCannotBePressed();
    void arrowKeysMoveBetweenTheButtons_data();
    void arrowKeysMoveBetweenTheButtons();
    void aPressGivenUpRunsNothing_data();
    void aPressGivenUpRunsNothing();
    void focusMarkOnlyWhileThePanelHasTheFocus();
    void checkBoxesWorkByTheirToggleAction();
};

void TestAccessibility::everyControlHasAName()
{
    WindowHarness h;
    h.fixture.writeTitles({QStringLiteral("Dune"), QStringLiteral("Emma")});
    h.start();

    QAccessibleInterface *root = QAccessible::queryAccessibleInterface(h.window.get());
    QVERIFY(root);
    QSet<const QWidget *> reached;
    QStringList nameless;
    int menuItems = 0;
    for (const Node &node : walk(root)) {
        const QString name = node.face->text(QAccessible::Name);
        if (node.face->role() == QAccessible::MenuItem) {
            ++menuItems;
            if (name.isEmpty())
                nameless.append(node.path);
        }
        const auto *widget = qobject_cast<const QWidget *>(node.face->object());
        if (!widget || !node.face->isValid())
            continue;
        reached.insert(widget);
        if (isActedOn(widget) && name.trimmed().isEmpty())
            nameless.append(node.path);
        // A label reads its own visible text: nothing set on it may hide that.
        const auto *label = qobject_cast<const QLabel *>(widget);
        if (label && !label->text().isEmpty() && !qobject_cast<const ClockLabel *>(label))
            QCOMPARE(name, label->text());
    }
    QVERIFY2(nameless.isEmpty(), qPrintable(nameless.join(u'\n')));
    // The menu bar's own entries were all reached; their menus are closed.
    int menus = 0;
    for (const QAction *menu : h.window->menuBar()->actions())
        menus += menu->isVisible();
    QVERIFY(menus >= 5);
    QCOMPARE(menuItems, menus);

    // The tree reaches every visible control a user can act on, so none was skipped above.
    QStringList unreached;
    for (const QWidget *widget : h.window->findChildren<QWidget *>()) {
        if (widget->isVisible() && isActedOn(widget) && !reached.contains(widget))
            unreached.append(widget->objectName());
    }
    QVERIFY2(unreached.isEmpty(), qPrintable(unreached.join(u' ')));
    for (const char *name :
         {"imgAdd", "imgType", "imgLogo", "imgStatus", "txtTitle", "lstContents", "picToolbar"})
        QVERIFY2(reached.contains(h.find(QLatin1String(name))), name);
}

void TestAccessibility::picturesReadTheirCaptionAndHint()
{
    WindowHarness h;
    h.start();
    const auto read = [&h](const char *name) {
        QAccessibleInterface *face =
            QAccessible::queryAccessibleInterface(h.find(QLatin1String(name)));
        return face->text(QAccessible::Name) + u'|' + face->text(QAccessible::Description);
    };
    QCOMPARE(read("imgAdd"), QStringLiteral("Add|Add a new record."));
    QCOMPARE(read("imgSort"), QStringLiteral("Display Sort|Display sorted Index."));
    QCOMPARE(read("imgExit"), QStringLiteral("Exit|Exit application."));
    QCOMPARE(read("txtDescription").section(u'|', 0, 0), QStringLiteral("Description"));
    QCOMPARE(read("txtPages").section(u'|', 0, 0), QStringLiteral("No. of pages"));
    QCOMPARE(read("lstContents").section(u'|', 0, 0), QStringLiteral("Index"));
    QCOMPARE(read("lblRecord"), QStringLiteral("|Record number"));
}

void TestAccessibility::everyToolbarCommandHasAKeyboardWay()
{
    WindowHarness h;
    h.start();
    int buttons = 0;
    for (const Command &command : commandTable()) {
        if (!command.toolbar.button)
            continue;
        ++buttons;
        // Its menu item, under a menu of the bar, both with an access key.
        QAction *item = h.action(QLatin1String(command.name));
        QVERIFY2(item && item->text().contains(u'&'), command.name);
        const auto *menu = h.window->findChild<QMenu *>(QLatin1String(command.menu));
        QVERIFY2(menu && menu->menuAction()->text().contains(u'&'), command.menu);
        QVERIFY(h.window->menuBar()->actions().contains(menu->menuAction()));
        QVERIFY(menu->actions().contains(item));
    }
    QCOMPARE(buttons, 14);
}

void TestAccessibility::menuItemsAreHeardWithoutTheirPadding_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("heard");
    // The captions padded on screen, and two that are not.
    QTest::newRow("Copy") << "mnuEditCopy"
                          << "Copy";
    QTest::newRow("Search") << "mnuRecordSearch"
                            << "Search ...";
    QTest::newRow("Next") << "mnuRecordNext"
                          << "Next";
    QTest::newRow("Add") << "mnuRecordAdd"
                         << "Add ...";
    QTest::newRow("Previous") << "mnuRecordPrevious"
                              << "Previous";
}

void TestAccessibility::menuItemsAreHeardWithoutTheirPadding()
{
    QFETCH(QString, item);
    QFETCH(QString, heard);
    WindowHarness h;
    h.fixture.writeTitles({QStringLiteral("Dune")});
    h.start();

    QAction *action = h.action(item);
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(action);
    QVERIFY(face);
    QCOMPARE(face->role(), QAccessible::MenuItem);
    QCOMPARE(face->text(QAccessible::Name), heard);
    // On screen the caption keeps its padding.
    for (const Command &entry : commandTable()) {
        if (QLatin1String(entry.name) == item)
            QCOMPARE(action->text(), QString::fromLatin1(entry.caption));
    }
    // The item as its menu gives it, which is how a reader reaches it.
    auto *menu = qobject_cast<QMenu *>(action->parent());
    QVERIFY(menu);
    QAccessibleInterface *menuFace = QAccessible::queryAccessibleInterface(menu);
    const int index = int(menu->actions().indexOf(action));
    QCOMPARE(menuFace->child(index), face);
    QCOMPARE(face->parent(), menuFace);
    if (const QKeySequence key = action->shortcut(); !key.isEmpty())
        QCOMPARE(face->text(QAccessible::Accelerator), key.toString(QKeySequence::NativeText));

    // No item of any menu is heard with blanks about it.
    for (const QAction *entry : h.window->findChildren<QAction *>()) {
        if (entry->menu() || entry->isSeparator() || entry->text().isEmpty())
            continue;
        const QString name = QAccessible::queryAccessibleInterface(const_cast<QAction *>(entry))
                                 ->text(QAccessible::Name);
        QVERIFY2(!name.isEmpty() && name == name.trimmed(), qPrintable(entry->objectName()));
    }
}

void TestAccessibility::theClockSendsNoChangeAsItTicks()
{
    UpdateRecorder recorder;
    WindowHarness h;
    h.fixture.writeTitles({QStringLiteral("Dune")});
    h.platform.setTime(QTime(9, 5, 7));
    h.start();
    EventLabel *clock = h.label(QStringLiteral("lblStatus3"));
    QTRY_COMPARE_WITH_TIMEOUT(clock->text(), clockText(QTime(9, 5, 7)), 5000);
    h.platform.setTime(QTime(9, 5, 8));
    QTRY_COMPARE_WITH_TIMEOUT(clock->text(), clockText(QTime(9, 5, 8)), 5000);

    QCOMPARE(UpdateRecorder::of(QStringLiteral("lblStatus3")), QStringList());
    // Asked, it says what it is and what it shows.
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(clock);
    QCOMPARE(face->text(QAccessible::Name), QStringLiteral("Clock"));
    QCOMPARE(face->role(), QAccessible::Clock);
    QCOMPARE(face->text(QAccessible::Value), clockText(QTime(9, 5, 8)));
    QCOMPARE(face->text(QAccessible::Description), clockText(QTime(9, 5, 8)));
}

void TestAccessibility::theCurrentEntryCarriesTheRecordIndicator()
{
    WindowHarness h;
    h.fixture.writeTitles({QStringLiteral("Dune"), QStringLiteral("Emma"), QStringLiteral("Dune")});
    h.start();
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(h.list());
    const auto heardWith = [&](int row) {
        return list->child(row)->text(QAccessible::Description);
    };
    QCOMPARE(heardWith(0), QStringLiteral("Record  1 of  3"));
    QCOMPARE(heardWith(1), QString());

    // A step from the list, and one from the menu, which moves the list after the record.
    QTest::keyClick(h.list(), Qt::Key_Down);
    QCOMPARE(heardWith(1), QStringLiteral("Record  2 of  3"));
    QCOMPARE(heardWith(0), QString());
    h.action(QStringLiteral("mnuRecordPrevious"))->trigger();
    QCOMPARE(heardWith(0), QStringLiteral("Record  1 of  3"));
    QCOMPARE(heardWith(1), QString());
    // A title that repeats stands for the first record that has it, as the indicator says.
    h.list()->pickRow(2);
    QCOMPARE(heardWith(2), h.label(QStringLiteral("lblRecord"))->text());
    QCOMPARE(heardWith(2), QStringLiteral("Record  1 of  3"));
}

void TestAccessibility::everyDialogNamesItsControls_data()
{
    QTest::addColumn<QString>("which");
    // What a screen reader calls the dialog itself: its purpose, while every title reads the same.
    QTest::addColumn<QString>("purpose");
    // What a screen reader calls some of its controls ("<object>=<name>").
    QTest::addColumn<QStringList>("names");
    QTest::newRow("Add") << "frmAdd"
                         << "Add a record"
                         << QStringList{"txtTitle=Title",
                                        "txtAuthor=Author",
                                        "cboYear=Year",
                                        "cboYear/edit=Year",
                                        "txtPublisher=Publisher",
                                        "txtDescription=Description",
                                        "txtISBN=ISBN",
                                        "txtPages=No. of pages",
                                        "cboType=Type",
                                        "txtPrice=Price",
                                        "Command1=Add"};
    QTest::newRow("Search") << "frmSearch"
                            << "Search"
                            << QStringList{"txtSearch=Search for", "chkTitle=Title",
                                           "Command2=Cancel"};
    QTest::newRow("Go to") << "frmGoto"
                           << "Go to record"
                           << QStringList{"cboGoto=Goto Record", "cboGoto/edit=Goto Record"};
    QTest::newRow("Sorted index") << "frmSort"
                                  << "Sorted index" << QStringList{"lstSort=Sorted Index"};
    QTest::newRow("Display by type") << "frmType"
                                     << "Display by type" << QStringList{"cboType=Display Type"};
    QTest::newRow("Print") << "frmPrint"
                           << "Print"
                           << QStringList{"cboCopies=Copies", "cboCopies/edit=Copies",
                                          "txtRecord=Record", "optSpecific=Specific Record"};
    QTest::newRow("Yes/No") << "frmNext"
                            << "Question" << QStringList{"Command1=Yes", "Command2=No"};
    QTest::newRow("About") << "frmAbout"
                           << "About" << QStringList();
    QTest::newRow("Import") << "frmImport"
                            << "Import a book list" << QStringList{"cmdImport=Import"};
    QTest::newRow("message box") << "message"
                                 << "Notice"
                                 << QStringList{"qt_msgbox_label=This is the first record !"};
    QTest::newRow("delete question") << "delete"
                                     << "Delete this record?" << QStringList();
    QTest::newRow("restore question") << "restore"
                                      << "Restore the backup?" << QStringList();
}

void TestAccessibility::everyDialogNamesItsControls()
{
    QFETCH(QString, which);
    QFETCH(QString, purpose);
    QFETCH(QStringList, names);
    WindowHarness h;
    h.fixture.writeTitles({QStringLiteral("Dune"), QStringLiteral("Dune Messiah")});
    h.start();

    QStringList faults;
    QHash<QString, QString> heard;
    bool walked = false;
    // The name a reader gives the window, its role, and the title a sighted user reads.
    QString named, title;
    QAccessible::Role role = QAccessible::NoRole;
    const auto readWindow = [&](QWidget &top) {
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(&top);
        named = face->text(QAccessible::Name);
        role = face->role();
        title = top.windowTitle();
    };
    // Walks the dialog on screen, then leaves it with the button a user who changes nothing
    // presses (none: the about box, closed by a click).
    const auto walkThenPress = [&](const QString &button) {
        return [&, button](QDialog &dialog) {
            QCOMPARE(dialog.objectName(), which);
            if (which == QLatin1String("frmSearch")) {
                // The search text shows once a field is chosen.
                QTest::mouseClick(dialog.findChild<QCheckBox *>(QStringLiteral("chkTitle")),
                                  Qt::LeftButton);
            }
            walkShown(dialog, faults, heard);
            readWindow(dialog);
            walked = true;
            if (button.isEmpty())
                dialog.accept();
            else
                dialog.findChild<QPushButton *>(button)->click();
        };
    };
    const QMap<QString, QPair<QString, QString>> throughCommand = {
        {QStringLiteral("frmAdd"), {QStringLiteral("mnuRecordAdd"), QStringLiteral("Command2")}},
        {QStringLiteral("frmSearch"),
         {QStringLiteral("mnuRecordSearch"), QStringLiteral("Command2")}},
        {QStringLiteral("frmGoto"), {QStringLiteral("mnuRecordGoto"), QStringLiteral("cmdOk")}},
        {QStringLiteral("frmSort"),
         {QStringLiteral("mnuRecordDisplay"), QStringLiteral("Command2")}},
        {QStringLiteral("frmType"), {QStringLiteral("mnuRecordType"), QStringLiteral("Command1")}},
        {QStringLiteral("frmPrint"),
         {QStringLiteral("mnuRecordPrint"), QStringLiteral("Command2")}},
        {QStringLiteral("frmAbout"), {QStringLiteral("mnuAboutAbout"), QString()}},
        {QStringLiteral("frmImport"),
         {QStringLiteral("mnuFileImport"), QStringLiteral("cmdCancel")}},
    };
    if (which == QLatin1String("frmImport")) {
        // The desktop's file dialog answered with a list of one book.
        const QString list = QDir(h.fixture.folder()).filePath(QStringLiteral("list.csv"));
        QFile file(list);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Title,Author\r\nEmma,Jane Austen\r\n");
        file.close();
        h.platform.answerFileDialog(list);
    }
    QString command;
    if (throughCommand.contains(which)) {
        command = throughCommand.value(which).first;
        h.platform.onNextDialog(walkThenPress(throughCommand.value(which).second));
    } else if (which == QLatin1String("frmNext")) {
        // A title keyword found: the question whether to look on.
        command = QStringLiteral("mnuRecordSearch");
        h.platform.onNextDialog([](QDialog &dialog) {
            QTest::mouseClick(dialog.findChild<QCheckBox *>(QStringLiteral("chkTitleKey")),
                              Qt::LeftButton);
            QTest::keyClicks(dialog.findChild<QPlainTextEdit *>(QStringLiteral("txtSearch")),
                             QStringLiteral("Dune"));
            dialog.findChild<QPushButton *>(QStringLiteral("Command1"))->click();
        });
        h.platform.onNextDialog(walkThenPress(QStringLiteral("Command2")));
    } else {
        // First on the first record says so; Delete and Restore ask first.
        command = which == QLatin1String("delete")    ? QStringLiteral("mnuRecordDelete")
                  : which == QLatin1String("restore") ? QStringLiteral("mnuFileRestore")
                                                      : QStringLiteral("mnuRecordFirst");
        h.platform.onNextMessageBox([&](QMessageBox &box) {
            walkShown(box, faults, heard);
            readWindow(box);
            walked = true;
            box.hide();
        });
        h.platform.answerNext(which == QLatin1String("message") ? MessageAnswer::Ok
                                                                : MessageAnswer::No);
    }
    h.action(command)->trigger();
    QVERIFY(walked);
    QCOMPARE(h.platform.pendingAnswers(), 0);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    QCOMPARE(named, purpose);
    QCOMPARE(title, which == QLatin1String("frmAbout") ? QStringLiteral("About")
                                                       : QStringLiteral("ShelfMark"));
    // A message box is an alert, whose text a reader reads out as the box opens.
    const bool box = !which.startsWith(QLatin1String("frm"));
    QCOMPARE(role, box ? QAccessible::AlertMessage : QAccessible::Dialog);
    for (const QString &entry : names) {
        const QString control = entry.section(u'=', 0, 0);
        QVERIFY2(heard.contains(control), qPrintable(control));
        QCOMPARE(heard.value(control), entry.section(u'=', 1));
    }
}

void TestAccessibility::toolbarIsAToolbarOfPushButtons()
{
    WindowHarness h;
    h.fixture.writeTitles({QStringLiteral("Only")});
    h.start();
    QAccessibleInterface *panel = QAccessible::queryAccessibleInterface(panelOf(h));
    QCOMPARE(panel->role(), QAccessible::ToolBar);
    QCOMPARE(panel->text(QAccessible::Name), QStringLiteral("Toolbar"));
    // Its children are the fourteen buttons and nothing else, the top row first.
    QCOMPARE(panel->childCount(), 14);
    QCOMPARE(panel->child(0)->object()->objectName(), QStringLiteral("imgBackup"));
    QCOMPARE(panel->child(13)->object()->objectName(), QStringLiteral("imgExit"));
    for (const ToolbarButton &button : h.window->ui().toolbar) {
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(button.button);
        QCOMPARE(face->role(), QAccessible::Button);
        QCOMPARE(face->parent()->object(), panelOf(h));
        QCOMPARE(panel->child(panel->indexOfChild(face)), face);
        // A screen reader says what the hover caption and the status hint show.
        QCOMPARE(face->text(QAccessible::Name), button.caption->text());
        sendMove(button.button);
        QCOMPARE(face->text(QAccessible::Description),
                 h.label(QStringLiteral("lblStatus"))->text());
        QVERIFY(face->state().focusable);
        QVERIFY(face->actionInterface());
        QVERIFY(face->actionInterface()->actionNames().contains(
            QAccessibleActionInterface::pressAction()));
    }
}

// The three ways to press a toolbar button besides the mouse.
enum class Way { PressAction, Space, Enter };

void TestAccessibility::pressedAsByTheMouse_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("way");
    const QStringList buttons = {"Add",  "Backup",   "Delete", "Exit",    "First",  "Goto", "Last",
                                 "Next", "Previous", "Print",  "Restore", "Search", "Sort", "Type"};
    for (const QString &name : buttons) {
        QTest::newRow(qPrintable(name + QStringLiteral(" by its press action")))
            << name << int(Way::PressAction);
        QTest::newRow(qPrintable(name + QStringLiteral(" by Space"))) << name << int(Way::Space);
        QTest::newRow(qPrintable(name + QStringLiteral(" by Enter"))) << name << int(Way::Enter);
    }
}

void TestAccessibility::pressedAsByTheMouse()
{
    QFETCH(QString, name);
    QFETCH(int, way);
    // The same window twice: one button clicked with the mouse in one, pressed the other way in
    // the other; whatever the command did and showed must be the same.
    const auto pressed = [&](bool byMouse) {
        WindowHarness h;
        h.fixture.writeTitles(
            {QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")});
        h.start();
        activate(h);
        h.list()->pickRow(1);
        const ToolbarButton *button = h.window->ui().toolbarButton(name);
        bool releasedFirst = false;
        leaveUnchanged(h.platform, name,
                       [&] { releasedFirst = pictureOf(button->button) == pictureOf(button->up); });
        // From the panel, with the button's hint shown, either way.
        arrowTo(h, button->button);
        sendMove(button->button);
        if (byMouse) {
            QTest::mouseClick(button->button, Qt::LeftButton);
        } else if (Way(way) == Way::PressAction) {
            QAccessible::queryAccessibleInterface(button->button)
                ->actionInterface()
                ->doAction(QAccessibleActionInterface::pressAction());
            // Pressed at once, released and clicked as soon as the event loop runs.
            if (pictureOf(button->button) != pictureOf(button->down))
                return QStringLiteral("not shown pressed");
            if (!QTest::qWaitFor([&] { return !button->button->isDown(); }))
                return QStringLiteral("not released");
        } else if (Way(way) == Way::Space) {
            QTest::keyPress(panelOf(h), Qt::Key_Space);
            // Held down, it shows its pressed picture, as under a mouse button.
            if (pictureOf(button->button) != pictureOf(button->down))
                return QStringLiteral("not shown pressed");
            QTest::keyRelease(panelOf(h), Qt::Key_Space);
        } else {
            QTest::keyClick(panelOf(h), Qt::Key_Return);
        }
        const QWidget *focus = QApplication::focusWidget();
        // Each window has a folder of its own.
        const QString folder = QFileInfo(h.fixture.path()).absolutePath();
        return QStringList{
            h.platform.events().join(u',').replace(folder, QStringLiteral("<folder>")),
            QString::number(h.window->currentRecord()),
            QString::number(h.window->recordCount()),
            QString::number(h.list()->selection()),
            button->caption->isVisibleTo(h.window.get()) ? QStringLiteral("caption shown")
                                                         : QStringLiteral("caption hidden"),
            h.label(QStringLiteral("lblStatus"))->text(),
            pictureOf(button->button) == pictureOf(button->up) ? QStringLiteral("released")
                                                               : QStringLiteral("down"),
            releasedFirst ? QStringLiteral("released before the dialog") : QString(),
            focus ? focus->objectName() : QStringLiteral("no focus"),
            h.window->isVisible() ? QStringLiteral("open") : QStringLiteral("closed"),
            QString::number(h.platform.pendingAnswers()),
        }
            .join(u'|');
    };
    const QString byMouse = pressed(true);
    QCOMPARE(pressed(false), byMouse);
}

void TestAccessibility::disabledButtonsCannotBePressed()
{
    WindowHarness h;
    h.start(); // an empty catalogue: Next is off
    activate(h);
    const ToolbarButton *next = h.window->ui().toolbarButton(QStringLiteral("Next"));
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(next->button);
    QVERIFY(face->state().disabled);
    QVERIFY(!face->state().focusable);
    QCOMPARE(face->actionInterface()->actionNames(), QStringList());
    face->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    next->button->pressDown();
    QVERIFY(pictureOf(next->button) == pictureOf(next->up));
    next->button->release(true);
    // Nor can the keys reach it.
    panelOf(h)->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < 14; ++i) {
        QTest::keyClick(panelOf(h), Qt::Key_Right);
        QVERIFY(panelOf(h)->currentButton() != next->button);
        QTest::keyClick(panelOf(h), Qt::Key_Down);
        QVERIFY(panelOf(h)->currentButton() != next->button);
    }
    QCOMPARE(h.platform.events(), QStringList());

    // One switched off while held down runs nothing when let go.
    const ToolbarButton *add = h.window->ui().toolbarButton(QStringLiteral("Add"));
    arrowTo(h, add->button);
    QTest::keyPress(panelOf(h), Qt::Key_Space);
    add->button->setEnabled(false);
    QTest::keyRelease(panelOf(h), Qt::Key_Space);
    QVERIFY(pictureOf(add->button) == pictureOf(add->up));
    QCOMPARE(h.platform.events(), QStringList());
}

void TestAccessibility::arrowKeysMoveBetweenTheButtons_data()
{
    // The panel: Backup First Last Print Delete Sort Goto
    //            Restore Previous Next Search Add Type Exit
    QTest::addColumn<bool>("records");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("current");
    QTest::newRow("the first on entering") << true << ""
                                           << "imgBackup";
    QTest::newRow("right") << true << "Right"
                           << "imgFirst";
    QTest::newRow("right to the next row") << true << "End Up Right"
                                           << "imgRestore";
    QTest::newRow("right round the end") << true << "End Right"
                                         << "imgBackup";
    QTest::newRow("left round the start") << true << "Left"
                                          << "imgExit";
    QTest::newRow("down") << true << "Right Down"
                          << "imgPrevious";
    QTest::newRow("up") << true << "End Up"
                        << "imgGoto";
    QTest::newRow("up at the top stays") << true << "Right Up"
                                         << "imgFirst";
    QTest::newRow("down at the bottom stays") << true << "End Down"
                                              << "imgExit";
    QTest::newRow("home") << true << "Right Right Down Home"
                          << "imgBackup";
    QTest::newRow("the last chosen on coming back") << true << "Right Right Tab"
                                                    << "imgLast";
    // Only Restore, Add and Exit can be worked in an empty catalogue.
    QTest::newRow("the first on entering, switched off passed over") << false << ""
                                                                     << "imgRestore";
    QTest::newRow("switched off passed over") << false << "Right"
                                              << "imgAdd";
    QTest::newRow("switched off passed over leftwards") << false << "Left"
                                                        << "imgExit";
    QTest::newRow("none above that can be worked") << false << "Up"
                                                   << "imgRestore";
    QTest::newRow("home") << false << "End Home"
                          << "imgRestore";
}

void TestAccessibility::arrowKeysMoveBetweenTheButtons()
{
    QFETCH(bool, records);
    QFETCH(QString, keys);
    QFETCH(QString, current);
    WindowHarness h;
    if (records)
        h.fixture.writeTitles({QStringLiteral("One"), QStringLiteral("Two")});
    h.start();
    activate(h);
    ButtonPanel *panel = panelOf(h);
    h.list()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(h.list(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), panel);
    for (const QString &key : keys.split(u' ', Qt::SkipEmptyParts)) {
        if (key == QLatin1String("Tab")) {
            // Away and back: Tab goes on to the record's boxes as before, Shift+Tab back again
            // through the list.
            QTest::keyClick(panel, Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), h.box(QStringLiteral("txtTitle")));
            h.list()->setFocus(Qt::BacktabFocusReason);
            QTest::keyClick(h.list(), Qt::Key_Tab);
            continue;
        }
        QTest::keyClick(panel, QKeySequence::fromString(key)[0].key());
        // The arrows stay inside the panel.
        QCOMPARE(QApplication::focusWidget(), panel);
    }
    QCOMPARE(panel->currentButton(), h.find(current));
    QStringList marked;
    for (const PictureButton *button : panel->buttons()) {
        if (button->focusShown())
            marked.append(button->objectName());
    }
    QCOMPARE(marked, QStringList{current});
    // Assistive technology finds the same button with the focus.
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(panel);
    QVERIFY(face->focusChild());
    QCOMPARE(face->focusChild()->object(), h.find(current));
    QVERIFY(face->focusChild()->state().focused);
    QCOMPARE(h.platform.events(), QStringList());
}

void TestAccessibility::aPressGivenUpRunsNothing_data()
{
    QTest::addColumn<QString>("givenUpBy");
    QTest::newRow("arrow") << "arrow";
    QTest::newRow("focus elsewhere") << "focus";
}

void TestAccessibility::aPressGivenUpRunsNothing()
{
    QFETCH(QString, givenUpBy);
    WindowHarness h;
    h.fixture.writeTitles({QStringLiteral("One"), QStringLiteral("Two")});
    h.start();
    activate(h);
    const ToolbarButton *last = h.window->ui().toolbarButton(QStringLiteral("Last"));
    arrowTo(h, last->button);
    QTest::keyPress(panelOf(h), Qt::Key_Space);
    QVERIFY(pictureOf(last->button) == pictureOf(last->down));
    // As a mouse moved off the button before its release.
    if (givenUpBy == QLatin1String("arrow"))
        QTest::keyClick(panelOf(h), Qt::Key_Right);
    else
        h.box(QStringLiteral("txtTitle"))->setFocus(Qt::MouseFocusReason);
    QVERIFY(pictureOf(last->button) == pictureOf(last->up));
    QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Space);
    QCOMPARE(h.window->currentRecord(), 1);
    QCOMPARE(h.platform.events(), QStringList());
}

void TestAccessibility::focusMarkOnlyWhileThePanelHasTheFocus()
{
    WindowHarness h;
    h.fixture.writeTitles({QStringLiteral("One"), QStringLiteral("Two")});
    h.start();
    activate(h);
    ButtonPanel *panel = panelOf(h);
    const QImage unfocused = panel->grab().toImage();
    panel->setFocus(Qt::TabFocusReason);
    QTest::keyClick(panel, Qt::Key_Right);
    const QImage focused = panel->grab().toImage();
    // The mark is drawn on the current button only.
    const QRect marked = panel->currentButton()->geometry();
    int changed = 0;
    for (int y = 0; y < focused.height(); ++y) {
        for (int x = 0; x < focused.width(); ++x) {
            if (focused.pixel(x, y) == unfocused.pixel(x, y))
                continue;
            ++changed;
            QVERIFY2(marked.contains(x, y), qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
        }
    }
    QVERIFY(changed > 0);
    // Without the focus the panel is again exactly as it was.
    h.list()->setFocus(Qt::TabFocusReason);
    QCOMPARE(panel->grab().toImage(), unfocused);
}

void TestAccessibility::checkBoxesWorkByTheirToggleAction()
{
    // A screen reader's toggle action switches a box without a click; the dialog answers it
    // as it answers a click.
    ScriptedPlatform platform;
    const auto toggle = [](QWidget *box) {
        QAccessible::queryAccessibleInterface(box)->actionInterface()->doAction(
            QAccessibleActionInterface::toggleAction());
    };
    SearchDialog search(platform);
    search.show();
    QVERIFY(QTest::qWaitForWindowExposed(&search));
    toggle(search.findChild<QCheckBox *>(QStringLiteral("chkTitleKey")));
    QVERIFY(search.findChild<QCheckBox *>(QStringLiteral("chkTitleKey"))->isChecked());
    QVERIFY(!search.findChild<QCheckBox *>(QStringLiteral("chkTitle"))->isEnabled());
    QVERIFY(search.findChild<QWidget *>(QStringLiteral("txtSearch"))->isVisible());

    PrintDialog print(platform);
    toggle(print.chkAll);
    QVERIFY(!print.chkAll->isChecked());
    for (QCheckBox *box : print.fieldChoices())
        QVERIFY(box->isEnabled());
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
