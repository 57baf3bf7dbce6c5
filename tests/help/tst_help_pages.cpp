/*
 * Checks the help's HTML against the program itself: the keys, menu items and messages the pages
 * name must be ones the program has or says. The page text is read with regular expressions, so
 * the checks depend on the markup (span classes "key", "ui" and "msg", table cells). The menu and
 * key tests build a window, read its menus into a Menus table and look the page's words up there.
 * The message test is driven by rows: each gives a page, a quoted text and the Steps that should
 * make the program say it, played on a fresh WindowHarness.
 */
#include "InjectedFault.h"
#include "WindowHarness.h"

#include "AddDialog.h"
#include "GotoDialog.h"
#include "HelpViewer.h"
#include "PrintDialog.h"
#include "SearchDialog.h"
#include "SortDialog.h"
#include "TypeDialog.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <memory>

using namespace shelfmark;
using namespace shelfmark::test;

// What the user does for the program to say a message a page quotes.
using Steps = std::function<void(WindowHarness &)>;
// Lets a test table have a column of Steps, read back with QFETCH. The macro has to stand at
// global scope, so it comes before the unnamed namespace.
Q_DECLARE_METATYPE(Steps)

namespace {

// Keys a page may name that are no command's: the keyboard's own, in boxes, lists and dialogs.
const QSet<QString> kPlainKeys = {
    QStringLiteral("Tab"),   QStringLiteral("Shift+Tab"), QStringLiteral("Enter"),
    QStringLiteral("Esc"),   QStringLiteral("Space"),     QStringLiteral("Backspace"),
    QStringLiteral("Alt"),   QStringLiteral("Home"),      QStringLiteral("End"),
    QStringLiteral("Up"),    QStringLiteral("Down"),      QStringLiteral("Left"),
    QStringLiteral("Right"), QStringLiteral("Page Up"),   QStringLiteral("Page Down"),
};

// Makes page text comparable with captions: "Save &amp;" at the end of one line and "Close" on the
// next become "Save & Close".
QString oneLine(QString text)
{
    text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return text.simplified();
}

// A caption as a page names it: without its access key's "&", without its padding.
QString asNamed(const QString &caption)
{
    // The pattern removes an "&" that no other "&" follows. "&File" becomes "File", and in "Save
    // && Close" the second one goes, which leaves the single "&" that a reader sees.
    QString named = caption;
    named.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    return named.simplified();
}

// A page that cannot be opened gives an empty string, not a failure here. keysNamedExist checks
// for that on each page; the other callers would just find no matches in it.
QString page(const QString &name)
{
    QFile file(QDir(QStringLiteral(SHELFMARK_HELP_DIR)).filePath(name));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// The given group of each match, in page order and passed through oneLine. The dot also matches
// line breaks, so a quote wrapped in the HTML source is found whole; patterns must therefore use a
// lazy ".*?" or they run on to the last closing tag.
QStringList matches(const QString &text, const QString &pattern, int group = 1)
{
    QStringList found;
    const QRegularExpression expression(pattern, QRegularExpression::DotMatchesEverythingOption);
    for (const QRegularExpressionMatch &match : expression.globalMatch(text))
        found.append(oneLine(match.captured(group)));
    return found;
}

// The window's menus as a page names them: menu title, item caption, shortcut.
struct Menus {
    // Menu title, then item caption, to shortcut. An item without a shortcut is kept with an empty
    // string, so contains() tells whether the item exists and value() alone does not.
    QHash<QString, QHash<QString, QString>> items;
    // Capital letters, as Qt's key codes for letters are: "&File" gives 'F'.
    QSet<QChar> accessKeys;

    // Needs a window whose menus are already filled, and a menu under each title of the bar. It
    // copies the texts, so later changes to the actions do not show here.
    explicit Menus(QMainWindow &window)
    {
        for (QAction *title : window.menuBar()->actions()) {
            // mnemonic("&File") is the sequence Alt+F; key() drops the Alt and leaves the code of
            // F, which is also its character.
            accessKeys.insert(
                QChar(char16_t(QKeySequence::mnemonic(title->text())[0].key() & 0xffff)));
            for (QAction *item : title->menu()->actions()) {
                // Separators have no caption to be named by, and would add an empty item to the
                // menu.
                if (!item->isSeparator())
                    items[asNamed(title->text())].insert(
                        asNamed(item->text()),
                        item->shortcut().toString(QKeySequence::PortableText));
            }
        }
    }
};

// The letters that Alt presses a button with, in the window and its dialogs.
QSet<QChar> buttonKeys(const QWidget &top)
{
    // findChildren looks through the whole tree below top, so buttons inside frames and group
    // boxes count too. Buttons without an access key give an empty sequence and are passed over.
    QSet<QChar> keys;
    for (const QAbstractButton *button : top.findChildren<QAbstractButton *>()) {
        const QKeySequence key = QKeySequence::mnemonic(button->text());
        if (!key.isEmpty())
            keys.insert(QChar(char16_t(key[0].key() & 0xffff)));
    }
    return keys;
}

// The data rows of the key and menu tests come from this list, so a new page has to be added here
// to be checked. everyPageIsListed fails until it is.
const QStringList kPages = {
    QStringLiteral("introduction.html"), QStringLiteral("catalogue.html"),
    QStringLiteral("add.html"),          QStringLiteral("editing.html"),
    QStringLiteral("delete.html"),       QStringLiteral("search.html"),
    QStringLiteral("goto.html"),         QStringLiteral("sort.html"),
    QStringLiteral("type.html"),         QStringLiteral("print.html"),
    QStringLiteral("backup.html"),       QStringLiteral("options.html"),
    QStringLiteral("import.html"),       QStringLiteral("keyboard.html"),
};

// The texts a page quotes as the program's, as a reader sees them.
QStringList quotedMessages(const QString &text)
{
    QStringList quoted;
    // The angle brackets are put back only after the tags have been matched, or they would be
    // taken for markup. "Record : &lt;Dune&gt; has been updated." comes out with <Dune>.
    for (QString found : matches(text, QStringLiteral("<span class=\"msg\">(.*?)</span>"))) {
        found.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
        found.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
        quoted.append(found);
    }
    return quoted;
}

// Runs a command whose dialog the script fills in and leaves with the button named.
Steps inDialog(const char *command, std::function<void(QDialog &)> fill, const char *button)
{
    // Everything is captured by value because the steps run long after the data function has
    // returned. The two names are kept as bare pointers, so callers must pass string literals.
    return [=](WindowHarness &h) {
        // The script has to be in place before the action is triggered: trigger() runs the command
        // at once, and the dialog opens within that call.
        h.platform.onNextDialog([=](QDialog &dialog) {
            fill(dialog);
            dialog.findChild<QPushButton *>(QString::fromLatin1(button))->click();
        });
        h.action(QString::fromLatin1(command))->trigger();
    };
}

Steps printing(std::function<void(QDialog &)> fill)
{
    return inDialog("mnuRecordPrint", std::move(fill), "Command1");
}

// Triggers the same action a number of times, for messages that come only after moving: 4 times
// mnuRecordNext goes from record 1 to record 5.
Steps command(const char *name, int times = 1)
{
    return [=](WindowHarness &h) {
        for (int i = 0; i < times; ++i)
            h.action(QString::fromLatin1(name))->trigger();
    };
}

// The same catalogue in a second window, which the first one's lock leaves for reading only.
Steps inSecondWindow(const char *name, int nextRecords = 0)
{
    // Both windows use the harness's platform, so what the second one says is found in the same
    // list of messages after it is gone. The harness's own window must have started first, to hold
    // the lock.
    return [=](WindowHarness &h) {
        MainWindow second(h.platform, h.fixture.path());
        second.load();
        for (int i = 0; i < nextRecords; ++i)
            second.ui().action(QStringLiteral("mnuRecordNext"))->trigger();
        second.ui().action(QString::fromLatin1(name))->trigger();
    };
}

} // namespace

// Qt Test pairs the slots by name: X_data fills the table, then X runs once for each row.
class TestHelpPages : public QObject
{
    Q_OBJECT

private slots:
    void everyPageIsListed();
    void contentsTitlesFitThePanes();
    void keysNamedExist_data();
    void keysNamedExist();
    void menuItemsNamedExist_data();
    void menuItemsNamedExist();
    void keyboardTablesAreTheMenus();
    void quotedMessagesAreTheProgramsOwn_data();
    void quotedMessagesAreTheProgramsOwn();
};

void TestHelpPages::everyPageIsListed()
{
    // The pages checked below are every page there is.
    QStringList present = QDir(QStringLiteral(SHELFMARK_HELP_DIR))
                              .entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name);
    // kPages is in reading order while the folder is listed by name, so a sorted copy is compared.
    // The test fails both for a file that is not listed and for a listed name without a file.
    QStringList listed = kPages;
    listed.sort();
    QCOMPARE(present, listed);
}

void TestHelpPages::contentsTitlesFitThePanes()
{
    // The viewer's panes are made as wide as the longest title of the contents needs.
    const QStringList titles = matches(page(QStringLiteral("shelfmark.qhp")),
                                       QStringLiteral("<section title=\"([^\"]*)\""));
    // Without this a change in the .qhp markup that left nothing to match would pass, as the loop
    // below would have no titles to look at.
    QVERIFY(titles.size() > 10);
    for (const QString &title : titles)
        QVERIFY2(title.size() <= HelpViewer::titleCharacters, qPrintable(title));
}

void TestHelpPages::keysNamedExist_data()
{
    // One row per page, named after its file, so a failure says which page is wrong.
    QTest::addColumn<QString>("name");
    for (const QString &name : kPages)
        QTest::newRow(qPrintable(name)) << name;
}

void TestHelpPages::keysNamedExist()
{
    QFETCH(QString, name);
    const QString text = page(name);
    // An unreadable page names no keys and would otherwise pass.
    QVERIFY(!text.isEmpty());
    WindowHarness h;
    h.fixture.writeTitles({QStringLiteral("Dune")});
    h.start(false);
    const Menus menus(*h.window);
    QSet<QString> shortcuts;
    // Iterating a QHash gives its values: first the menus, then the shortcuts in each. Empty ones
    // are left out, so an empty key span on a page is reported as unknown.
    for (const auto &menu : menus.items) {
        for (const QString &shortcut : menu)
            if (!shortcut.isEmpty())
                shortcuts.insert(shortcut);
    }
    // Alt presses the buttons of the window and of every dialog.
    QSet<QChar> altKeys = menus.accessKeys + buttonKeys(*h.window);
    ScriptedPlatform &platform = h.platform;
    // The dialogs are built but never shown; their button captions are all that is needed. A new
    // dialog whose Alt keys the pages name has to be added here.
    const std::unique_ptr<QWidget> dialogs[] = {
        std::make_unique<AddDialog>(platform),  std::make_unique<SearchDialog>(platform),
        std::make_unique<GotoDialog>(platform), std::make_unique<SortDialog>(platform),
        std::make_unique<TypeDialog>(platform), std::make_unique<PrintDialog>(platform),
    };
    for (const auto &dialog : dialogs)
        altKeys += buttonKeys(*dialog);

    // Collected first and reported together, so one run shows all the wrong keys of a page.
    QStringList unknown;
    for (const QString &key : matches(text, QStringLiteral("<span class=\"key\">(.*?)</span>"))) {
        // A key passes if it is a plain one, a menu shortcut spelled exactly as in Qt's portable
        // text, or Alt with one letter. "Alt+F" has 5 characters and its letter at index 4; the
        // letter must be a capital, as altKeys holds them.
        const bool known = kPlainKeys.contains(key) || shortcuts.contains(key)
                           || (key.size() == 5 && key.startsWith(QLatin1String("Alt+"))
                               && altKeys.contains(key.at(4)));
        if (!known)
            unknown.append(key);
    }
    QVERIFY2(unknown.isEmpty(), qPrintable(unknown.join(QStringLiteral(", "))));
}

// The same rows, one for each page.
void TestHelpPages::menuItemsNamedExist_data() { keysNamedExist_data(); }

void TestHelpPages::menuItemsNamedExist()
{
    QFETCH(QString, name);
    const QString text = page(name);
    WindowHarness h;
    h.fixture.writeTitles({QStringLiteral("Dune")});
    h.start(false);
    const Menus menus(*h.window);

    // "Menu, Item" as the pages write a command, in the text and in tables (then with the
    // item's shortcut in the next cell).
    const QString menusPattern = QStringList(menus.items.keys()).join(u'|');
    QStringList wrong;
    // Group 2 is the menu, 3 the item, 5 the whole next cell if there is one, and 6 the shortcut
    // in it. Only the window's own menu titles can match group 2, so ordinary text with a comma is
    // not taken for a command. The next cell must follow </td> directly, without white space.
    const QRegularExpression named(
        QStringLiteral("(<span class=\"ui\">|<td>)\\s*(%1),\\s+([^<]+?)\\s*(</span>|</td>)"
                       "(<td>(?:<span class=\"key\">)?([^<]*)(?:</span>)?</td>)?")
            .arg(menusPattern),
        QRegularExpression::DotMatchesEverythingOption);
    int found = 0;
    for (const QRegularExpressionMatch &match : named.globalMatch(text)) {
        ++found;
        const QString menu = oneLine(match.captured(2));
        const QString item = oneLine(match.captured(3));
        // Checked before the shortcut, because value() gives an empty string for an unknown item
        // just as for one without a shortcut.
        if (!menus.items.value(menu).contains(item)) {
            wrong.append(menu + QStringLiteral(", ") + item);
            continue;
        }
        // Tests the length of the cell, not of its text: an empty "<td></td>" still has 9
        // characters, so it is compared and must belong to an item without a shortcut.
        if (match.capturedLength(5) > 0
            && oneLine(match.captured(6)) != menus.items.value(menu).value(item))
            wrong.append(menu + QStringLiteral(", ") + item + QStringLiteral(" with shortcut ")
                         + oneLine(match.captured(6)));
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
    // Guards against a pattern that no longer fits the pages and so finds nothing wrong. Other
    // pages may name no menu item at all.
    if (name == QLatin1String("introduction.html"))
        QVERIFY(found >= 14); // the toolbar's table names every button's menu twin
}

void TestHelpPages::keyboardTablesAreTheMenus()
{
    const QString text = page(QStringLiteral("keyboard.html"));
    WindowHarness h;
    h.fixture.writeTitles({QStringLiteral("Dune")});
    h.start(false);
    const Menus menus(*h.window);

    // Each menu's table: every row an item of that menu, with its shortcut.
    const QRegularExpression section(QStringLiteral("<h2>(\\w+)</h2>(.*?)(?=<h2>|$)"),
                                     QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpression row(QStringLiteral("<tr><td>([^<]+)</td><td>(?:<span "
                                                "class=\"key\">)?([^<]*)(?:</span>)?</td>"));
    int tables = 0;
    for (const QRegularExpressionMatch &part : section.globalMatch(text)) {
        const QString menu = part.captured(1);
        // Headings that are no menu's are passed over, and so is Help.
        if (!menus.items.contains(menu) || menu == QLatin1String("Help"))
            continue;
        const QString body = part.captured(2);
        if (!body.contains(QLatin1String("<table")))
            continue;
        ++tables;
        QSet<QString> listed;
        for (const QRegularExpressionMatch &entry : row.globalMatch(body)) {
            const QString item = oneLine(entry.captured(1));
            listed.insert(item);
            QVERIFY2(menus.items.value(menu).contains(item), qPrintable(menu + u' ' + item));
            QCOMPARE(oneLine(entry.captured(2)), menus.items.value(menu).value(item));
        }
        // The Edit and Record tables list their menus whole.
        if (menu != QLatin1String("File")) {
            // The rows above were looked up in the menu; this is the other direction, menu to
            // table, and catches an item added to the program but not to the page. File's table
            // may leave items out.
            const QList<QString> itemsOfMenu = menus.items.value(menu).keys();
            for (const QString &item : itemsOfMenu)
                QVERIFY2(listed.contains(item), qPrintable(menu + u' ' + item));
        }
    }
    // Counts the tables really compared, so a renamed heading or changed markup cannot make the
    // test pass by skipping one.
    QCOMPARE(tables, 3);
}

void TestHelpPages::quotedMessagesAreTheProgramsOwn_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("quoted");
    QTest::addColumn<Steps>("steps");
    // Leaves the dialog as it opened; only the button is pressed.
    const auto none = [](QDialog &) {};
    const auto typeIn = [](const char *box, QString text) {
        return [=](QDialog &dialog) {
            QWidget *widget = dialog.findChild<QWidget *>(QString::fromLatin1(box));
            // An editable combo box takes its text in the line edit inside it, so the keys are
            // sent there.
            if (auto *combo = qobject_cast<QComboBox *>(widget); combo && combo->isEditable())
                widget = combo->lineEdit();
            QTest::keyClicks(widget, text);
        };
    };
    QTest::newRow("add, empty title")
        << "add.html"
        << "The Title field cannot be empty ! This record is not added."
        << inDialog("mnuRecordAdd", none, "Command1");
    // Dune is one of the books in the fixture, so this title exists already. The dialog is left
    // with Command2, not Command1, and the message is expected all the same.
    QTest::newRow("add, title there, cancelled")
        << "add.html"
        << "Invalid new entry; the title already existed. The record is not added to the "
           "database. Please try again."
        << inDialog("mnuRecordAdd", typeIn("txtTitle", QStringLiteral("Dune")), "Command2");
    // Twelve books are in the file, so the new record would be number 13. The quote ends at the
    // colon; the reason that follows is matched as a continuation.
    QTest::newRow("add, read-only window")
        << "add.html"
        << "Cannot add record 13 to BOOK.DAT:" << inSecondWindow("mnuRecordAdd");
    QTest::newRow("update") << "editing.html"
                            << "Record : <Dune> has been updated." << Steps([](WindowHarness &h) {
                                   FieldBox *title = h.box(QStringLiteral("txtTitle"));
                                   title->setFocus();
                                   // From the end, the title goes from "Dune" to "Dunex" and back
                                   // to "Dune": it has been edited, yet the message still names
                                   // <Dune>.
                                   title->moveCursor(QTextCursor::End);
                                   QTest::keyClick(title, Qt::Key_X);
                                   QTest::keyClick(title, Qt::Key_Backspace);
                                   QTest::mouseClick(h.find<QPushButton>(QStringLiteral("imgOK")),
                                                     Qt::LeftButton);
                               });
    QTest::newRow("delete") << "delete.html"
                            << "Delete this record: <Dune> ?" << Steps([](WindowHarness &h) {
                                   // The question itself is the message looked for, so No is
                                   // enough.
                                   h.platform.answerNext(MessageAnswer::No);
                                   h.action(QStringLiteral("mnuRecordDelete"))->trigger();
                               });
    // Four steps on from record 1 give the record 5 that the message names.
    QTest::newRow("delete, read-only window")
        << "delete.html"
        << "Cannot delete record 5 from BOOK.DAT:" << inSecondWindow("mnuRecordDelete", 4);
    QTest::newRow("delete, disk full")
        << "delete.html"
        << "Record 5 is not deleted; BOOK.DAT is unchanged." << Steps([](WindowHarness &h) {
               command("mnuRecordNext", 4)(h);
               h.platform.answerNext(MessageAnswer::Yes);
               // Made after the moves and just before the delete, and alive until the steps end,
               // so only the delete runs with it.
               const InjectedFault full(FileOp::Write, ENOSPC);
               h.action(QStringLiteral("mnuRecordDelete"))->trigger();
           });
    QTest::newRow("search, nothing found")
        << "search.html"
        << "Sorry, the following search criteria: <smith> is not found!"
        << inDialog(
               "mnuRecordSearch",
               [](QDialog &dialog) {
                   dialog.findChild<QCheckBox *>(QStringLiteral("chkAuthor"))->click();
                   QTest::keyClicks(dialog.findChild<QWidget *>(QStringLiteral("txtSearch")),
                                    QStringLiteral("smith"));
               },
               "Command1");
    // Records are counted from 1, so 0 is just below the first.
    QTest::newRow("goto 0") << "goto.html"
                            << "Sorry, no such record !"
                            << inDialog("mnuRecordGoto", typeIn("cboGoto", QStringLiteral("0")),
                                        "cmdOk");
    QTest::newRow("type without books")
        << "type.html"
        << "There are no records that match the Type: <Horror> ."
        << inDialog(
               "mnuRecordType",
               [](QDialog &dialog) {
                   auto *types = dialog.findChild<QComboBox *>(QStringLiteral("cboType"));
                   // Horror must be in the list: findText gives -1 for a text it does not have,
                   // and that would clear the selection.
                   types->setCurrentIndex(types->findText(QStringLiteral("Horror")));
               },
               "Command1");
    // 99 is past the twelve records. typeIn is copied into the lambda, since this function has
    // returned by the time the steps run.
    QTest::newRow("print, no such record")
        << "print.html"
        << "Sorry, no such record !" << printing([typeIn](QDialog &dialog) {
               dialog.findChild<QRadioButton *>(QStringLiteral("optSpecific"))->click();
               typeIn("txtRecord", QStringLiteral("99"))(dialog);
           });
    QTest::newRow("print, copies not a number")
        << "print.html"
        << "Sorry, the number of copies must be a number !" << printing([](QDialog &dialog) {
               // Replaces the whole text of the box, where typed keys would be added to the number
               // already in it.
               dialog.findChild<QComboBox *>(QStringLiteral("cboCopies"))
                   ->setEditText(QStringLiteral("two"));
           });
    // 40000 is a number, so it gets past the check of the row above and meets the limit.
    QTest::newRow("print, too many copies")
        << "print.html"
        << "Sorry, the number of copies cannot be more than 32767 !"
        << printing([](QDialog &dialog) {
               dialog.findChild<QComboBox *>(QStringLiteral("cboCopies"))
                   ->setEditText(QStringLiteral("40000"));
           });
    QTest::newRow("print, printer refuses")
        << "print.html"
        << "The record could not be printed." << Steps([](WindowHarness &h) {
               h.platform.refuseJobs(QStringLiteral("The printer \"P\" is stopped."));
               printing([](QDialog &) {})(h);
           });
    QTest::newRow("previous at the first")
        << "introduction.html"
        << "This is the first record !" << command("mnuRecordPrevious");
    QTest::newRow("last at the last") << "introduction.html"
                                      << "This is the last record!" << command("mnuRecordLast", 2);
    QTest::newRow("backup asks for the disk")
        << "backup.html"
        << "Backup: Put a disk in drive A:" << command("mnuFileBackup");
    // The same steps as the row above: one run can say several messages, and each row looks for
    // its own.
    QTest::newRow("backup without drive A:")
        << "backup.html"
        << "Error: Backup unsuccessful, please try again! Make sure that there is a disk in "
           "drive A:"
        << command("mnuFileBackup");
    QTest::newRow("backup done") << "backup.html"
                                 << "Backup successful." << Steps([](WindowHarness &h) {
                                        h.platform.setDriveA(h.fixture.folder()
                                                             + QStringLiteral("/drive-a"));
                                        // The folder has to exist before the backup is started;
                                        // mkpath also makes missing parents.
                                        QDir().mkpath(h.platform.driveAFolder());
                                        h.action(QStringLiteral("mnuFileBackup"))->trigger();
                                    });
    const auto restoring = [](MessageAnswer answer) {
        return Steps([answer](WindowHarness &h) {
            h.platform.answerNext(answer);
            h.action(QStringLiteral("mnuFileRestore"))->trigger();
        });
    };
    QTest::newRow("restore asks")
        << "backup.html"
        << "By restoring your backup, you will lose all new records added since you do your "
           "backup. Continue?"
        << restoring(MessageAnswer::No);
    // Yes answers the question of the row above; the prompt for the disk that follows gets the
    // default answer set in the test.
    QTest::newRow("restore asks for the disk")
        << "backup.html"
        << "Restore Backup: Put the disk that contains the backup in drive A:"
        << restoring(MessageAnswer::Yes);
    QTest::newRow("restore without a backup")
        << "backup.html"
        << "Error: Restore Backup unsuccessful, please try again! Make sure that the disk in "
           "drive A: contains the backup."
        << restoring(MessageAnswer::Yes);
}

void TestHelpPages::quotedMessagesAreTheProgramsOwn()
{
    QFETCH(QString, name);
    QFETCH(QString, quoted);
    QFETCH(Steps, steps);
    // First half: the page has the quote, character for character. Without it a row would go on
    // checking a message the help no longer mentions.
    QVERIFY2(quotedMessages(page(name)).contains(quoted), qPrintable(name + u' ' + quoted));

    // Dune and Emma take the places of the first two numbered titles, 2 + 10 = 12, so Dune is
    // record 1, the one shown at the start.
    WindowHarness h;
    // Twelve books, as the pages' examples count them.
    h.fixture.writeTitles(QStringList{QStringLiteral("Dune"), QStringLiteral("Emma")}
                          + numberedTitles(12).mid(2));
    h.start();
    // Set before the steps, so rows need to queue an answer only where it matters which one is
    // given.
    h.platform.setAnswerOkByDefault(true);
    steps(h);
    // The page quotes the message whole, or its first line where the system's reason follows.
    QStringList shown;
    // Drops what stands before the first ": " and keeps the rest, later colons included, so
    // "Backup: Put a disk in drive A:" stays whole. simplified() turns line breaks into spaces,
    // which the comparison below relies on.
    for (const QString &event : h.platform.messages())
        shown.append(event.section(QStringLiteral(": "), 1).simplified());
    const bool said = std::any_of(shown.cbegin(), shown.cend(), [&](const QString &text) {
        // The added space makes the quote end where a word ends in the message, so a quote cut off
        // inside a word does not count.
        return text == quoted || text.startsWith(quoted + u' ');
    });
    // On failure, lists what the program did say, one message to a line.
    QVERIFY2(said, qPrintable(shown.join(u'\n')));
}

QTEST_MAIN(TestHelpPages)
#include "tst_help_pages.moc"
