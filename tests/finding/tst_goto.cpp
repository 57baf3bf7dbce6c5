/*
 * Tests the Goto command at three depths: the parser that turns typed text into a record number,
 * GoToRecord() on a fake window, and the click and menu paths of the window in WindowHarness.
 * Where a dialog opens, its script is queued before the command starts, because the command itself
 * opens the dialog and the script then fills it in and presses its buttons. Afterwards the tests
 * check what was logged or shown, the current record and the list selection. Record numbers count
 * from 1 and list positions from 0, so record 3 is selection 2.
 */
#include "FakeRecordWindow.h"
#include "WindowHarness.h"

#include "FindingCommands.h"
#include "GotoDialog.h"
#include "InjectedFault.h"
#include "RecordNumber.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <cerrno>

using namespace shelfmark;
using namespace shelfmark::test;

namespace {

// The script runs later than this call, so it holds its own copy of the text. The keys go to the
// line edit inside the combo box, as real typing would.
ScriptedPlatform::DialogScript enter(const QString &text)
{
    return [text](QDialog &dialog) {
        auto *combo = dialog.findChild<QComboBox *>(QStringLiteral("cboGoto"));
        QTest::keyClicks(combo->lineEdit(), text);
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("cmdOk")), Qt::LeftButton);
    };
}

const QString kNoSuchRecord = QStringLiteral("Sorry, no such record !");

} // namespace

// QtTest runs each private slot as a test, except those ending in _data, which supply the rows for
// the slot of the same name.
class TestGoto : public QObject
{
    Q_OBJECT

private slots:
    void entries_data();
    void entries();
    void dialogShowsTheCountAndEveryNumber();
    void goesToTheRecord_data();
    void goesToTheRecord();
    void anEarlierRecordOfTheSameTitleIsShown();
    void failedReadLeavesTheDisplayWhole();
    void throughTheWindow();
};

// Which spellings count as a record number, in a catalogue of 12.
void TestGoto::entries_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("number");
    const int empty = int(RecordNumberEntry::Kind::Empty);
    const int refused = int(RecordNumberEntry::Kind::Refused);
    const int record = int(RecordNumberEntry::Kind::Record);

    // Empty and Refused both carry the number 0, so the kind alone tells them apart. Blanks count
    // as a wrong entry, not as an empty one.
    QTest::newRow("empty") << "" << empty << 0;
    QTest::newRow("blanks only") << "   " << refused << 0;
    QTest::newRow("first") << "1" << record << 1;
    QTest::newRow("last") << "12" << record << 12;
    QTest::newRow("zero") << "0" << refused << 0;
    QTest::newRow("negative") << "-1" << refused << 0;
    QTest::newRow("minus zero") << "-0" << refused << 0;
    QTest::newRow("count + 1") << "13" << refused << 0;
    // A half goes to the even neighbour: 2.5 gives 2, but 3.5 gives 4.
    QTest::newRow("half rounds down to even") << "2.5" << record << 2;
    QTest::newRow("half rounds up to even") << "3.5" << record << 4;
    QTest::newRow("below a half") << "1.4" << record << 1;
    // The range is checked on the value as typed, before rounding: 12.3 would round to 12 and 0.7
    // to 1, yet both are refused.
    QTest::newRow("above the count by less than a half") << "12.3" << refused << 0;
    QTest::newRow("rounds to 12 from below") << "11.5" << record << 12;
    QTest::newRow("below 1 although it rounds to 1") << "0.7" << refused << 0;
    QTest::newRow("blanks around") << " \t7 " << record << 7;
    QTest::newRow("plus sign") << "+3" << record << 3;
    QTest::newRow("point first") << ".5e1" << record << 5;
    QTest::newRow("point last") << "5." << record << 5;
    QTest::newRow("exponent") << "1E1" << record << 10;
    QTest::newRow("exponent with sign") << "120e-1" << record << 12;
    // Well formed, but outside what a double can hold: one overflows, the other underflows to
    // zero.
    QTest::newRow("huge exponent") << "1e400" << refused << 0;
    QTest::newRow("tiny exponent") << "1e-400" << refused << 0;
    QTest::newRow("letters") << "abc" << refused << 0;
    QTest::newRow("digits then letters") << "3rd" << refused << 0;
    QTest::newRow("thousands separator") << "1,000" << refused << 0;
    QTest::newRow("decimal comma") << "2,5" << refused << 0;
    QTest::newRow("blank inside") << "1 0" << refused << 0;
    // Read as hexadecimal this would be 10, which is in range, so the refusal is due to the
    // spelling.
    QTest::newRow("hexadecimal") << "0x0A" << refused << 0;
    QTest::newRow("infinity") << "inf" << refused << 0;
    QTest::newRow("not a number") << "nan" << refused << 0;
    QTest::newRow("sign alone") << "-" << refused << 0;
    QTest::newRow("point alone") << "." << refused << 0;
    QTest::newRow("exponent without digits") << "3e" << refused << 0;
    QTest::newRow("two signs") << "--2" << refused << 0;
    // Both characters have the digit value 3 in Unicode, so a digit test that isn't limited to
    // ASCII would let them through.
    QTest::newRow("other digits") << QStringLiteral("\u0663") << refused << 0;
    QTest::newRow("full-width digit") << QStringLiteral("\uFF13") << refused << 0;
}

void TestGoto::entries()
{
    QFETCH(QString, entry);
    QFETCH(int, kind);
    QFETCH(int, number);
    const RecordNumberEntry read = readRecordNumber(entry, 12);
    QCOMPARE(int(read.kind), kind);
    QCOMPARE(read.number, number);
}

void TestGoto::dialogShowsTheCountAndEveryNumber()
{
    FakeRecordWindow window;
    window.open(numberedTitles(12));
    // The checks sit in the script because the combo box and label can be looked at only while
    // GoToRecord() has the dialog open.
    window.scripted.onNextDialog([](QDialog &dialog) {
        auto *combo = dialog.findChild<QComboBox *>(QStringLiteral("cboGoto"));
        QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("lblTotal"))->text(),
                 QStringLiteral("Total records: 12"));
        QCOMPARE(combo->count(), 12);
        QCOMPARE(combo->itemText(0), QStringLiteral("1"));
        QCOMPARE(combo->itemText(11), QStringLiteral("12"));
        QCOMPARE(combo->currentText(), QString());
        QVERIFY(combo->isEditable());
        // Asking for help must leave the dialog usable: the result stays 0 and the choice made
        // afterwards still counts.
        dialog.findChild<QPushButton *>(QStringLiteral("Command1"))->click();
        QCOMPARE(dialog.result(), 0);
        // A number picked from the list goes the same way as one typed.
        combo->setCurrentIndex(8);
        // Item 0 reads "1", so index 8 is record 9.
        dialog.findChild<QPushButton *>(QStringLiteral("cmdOk"))->click();
    });
    GoToRecord(window);
    QCOMPARE(window.scripted.events(), QStringList({"dialog frmGoto", "help Goto"}));
    QCOMPARE(window.catalogue().current(), 9);
}

void TestGoto::goesToTheRecord_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("current"); // 0: refused, nothing changes

    QTest::newRow("in range") << "5" << 5;
    // Going to the current record still shows it afresh; it isn't treated as nothing to do.
    QTest::newRow("the current one") << "3" << 3;
    QTest::newRow("rounded") << "2.5" << 2;
    // -1 stands for a silent return: the record stays, as with 0, but there is no beep and no
    // notice.
    QTest::newRow("empty") << "" << -1;
    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("count + 1") << "13" << 0;
    QTest::newRow("12.3 of 12") << "12.3" << 0;
    QTest::newRow("letters") << "five" << 0;
    QTest::newRow("blanks") << "  " << 0;
}

void TestGoto::goesToTheRecord()
{
    QFETCH(QString, entry);
    QFETCH(int, current);
    FakeRecordWindow window;
    window.open(numberedTitles(12));
    // Starts on record 3, so that staying put can't be confused with falling back to record 1.
    window.catalogue().setCurrent(3);
    window.ShowRecord();
    window.list->showSelection(2);
    // Forgets what the setup showed, so that the check below sees only what the command shows.
    window.shown.clear();
    window.scripted.onNextDialog(enter(entry));
    window.scripted.setAnswerOkByDefault(true);
    GoToRecord(window);

    QStringList events = {"dialog frmGoto"};
    if (current == 0)
        events += {"beep", notice(kNoSuchRecord)};
    QCOMPARE(window.scripted.events(), events);
    const int expected = current > 0 ? current : 3;
    QCOMPARE(window.catalogue().current(), expected);
    QCOMPARE(window.list->selection(), expected - 1);
    QCOMPARE(window.boxText(Field::Title), QStringLiteral("Title %1").arg(expected));
    QCOMPARE(window.shown.isEmpty(), current <= 0);
    // The caption is hidden exactly once in every row, also when the entry is empty or refused.
    QCOMPARE(window.hiddenCaptions, QStringList{"Goto"});
}

void TestGoto::anEarlierRecordOfTheSameTitleIsShown()
{
    FakeRecordWindow window;
    window.open(QStringList{"A", "Twin", "C", "Twin", "E"});
    window.scripted.onNextDialog(enter("4"));
    GoToRecord(window);
    // Record 4 was typed, but record 2, the first "Twin", becomes current, while the list keeps
    // its highlight on the fourth entry.
    QCOMPARE(window.catalogue().current(), 2);
    QCOMPARE(window.list->selection(), 3);
}

void TestGoto::failedReadLeavesTheDisplayWhole()
{
    FakeRecordWindow window;
    window.open(numberedTitles(5));
    window.scripted.onNextDialog(enter("4"));
    window.scripted.answerNext(MessageAnswer::Ok);
    {
        // Created after open(), so that loading succeeds, and gone at the end of the block, before
        // the checks.
        InjectedFault fault(FileOp::Read, EIO);
        GoToRecord(window);
    }
    QCOMPARE(window.scripted.events(),
             QStringList({"dialog frmGoto", "beep",
                          notice("Cannot read record 4 of BOOK.DAT:\nInput/output error.")}));
    // Record, title and list must all still stand at record 1: a failed read may not leave them
    // half moved to 4.
    QCOMPARE(window.catalogue().current(), 1);
    QCOMPARE(window.boxText(Field::Title), QStringLiteral("Title 1"));
    QCOMPARE(window.list->selection(), 0);
}

void TestGoto::throughTheWindow()
{
    WindowHarness h;
    h.fixture.writeTitles(numberedTitles(5));
    h.start();
    QApplication::setActiveWindow(h.window.get());
    // Puts the focus elsewhere first, so that finding it on the list later proves that the command
    // moved it. This needs the window to be active.
    h.box(QStringLiteral("txtAuthor"))->setFocus();
    h.platform.onNextDialog(enter("3"));
    QTest::mouseClick(h.label(QStringLiteral("imgGoto")), Qt::LeftButton);
    QCOMPARE(h.indicator(), QStringLiteral("Record  3 of  5"));
    QCOMPARE(h.list()->selection(), 2);
    // Focus changes may arrive through the event loop, so this check is repeated until it holds or
    // times out.
    QTRY_VERIFY(h.list()->hasFocus());
    QVERIFY(!h.label(QStringLiteral("lblGoto"))->isVisible());

    // The menu item hides a caption that the pointer left behind.
    h.label(QStringLiteral("lblGoto"))->show();
    // An empty entry moves nothing, so the hidden caption can't be a side effect of showing a
    // record.
    h.platform.onNextDialog(enter(""));
    h.action(QStringLiteral("mnuRecordGoto"))->trigger();
    QVERIFY(!h.label(QStringLiteral("lblGoto"))->isVisible());
    QCOMPARE(h.indicator(), QStringLiteral("Record  3 of  5"));
}

QTEST_MAIN(TestGoto)
#include "tst_goto.moc"
