/*
 * Tests the Search command from its parts up to the whole: the check boxes of the dialog, the
 * match rules on text and on raw bytes, then SearchRecords() on a fake window and the menu action
 * of the full one. One script fills in the search dialog and, where a match leads to a question, a
 * further script answers each frmNext. All of them are queued in order before the command starts,
 * since it opens the dialogs itself. The tests then compare the log of scans, beeps, dialogs and
 * notices, and check the record, list selection and highlighted text that are left behind.
 */
#include "FakeRecordWindow.h"
#include "WindowHarness.h"

#include "FindingCommands.h"
#include "InjectedFault.h"
#include "SearchDialog.h"
#include "SearchMatch.h"
#include "Windows1252.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <cerrno>

using namespace shelfmark;
using namespace shelfmark::test;

namespace {

// Takes the fields as raw bytes, so a line break goes in as CR LF although the search text uses a
// single LF. The type is the same for all books because no search here looks at it.
BookRecord book(const QByteArray &title, const QByteArray &author, const QByteArray &publisher,
                const QByteArray &description = QByteArray(), const QByteArray &isbn = QByteArray())
{
    BookRecord record;
    record.SetField(Field::Title, title);
    record.SetField(Field::Author, author);
    record.SetField(Field::Publisher, publisher);
    record.SetField(Field::Description, description);
    record.SetField(Field::ISBN, isbn);
    record.SetField(Field::Type, "Fiction");
    return record;
}

// Five books: two titles equal but for case, three authors spelt Smith, and a last record
// that only its own author and publisher lead to.
QList<BookRecord> shelf()
{
    // Typed "smith" equals the whole author of records 1 and 2, while as a keyword it also finds
    // "Smith, J." in record 3. The searches below count on this order and on there being five
    // records.
    return {
        book("Internet Basics", "SMITH", "Acme", "All about the\r\nnet and more", "111"),
        book("Dune", "Smith", "Acme Press"),
        book("dune", "Smith, J.", "Acme"),
        book("Emma", "Jones", "Acme"),
        book("Kim", "Kipling", "Last Pub"),
    };
}

// Clicks the boxes in turn, types the text into txtSearch and presses the button.
ScriptedPlatform::DialogScript searchFor(const QStringList &clicks, const QString &text,
                                         const QString &button = QStringLiteral("Command1"))
{
    // Captures by value, because the script runs after the arguments are gone.
    return [=](QDialog &dialog) {
        // A name listed twice is clicked twice, which checks the box and then unchecks it.
        for (const QString &name : clicks)
            QTest::mouseClick(dialog.findChild<QCheckBox *>(name), Qt::LeftButton);
        auto *box = dialog.findChild<QPlainTextEdit *>(QStringLiteral("txtSearch"));
        // A line break has to be pressed as Return, so the text is typed line by line: "the\nnet"
        // becomes "the", Return, "net". An empty text splits into one empty line and types
        // nothing.
        const QStringList lines = text.split(u'\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0)
                QTest::keyClick(box, Qt::Key_Return);
            QTest::keyClicks(box, lines.at(i));
        }
        QTest::mouseClick(dialog.findChild<QPushButton *>(button), Qt::LeftButton);
    };
}

// "Yes" and "No" press the buttons of frmNext; "close" closes it from its window menu.
ScriptedPlatform::DialogScript answer(const QString &how)
{
    return [how](QDialog &dialog) {
        // Makes sure that the answer goes to the question and not to some other dialog that came
        // up in its place.
        QCOMPARE(dialog.objectName(), QStringLiteral("frmNext"));
        if (how == QLatin1String("close"))
            dialog.close();
        else
            dialog
                .findChild<QPushButton *>(how == QLatin1String("Yes") ? QStringLiteral("Command1")
                                                                      : QStringLiteral("Command2"))
                ->click();
    };
}

// Builds the expected log entry with the platform's own describe(), so the two can't drift apart
// in format. Mind the order: describe() takes the text before the title.
QString info(const QString &title, const QString &text)
{
    return ScriptedPlatform::describe(text, title, MessageIcon::Information, MessageButtons::Ok);
}
// The typed text is quoted exactly, including a trailing blank.
QString notFound(const QString &typed)
{
    return info(
        QStringLiteral("ShelfMark"),
        QStringLiteral("Sorry, the following search criteria: <%1> is not found!").arg(typed));
}
// The title is a parameter because the rows below expect different ones. The blank before the full
// stop belongs to the expected text.
QString noMore(const QString &title, const QString &typed)
{
    return info(title, QStringLiteral("Sorry, there is no more record matching the following "
                                      "search criteria: <%1> .")
                           .arg(typed));
}
// The log of one scan that finds nothing, joined by commas so that the rows can split it into
// events. "normal" comes before any beep or dialog, so the busy state has ended by the time the
// user is told the outcome.
const QString kScan = QStringLiteral("busy,normal");
// A match beeps twice. The title and ISBN rows expect just this, as those searches stop at their
// first match.
const QString kMatch = QStringLiteral("busy,normal,beep,beep");
// The log of a match that is followed by the question whether to go on.
const QString kAsk = QStringLiteral("busy,normal,beep,beep,dialog frmNext");

} // namespace

// The slots run in the order declared here, so trouble in the dialog or the match rules shows up
// before the searches that build on them.
class TestSearch : public QObject
{
    Q_OBJECT

private slots:
    void dialogStartsWithEveryBoxFree();
    void firstClickLocksTheOtherBoxes();
    void modeInForceFollowsThePriorityOrder();
    void matchRules_data();
    void matchRules();
    void bytesMatchAsTheBoxText_data();
    void bytesMatchAsTheBoxText();
    void searches_data();
    void searches();
    void matchStaysVisibleWhileTheListHasTheFocus();
    void helpKeepsTheDialogOpen();
    void failedReadDuringTheScanIsReported();
    void endToEndThroughTheWindow();
};

void TestSearch::dialogStartsWithEveryBoxFree()
{
    // Declared before the dialog that is given it, and therefore destroyed after it.
    ScriptedPlatform platform;
    SearchDialog dialog(platform);
    QStringList captions;
    for (QCheckBox *box : dialog.checkBoxes) {
        QVERIFY(box->isEnabled());
        QVERIFY(!box->isChecked());
        captions.append(box->text());
    }
    // Fixes the order of checkBoxes too; the tests pick boxes by index, such as 1 for Author, 3
    // for ISBN and 4 for Description.
    QCOMPARE(captions, QStringList({"Title", "Author", "Publisher", "ISBN", "Description",
                                    "Title keyword", "Author keyword", "Publisher keyword"}));
    // isHidden() is used because the dialog is never shown here: isVisible() would be false for
    // every child, whether or not it had been hidden on purpose.
    QVERIFY(dialog.txtSearch->isHidden());
    QVERIFY(dialog.lblSearchFor->isHidden());
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("Label1"))->text(),
             QStringLiteral("Search ...."));
    // Description sits level with ISBN, at the bottom of the right column.
    QCOMPARE(dialog.checkBoxes[4]->y(), dialog.checkBoxes[3]->y());
    QVERIFY(dialog.checkBoxes[4]->x() > dialog.checkBoxes[3]->x());
}

void TestSearch::firstClickLocksTheOtherBoxes()
{
    ScriptedPlatform platform;
    SearchDialog dialog(platform);
    dialog.show();
    // Unlike the test above, this one asks for visibility and focus, which a child can have only
    // once its window is on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCheckBox *author = dialog.checkBoxes[1];
    QTest::mouseClick(author, Qt::LeftButton);
    QVERIFY(author->isChecked());
    // Only the clicked box stays enabled, so a user can undo the choice but can't add a second
    // one.
    for (QCheckBox *box : dialog.checkBoxes)
        QCOMPARE(box->isEnabled(), box == author);
    QVERIFY(dialog.txtSearch->isVisible());
    QVERIFY(dialog.lblSearchFor->isVisible());
    QTRY_VERIFY(dialog.txtSearch->hasFocus());
    QCOMPARE(dialog.modeInForce()->box, "chkAuthor");
    // Unchecking it again leaves no mode and the others locked.
    QTest::mouseClick(author, Qt::LeftButton);
    QVERIFY(!author->isChecked());
    QVERIFY(!dialog.checkBoxes[0]->isEnabled());
    // Without a mode there is nothing to search in. The row "checked and unchecked" below shows
    // what the command makes of that.
    QVERIFY(!dialog.modeInForce());
}

void TestSearch::modeInForceFollowsThePriorityOrder()
{
    ScriptedPlatform platform;
    SearchDialog dialog(platform);
    // The boxes can only be checked together by the program; the order still decides.
    const QStringList priority = {"chkTitle",     "chkAuthor",      "chkPublisher",
                                  "chkISBN",      "chkDescription", "chkTitleKey",
                                  "chkAuthorKey", "chkPublisherKey"};
    // setChecked() works on a disabled box as well, so the locking can't get in the way here.
    for (QCheckBox *box : dialog.checkBoxes)
        box->setChecked(true);
    // Each round unchecks the box that was in force, and the next in the list must take over: once
    // chkTitle is off, chkAuthor decides. After the last one no mode is left.
    for (const QString &expected : priority) {
        QCOMPARE(QString::fromLatin1(dialog.modeInForce()->box), expected);
        dialog.findChild<QCheckBox *>(expected)->setChecked(false);
    }
    QVERIFY(!dialog.modeInForce());
}

void TestSearch::matchRules_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("at"); // -1: no match

    QTest::newRow("whole field folds case") << "chkAuthor"
                                            << "SMITH"
                                            << "smith" << 0;
    QTest::newRow("whole field is whole") << "chkAuthor"
                                          << "Smith, J."
                                          << "smith" << -1;
    // The field isn't trimmed before comparing, so " Dune" and "dune" differ.
    QTest::newRow("leading blank of the field counts") << "chkTitle"
                                                       << " Dune"
                                                       << "dune" << -1;
    QTest::newRow("trailing blank never matches a whole field") << "chkTitle"
                                                                << "Dune"
                                                                << "Dune " << -1;
    // Positions count from 0: in "Internet" the letters "net" start at 5.
    QTest::newRow("keyword position") << "chkTitleKey"
                                      << "Internet"
                                      << "net" << 5;
    QTest::newRow("keyword first occurrence") << "chkTitleKey"
                                              << "net net"
                                              << "NET" << 0;
    // The typed blank is part of the keyword, and here nothing follows "net". The same keyword
    // does match "Internet Basics" in the searches below.
    QTest::newRow("keyword with a trailing blank") << "chkTitleKey"
                                                   << "Internet"
                                                   << "net " << -1;
    // The line break is one character in the box text, so "e\nn" starts at 2 in "the\nnet".
    QTest::newRow("keyword across a line break") << "chkDescription"
                                                 << "the\nnet"
                                                 << "e\nn" << 2;
    // Folding must not change the length of the text. If the sharp s became "ss", "atlas" would be
    // found at 8 and the highlight would sit one character too far right.
    QTest::newRow("sharp s keeps its place") << "chkTitleKey"
                                             << "Straße Atlas"
                                             << "atlas" << 7;
    QTest::newRow("accented capitals fold") << "chkAuthor"
                                            << "ÉMILE"
                                            << "émile" << 0;
}

void TestSearch::matchRules()
{
    QFETCH(QString, box);
    QFETCH(QString, shown);
    QFETCH(QString, typed);
    QFETCH(int, at);
    const SearchMode *mode = nullptr;
    for (const SearchMode &candidate : searchModes()) {
        if (box == QLatin1String(candidate.box))
            mode = &candidate;
    }
    // Catches a row whose box name no mode has, before the pointer is used.
    QVERIFY(mode);
    const std::optional<qsizetype> found = findMatch(*mode, shown, typed);
    // Position 0 is a real match, so a missing one is mapped to -1.
    QCOMPARE(found ? int(*found) : -1, at);
}

void TestSearch::bytesMatchAsTheBoxText_data()
{
    QTest::addColumn<bool>("wholeField");
    QTest::newRow("whole field") << true;
    QTest::newRow("contains") << false;
}

// Every byte the file may hold against every character it stands for, and a few it does not
// (Greek mu, the Kelvin sign, long s, dotless i fold onto Latin letters): the walk on bytes
// and the match on the box text must agree on each, line break bytes included.
void TestSearch::bytesMatchAsTheBoxText()
{
    QFETCH(bool, wholeField);
    // A mode put together for this test, so that the same field can be matched both as a whole and
    // by keyword.
    const SearchMode mode{"chk", "", Field::Description, wholeField, true, true};
    // Byte 0xB5, for example, is the micro sign U+00B5, which Unicode folds to the Greek mu U+03BC
    // at the start of this string. Whatever the text match decides about such a pair, the byte
    // match must decide the same.
    QString typedCharacters = QStringLiteral("\u03bc\u212a\u017f\u0131\u0130\u2028\r");
    QByteArray all(256, Qt::Uninitialized);
    for (int byte = 0; byte < 256; ++byte)
        all[byte] = char(byte);
    typedCharacters += decodeWindows1252(all);
    // Two matchers that never match anything would agree as well. This tally makes sure that real
    // matches took place.
    int folded = 0;
    for (const QChar typedCharacter : typedCharacters) {
        // Each character is tried alone and with an "a" after it, so that a match has to run over
        // more than one byte too.
        for (const QString &typed : {QString(typedCharacter), QString(typedCharacter) + u'a'}) {
            const FieldBytesMatch bytesMatch(mode, typed);
            // A typed line break is left to the box text.
            QCOMPARE(bytesMatch.usable(), typedCharacter != u'\n');
            // The byte matcher can't be asked in this case, so there is nothing to compare.
            if (!bytesMatch.usable())
                continue;
            for (int byte = 0; byte < 256; ++byte) {
                // The byte stands alone, between letters, after a CR LF pair and before a lone LF.
                // These are the places where turning a field into box text could shift or change
                // what is next to it.
                for (const QByteArray &field :
                     {QByteArray(1, char(byte)), "x" + QByteArray(1, char(byte)) + "A",
                      "\r\n" + QByteArray(1, char(byte)) + "a", QByteArray(1, char(byte)) + "\n"}) {
                    // The match on the box text is the reference that the byte match is measured
                    // against.
                    const bool onText = findMatch(mode, boxTextFromField(field), typed).has_value();
                    // QFAIL ends the test at the first disagreement, so the message carries all
                    // that is needed to repeat it: the typed character, the byte, the field with
                    // its control bytes made readable, and the side that matched.
                    if (bytesMatch.matches(field) != onText)
                        QFAIL(qPrintable(QStringLiteral("typed U+%1, byte %2: ")
                                             .arg(typedCharacter.unicode(), 4, 16, QChar(u'0'))
                                             .arg(byte)
                                         + QString::fromLatin1(field.toPercentEncoding())
                                         + (onText ? QStringLiteral(": only the text matches")
                                                   : QStringLiteral(": only the bytes match"))));
                    folded += onText && typedCharacter != decodeWindows1252(field.first(1)).front();
                }
            }
        }
    }
    // Letter case is folded: many bytes match a character other than their own.
    QVERIFY(folded > 100);
    // A line break further inside the text rules out the byte match just as a single one does.
    QVERIFY(!FieldBytesMatch(mode, QStringLiteral("a\nb")).usable());
}

// A row is one complete run: the clicks, the text, the button, one answer for each question, and
// then the state expected at the end. The record number counts from 1, which is also where each
// run starts.
void TestSearch::searches_data()
{
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QStringList>("events"); // after "dialog frmSearch"
    QTest::addColumn<int>("current");
    QTest::addColumn<QString>("selectionBox"); // the box holding the match, or empty
    QTest::addColumn<QString>("selected");

    const QString search = QStringLiteral("Command1");
    QTest::newRow("cancel") << QStringList{"chkTitle"} << "Dune"
                            << "Command2" << QStringList() << QStringList() << 1 << ""
                            << "";
    // Empty text ends the command silently, without a scan, a beep or a notice.
    QTest::newRow("empty text") << QStringList{"chkTitle"} << "" << search << QStringList()
                                << QStringList() << 1 << ""
                                << "";
    // No mode is in force, so the notice comes without "busy" and "normal" and the window stays on
    // record 1.
    QTest::newRow("checked and unchecked")
        << QStringList{"chkTitle", "chkTitle"} << "Dune" << search << QStringList()
        << QStringList{"beep", notFound("Dune")} << 1 << ""
        << "";
    QTest::newRow("title: the first of two titles equal but for case")
        << QStringList{"chkTitle"} << "dUNE" << search << QStringList() << kMatch.split(u',') << 2
        << "txtTitle"
        << "Dune";
    QTest::newRow("isbn stops at its match")
        << QStringList{"chkISBN"} << "111" << search << QStringList() << kMatch.split(u',') << 1
        << "txtISBN"
        << "111";
    // A scan that finds nothing leaves the window on the last record, 5, and not where it started.
    QTest::newRow("title with a trailing blank: not found, on the last record")
        << QStringList{"chkTitle"} << "Dune " << search << QStringList()
        << (kScan.split(u',') + QStringList{"beep", notFound("Dune ")}) << 5 << ""
        << "";
    // Records 1 and 2 match. The second Yes scans records 3 to 5 in vain, and the window then goes
    // back to 2, the last match. An empty box name means that the highlight isn't checked.
    QTest::newRow("author: two whole matches, then back to the last")
        << QStringList{"chkAuthor"} << "smith" << search << QStringList{"Yes", "Yes"}
        << (kAsk.split(u',') + kAsk.split(u',') + kScan.split(u',')
            + QStringList{"beep", noMore("ShelfMark", "smith")})
        << 2 << ""
        << "";
    // Closing the question counts as Yes: the scan goes on from record 2 to record 3. Only No
    // stops it, leaving "Smith" of "Smith, J." highlighted.
    QTest::newRow("author keyword: three matches, No on the third")
        << QStringList{"chkAuthorKey"} << "smith" << search << QStringList{"Yes", "close", "No"}
        << (kAsk.split(u',') + kAsk.split(u',') + kAsk.split(u',')) << 3 << "txtAuthor"
        << "Smith";
    QTest::newRow("title keyword: net inside Internet")
        << QStringList{"chkTitleKey"} << "net" << search << QStringList{"No"} << kAsk.split(u',')
        << 1 << "txtTitle"
        << "net";
    QTest::newRow("keyword with a trailing blank matches before a blank")
        << QStringList{"chkTitleKey"} << "net " << search << QStringList{"No"} << kAsk.split(u',')
        << 1 << "txtTitle"
        << "net ";
    // A text cursor returns a paragraph break in its selection as U+2029, not as the line feed
    // that was typed.
    QTest::newRow("description across a line break")
        << QStringList{"chkDescription"} << "the\nnet" << search << QStringList{"No"}
        << kAsk.split(u',') << 1 << "txtDescription" << QStringLiteral("the\u2029net");
    // After the last record there is nothing left to scan, so Yes leads straight to the notice
    // without another "busy" and "normal". The notice has a different title here than in the
    // author rows.
    QTest::newRow("publisher keyword: only the last record, in-scan title")
        << QStringList{"chkPublisherKey"} << "last" << search << QStringList{"Yes"}
        << (kAsk.split(u',') + QStringList{"beep", noMore("Lorekeep: Books", "last")}) << 5 << ""
        << "";
    QTest::newRow("author: only the last record, in-scan title")
        << QStringList{"chkAuthor"} << "KIPLING" << search << QStringList{"close"}
        << (kAsk.split(u',') + QStringList{"beep", noMore("ShelfMark", "KIPLING")}) << 5 << ""
        << "";
    QTest::newRow("publisher: no match at all")
        << QStringList{"chkPublisher"} << "acme ltd" << search << QStringList()
        << (kScan.split(u',') + QStringList{"beep", notFound("acme ltd")}) << 5 << ""
        << "";
}

void TestSearch::searches()
{
    QFETCH(QStringList, clicks);
    QFETCH(QString, typed);
    QFETCH(QString, button);
    QFETCH(QStringList, answers);
    QFETCH(QStringList, events);
    QFETCH(int, current);
    QFETCH(QString, selectionBox);
    QFETCH(QString, selected);

    FakeRecordWindow window;
    window.open(shelf());
    // Scripts are used up in the order they are queued: first the search dialog, then one answer
    // for each question.
    window.scripted.onNextDialog(searchFor(clicks, typed, button));
    for (const QString &how : answers)
        window.scripted.onNextDialog(answer(how));
    window.scripted.setAnswerOkByDefault(true);
    SearchRecords(window);

    QCOMPARE(window.scripted.events(), QStringList{"dialog frmSearch"} + events);
    // A row with more answers than questions fails here, even if its events look right.
    QCOMPARE(window.scripted.pendingAnswers(), 0);
    QCOMPARE(window.catalogue().current(), current);
    // Titles in the list are at the record number less one, so record 2 is compared with entry 1.
    QCOMPARE(window.boxText(Field::Title), window.list->entry(current - 1));
    // Only the search moved the highlight; the list still says where the window stands.
    QCOMPARE(window.list->selection(), current - 1);
    if (!selectionBox.isEmpty()) {
        // value() returns a default Field for a name that isn't in this map, so a row that uses
        // another box needs an entry here first.
        const QMap<QString, Field> fields = {{"txtTitle", Field::Title},
                                             {"txtAuthor", Field::Author},
                                             {"txtISBN", Field::ISBN},
                                             {"txtDescription", Field::Description}};
        QCOMPARE(window.selectedText(fields.value(selectionBox)), selected);
    }
}

void TestSearch::matchStaysVisibleWhileTheListHasTheFocus()
{
    FakeRecordWindow window;
    window.open(shelf());
    window.widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window.widget));
    window.scripted.onNextDialog(searchFor({"chkTitleKey"}, "net"));
    window.scripted.onNextDialog(answer("No"));
    SearchRecords(window);
    FieldBox *title = window.fieldBox(Field::Title);
    QCOMPARE(title->textCursor().selectionStart(), 5);
    QCOMPARE(title->textCursor().selectedText(), QStringLiteral("net"));
    QVERIFY(!title->hasFocus());
    // Qt paints with the inactive colours when a widget's window isn't active. They have to equal
    // the active ones, or the match would look different there.
    const QPalette palette = title->palette();
    QCOMPARE(palette.color(QPalette::Inactive, QPalette::Highlight),
             palette.color(QPalette::Active, QPalette::Highlight));
    QCOMPARE(palette.color(QPalette::Inactive, QPalette::HighlightedText),
             palette.color(QPalette::Active, QPalette::HighlightedText));
    // The highlight is painted although the box has no focus.
    const QColor highlight = palette.color(QPalette::Active, QPalette::Highlight);
    // The text is painted on the viewport, so that is what gets captured.
    const QImage image = title->viewport()->grab().toImage();
    // One pixel of exactly the highlight colour is enough, and finding it ends both loops.
    bool painted = false;
    for (int y = 0; y < image.height() && !painted; ++y) {
        for (int x = 0; x < image.width() && !painted; ++x)
            painted = image.pixelColor(x, y) == highlight;
    }
    QVERIFY(painted);
}

void TestSearch::helpKeepsTheDialogOpen()
{
    FakeRecordWindow window;
    window.open(shelf());
    window.scripted.onNextDialog([](QDialog &dialog) {
        dialog.findChild<QPushButton *>(QStringLiteral("Command3"))->click();
        QCOMPARE(dialog.result(), 0);
        // Cancels at last, so that SearchRecords() can return. The log then holds the help call
        // but no scan.
        dialog.findChild<QPushButton *>(QStringLiteral("Command2"))->click();
    });
    SearchRecords(window);
    QCOMPARE(window.scripted.events(), QStringList({"dialog frmSearch", "help Search"}));
}

void TestSearch::failedReadDuringTheScanIsReported()
{
    FakeRecordWindow window;
    window.open(shelf());
    window.scripted.onNextDialog(searchFor({"chkAuthorKey"}, "smith"));
    window.scripted.answerNext(MessageAnswer::Ok);
    const QString before = window.boxText(Field::Title);
    {
        // In place only while the command runs: the books are already loaded, and the checks below
        // are free of it.
        InjectedFault fault(FileOp::Read, EIO);
        SearchRecords(window);
    }
    // "normal" must follow "busy" even when the scan fails, and it comes before the notice. The
    // message names the whole range of records, not a single one.
    QCOMPARE(window.scripted.events(),
             QStringList({"dialog frmSearch", "busy", "normal", "beep",
                          notice("Cannot read records 1 to 5 of BOOK.DAT:\nInput/output error.")}));
    // Nothing has moved: a scan that breaks off leaves the window on the record where it began,
    // unlike one that runs to the end without a match.
    QCOMPARE(window.catalogue().current(), 1);
    QCOMPARE(window.boxText(Field::Title), before);
    QCOMPARE(window.list->selection(), 0);
}

void TestSearch::endToEndThroughTheWindow()
{
    // Records 2 and 4 share a title: the scan shows record 4 itself, and so does the return.
    WindowHarness h;
    // The records are joined without a separator, and these bytes become the data file that the
    // window reads at start.
    QByteArray bytes;
    for (const BookRecord &record :
         {book("Alpha", "Ann", "P"), book("Twin", "Bob", "P"), book("Gamma", "Cy", "P"),
          book("Twin", "Bobby", "P"), book("Omega", "Di", "P")})
        bytes += record.bytes().toByteArray();
    h.fixture.writeBytes(bytes);
    h.start();
    h.platform.onNextDialog(searchFor({"chkAuthorKey"}, "bob"));
    h.platform.onNextDialog([&h](QDialog &dialog) {
        QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("Label1"))->text(),
                 QStringLiteral("Search criteria: <bob> found. Search for next?"));
        // Checked while the question is open: the window already shows the match that the user is
        // being asked about.
        QCOMPARE(h.indicator(), QStringLiteral("Record  2 of  5"));
        dialog.findChild<QPushButton *>(QStringLiteral("Command1"))->click();
    });
    h.platform.onNextDialog([&h](QDialog &dialog) {
        // Going by the title alone would lead to record 2, the first "Twin", instead of 4.
        QCOMPARE(h.indicator(), QStringLiteral("Record  4 of  5"));
        // The highlight covers only the three typed letters of "Bobby", in the field's own case.
        QCOMPARE(h.box(QStringLiteral("txtAuthor"))->textCursor().selectedText(),
                 QStringLiteral("Bob"));
        QCOMPARE(h.list()->selection(), 3);
        dialog.findChild<QPushButton *>(QStringLiteral("Command1"))->click();
    });
    h.platform.answerNext(MessageAnswer::Ok);
    h.action(QStringLiteral("mnuRecordSearch"))->trigger();

    QCOMPARE(h.platform.messages(), QStringList{noMore("ShelfMark", "bob")});
    QCOMPARE(h.indicator(), QStringLiteral("Record  4 of  5"));
    // No later record matches, so the window returns to record 4. The indicator, the author box
    // and the list must all agree on that.
    QCOMPARE(h.window->currentRecord(), 4);
    QCOMPARE(h.box(QStringLiteral("txtAuthor"))->text(), QStringLiteral("Bobby"));
    QCOMPARE(h.list()->selection(), 3);
    QCOMPARE(h.platform.pendingAnswers(), 0);
}

QTEST_MAIN(TestSearch)
#include "tst_search.moc"
