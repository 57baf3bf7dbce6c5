/*
 * Drives the print command end to end against a scripted platform and compares what it recorded:
 * events, messages and the entries of each printed page. Apart from the first test, which works on
 * the dialog alone, every test starts a window on three records, queues a script that will fill in
 * the dialog, triggers the menu action and then reads the record of what happened. The script and
 * the simulated printer or message answers have to be queued before the action is triggered,
 * because the results are read as soon as it returns. Most cases come from data tables whose rows
 * sit on the edges of what the dialog accepts.
 */
#include "WindowHarness.h"

#include "PrintDialog.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <functional>

using namespace shelfmark;
using namespace shelfmark::test;

namespace {

// A click on a check box's or option button's box, where a user clicks: the control may be
// wider than its caption, and a click beside the caption toggles nothing.
void clickCaption(QAbstractButton *control)
{
    // Without a position QTest clicks the middle of the widget, which may lie beside the caption.
    // This point is 8 pixels in and halfway down: (8, 10) for a control 20 pixels high.
    QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(8, control->height() / 2));
}

const QString kNoSuchRecord = QStringLiteral("Sorry, no such record !");

// Fills in frmPrint the way a user does, then presses the button.
ScriptedPlatform::DialogScript answer(std::function<void(PrintDialog &)> fill,
                                      const QString &button = QStringLiteral("Command1"))
{
    // Both values are captured by copy, because the script runs only when the dialog opens, after
    // answer() has returned and its parameters are gone.
    return [fill, button](QDialog &dialog) {
        // The cast is unchecked, so a script made here must be queued only for a print dialog.
        auto &print = static_cast<PrintDialog &>(dialog);
        // An empty function means the dialog's defaults are accepted, as in answer({}). Calling an
        // empty std::function would throw.
        if (fill)
            fill(print);
        // findChild matches the object name, so the button argument must be an object name and not
        // a caption.
        QTest::mouseClick(print.findChild<QPushButton *>(button), Qt::LeftButton);
    };
}

ScriptedPlatform::DialogScript specific(const QString &entry)
{
    return answer([entry](PrintDialog &dialog) {
        // The option comes first: txtRecord is disabled until it is chosen, and a disabled line
        // edit takes no typing.
        clickCaption(dialog.optSpecific);
        QTest::keyClicks(dialog.txtRecord, entry);
    });
}

// Leaves the window on record 1, "One", which is the title the tests expect to see when nothing
// has moved.
void startWithThree(WindowHarness &h)
{
    h.fixture.writeTitles({QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")});
    h.start();
}

void runPrint(WindowHarness &h) { h.action(QStringLiteral("mnuRecordPrint"))->trigger(); }

// Finds the title by its fixed place on the page and returns the text after the first ": ". Later
// colons stay in the text, so "3600,2440 font: A: B" gives "A: B". A page with no entry at that
// place gives a null string, which fails a comparison with a real title.
QString printedTitle(const QStringList &job)
{
    for (const QString &entry : job) {
        if (entry.startsWith(QLatin1String("3600,2440 ")))
            return entry.section(QStringLiteral(": "), 1);
    }
    return QString();
}

} // namespace

// Qt Test runs each private slot as a test and calls a slot once per row when another slot has the
// same name plus "_data". Each test builds its own harness or dialog, so no state passes from one
// to the next.
class TestPrintRecord : public QObject
{
    Q_OBJECT

private slots:
    void dialogChoices();
    void recordEntry_data();
    void recordEntry();
    void copies_data();
    void copies();
    void copiesLimit_data();
    void copiesLimit();
    void cancelAndWindowClose_data();
    void cancelAndWindowClose();
    void chosenFieldsOnly();
    void unsavedEditsArePrinted();
    void printerFailures_data();
    void printerFailures();
};

// Checks the dialog's own rules with no window behind it. The clicks build on each other, so their
// order matters: each check relies on the state the click before it left.
void TestPrintRecord::dialogChoices()
{
    ScriptedPlatform platform;
    PrintDialog dialog(platform);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("ShelfMark"));
    QCOMPARE(dialog.cboCopies->count(), 20);
    QCOMPARE(dialog.cboCopies->itemText(19), QStringLiteral("20"));
    QCOMPARE(dialog.cboCopies->currentText(), QStringLiteral("1"));
    QVERIFY(dialog.optCurrent->isChecked());
    QVERIFY(!dialog.txtRecord->isEnabled());
    QVERIFY(!dialog.cancelled());

    clickCaption(dialog.chkAll);
    for (QCheckBox *box : dialog.fieldChoices())
        QVERIFY(box->isEnabled());
    // Two boxes are ticked so that the next click on "All" has something to clear; otherwise the
    // unchecked test below would pass without proving anything.
    dialog.chkTitle->setChecked(true);
    dialog.chkPrice->setChecked(true);
    // "All" again: every field box unchecked and disabled.
    clickCaption(dialog.chkAll);
    for (QCheckBox *box : dialog.fieldChoices()) {
        QVERIFY(!box->isChecked());
        QVERIFY(!box->isEnabled());
    }

    clickCaption(dialog.optSpecific);
    QVERIFY(dialog.txtRecord->isEnabled() && dialog.lblPrint3->isEnabled());
    clickCaption(dialog.optCurrent);
    QVERIFY(!dialog.txtRecord->isEnabled() && !dialog.lblPrint3->isEnabled());

    // Help is passed to the platform and does not count as cancelling. The exact comparison of the
    // event list also shows that none of the earlier clicks recorded an event.
    QTest::mouseClick(dialog.Command3, Qt::LeftButton);
    QCOMPARE(platform.events(), QStringList{QStringLiteral("help Print")});
    QVERIFY(!dialog.cancelled());
}

void TestPrintRecord::recordEntry_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("printed"); // empty: nothing printed
    QTest::addColumn<QString>("current");

    // An empty entry is neither an error nor a print: no message appears and nothing changes,
    // unlike "0", which is refused.
    QTest::newRow("empty") << "" << false << ""
                           << "One";
    QTest::newRow("0") << "0" << true << ""
                       << "One";
    QTest::newRow("count + 1") << "4" << true << ""
                               << "One";
    QTest::newRow("letters") << "abc" << true << ""
                             << "One";
    // The range is tested on the number as typed, before rounding. 0.6 would round to record 1 and
    // 3.2 to record 3, yet both lie outside 1 to 3 and are refused.
    QTest::newRow("below 1 though it rounds to 1") << "0.6" << true << ""
                                                   << "One";
    QTest::newRow("above the count though it rounds to it") << "3.2" << true << ""
                                                            << "One";
    // 2.5 is inside the range, and its half goes to the even neighbour, 2.
    QTest::newRow("2.5 is record 2") << "2.5" << false << "Two"
                                     << "Two";
    QTest::newRow("last, with blanks") << " 3 " << false << "Three"
                                       << "Three";
    // Read as typed: a no-break space is not one of the blanks a number may have around it.
    QTest::newRow("no-break space") << QStringLiteral("3") + QChar(0x00A0) << true << ""
                                    << "One";
}

void TestPrintRecord::recordEntry()
{
    QFETCH(QString, entry);
    QFETCH(bool, refused);
    QFETCH(QString, printed);
    QFETCH(QString, current);
    WindowHarness h;
    startWithThree(h);
    // Only the refused rows raise a message, so a standing answer is set instead of one queued for
    // every row.
    h.platform.setAnswerOkByDefault(true);
    h.platform.onNextDialog(specific(entry));
    runPrint(h);

    QCOMPARE(h.platform.messages(), refused ? QStringList{notice(kNoSuchRecord)} : QStringList());
    QCOMPARE(h.platform.printedJobs().size(), printed.isEmpty() ? 0 : 1);
    if (!printed.isEmpty())
        QCOMPARE(printedTitle(h.platform.printedJobs().first()), printed);
    // Printing a specific record also makes it the current one, while a refused or empty entry
    // leaves the window on "One".
    QCOMPARE(h.title(), current);
    // List rows count from 0 and records from 1, so record 3 must be selected as row 2.
    QCOMPARE(h.list()->selection(), h.window->currentRecord() - 1);
}

void TestPrintRecord::copies_data()
{
    QTest::addColumn<QString>("copies");
    QTest::addColumn<int>("jobs");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("0") << "0" << 0 << QStringList();
    QTest::newRow("3") << "3" << 3 << QStringList();
    QTest::newRow("2.5 rounds to 2") << "2.5" << 2 << QStringList();
    // The value is far outside any integer type, so it has to be dealt with while still a double.
    // It counts as no copies, without a message.
    QTest::newRow("below zero, far") << "-1e300" << 0 << QStringList();
    QTest::newRow("not a number") << "two" << 0
                                  << QStringList{notice(QStringLiteral(
                                         "Sorry, the number of copies must be a number !"))};
}

void TestPrintRecord::copies()
{
    QFETCH(QString, copies);
    QFETCH(int, jobs);
    QFETCH(QStringList, messages);
    WindowHarness h;
    startWithThree(h);
    h.platform.setAnswerOkByDefault(true);
    h.platform.onNextDialog(
        answer([copies](PrintDialog &dialog) { dialog.cboCopies->setEditText(copies); }));
    runPrint(h);
    QCOMPARE(h.platform.messages(), messages);
    const QList<QStringList> printed = h.platform.printedJobs();
    QCOMPARE(printed.size(), jobs);
    // Every copy a whole page of its own: heading to closing rule, then the job ends.
    for (const QStringList &job : printed) {
        QCOMPARE(job, printed.first());
        QVERIFY(job.first().endsWith(QLatin1String("ShelfMark 1.1 ")));
        QCOMPARE(job.count(QStringLiteral("end")), 1);
        QCOMPARE(job.last(), QStringLiteral("end"));
    }
    // The busy pointer spans the whole run and is not switched per copy: three copies give the
    // dialog, busy, three print jobs, then normal.
    if (jobs > 0) {
        QStringList expected = {QStringLiteral("dialog frmPrint"), QStringLiteral("busy")};
        for (int i = 0; i < jobs; ++i)
            expected << QStringLiteral("print job");
        expected << QStringLiteral("normal");
        QCOMPARE(h.platform.events(), expected);
    }
}

void TestPrintRecord::copiesLimit_data()
{
    QTest::addColumn<QString>("copies");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("32767") << "32767" << true;
    // The limit applies after rounding. 32767.5 goes to the even 32768, one too many.
    QTest::newRow("32767.5 rounds to 32768") << "32767.5" << false;
    QTest::newRow("40000") << "40000" << false;
    // A double ends near 1.8e308, so this text has no finite value, yet it must be reported as too
    // many copies and not as something other than a number.
    QTest::newRow("beyond a double") << "1e400" << false;
}

void TestPrintRecord::copiesLimit()
{
    QFETCH(QString, copies);
    QFETCH(bool, allowed);
    WindowHarness h;
    startWithThree(h);
    // A count that is allowed starts printing and stops at the first refused job.
    const QString refused = QStringLiteral("The printer \"P\" is stopped.");
    // Refusing every job keeps the 32767 row short: one attempt proves the count was accepted,
    // with no need to print them all.
    h.platform.refuseJobs(refused);
    // One queued answer is enough, since each row ends in exactly one message: the printer's
    // refusal or the limit.
    h.platform.answerNext(MessageAnswer::Ok);
    h.platform.onNextDialog(
        answer([copies](PrintDialog &dialog) { dialog.cboCopies->setEditText(copies); }));
    runPrint(h);
    const QString said =
        allowed ? QStringLiteral("The record could not be printed.\n\n") + refused
                : QStringLiteral("Sorry, the number of copies cannot be more than 32767 !");
    QCOMPARE(h.platform.messages(), QStringList{notice(said)});
    QCOMPARE(h.platform.events().count(QStringLiteral("print job")), allowed ? 1 : 0);
}

void TestPrintRecord::cancelAndWindowClose_data()
{
    QTest::addColumn<bool>("windowClose");
    QTest::newRow("Cancel") << false;
    QTest::newRow("Alt+F4") << true;
}

void TestPrintRecord::cancelAndWindowClose()
{
    QFETCH(bool, windowClose);
    WindowHarness h;
    startWithThree(h);
    // Record 2 is chosen before leaving, so that an entry used in spite of the cancel would show
    // as the title "Two" or as a print job.
    h.platform.onNextDialog([windowClose](QDialog &dialog) {
        auto &print = static_cast<PrintDialog &>(dialog);
        clickCaption(print.optSpecific);
        QTest::keyClicks(print.txtRecord, QStringLiteral("2"));
        if (windowClose)
            print.close();
        else
            QTest::mouseClick(print.Command2, Qt::LeftButton);
        // QVERIFY returns only from this lambda, so after a failure here the test body still goes
        // on to its own checks.
        QVERIFY(print.cancelled());
    });
    runPrint(h);
    QCOMPARE(h.platform.events(), QStringList{QStringLiteral("dialog frmPrint")});
    QCOMPARE(h.title(), QStringLiteral("One"));
}

void TestPrintRecord::chosenFieldsOnly()
{
    WindowHarness h;
    startWithThree(h);
    h.platform.onNextDialog(answer([](PrintDialog &dialog) {
        clickCaption(dialog.chkAll);
        // Price is ticked before Title on purpose, to tell page order from ticking order in the
        // comparison below.
        clickCaption(dialog.chkPrice);
        clickCaption(dialog.chkTitle);
    }));
    runPrint(h);
    QStringList labels;
    // value(0) yields an empty list when nothing was printed, so the test fails on the comparison
    // instead of reading past the end.
    for (const QString &entry : h.platform.printedJobs().value(0)) {
        // Field labels are the bold 12 point entries. The colons are printed as entries of their
        // own, whose text is ": ", and are left out.
        if (entry.contains(QLatin1String(" Arial 12 bold: "))
            && !entry.endsWith(QLatin1String(": : ")))
            labels << entry.section(QStringLiteral(": "), 1);
    }
    // In the page's own order, not the order they were ticked.
    QCOMPARE(labels, (QStringList{QStringLiteral("Title     "), QStringLiteral("Price     ")}));
}

void TestPrintRecord::unsavedEditsArePrinted()
{
    WindowHarness h;
    startWithThree(h);
    // Printed as the box holds it: the no-break space kept, the markup as text.
    const QString edited = QStringLiteral("Edited") + QChar(0x00A0) + QStringLiteral("<b>x</b>");
    // Only the box is changed and nothing is saved, so the new title can reach the page only from
    // the box.
    h.box(QStringLiteral("txtTitle"))->setText(edited);
    h.platform.onNextDialog(answer({}));
    runPrint(h);
    QCOMPARE(printedTitle(h.platform.printedJobs().value(0)), edited);
    QCOMPARE(h.box(QStringLiteral("txtTitle"))->text(), edited);
}

void TestPrintRecord::printerFailures_data()
{
    QTest::addColumn<bool>("atStart");
    QTest::addColumn<int>("jobsStarted");
    // The refused job still counts as one attempt in the events, so one "print job" is expected
    // even with no printer.
    QTest::newRow("no printer") << true << 1;
    QTest::newRow("second job refused") << false << 2;
}

// Three copies are asked for in both rows, so the number of jobs started shows where the run
// stopped: after the second failure there is no third attempt.
void TestPrintRecord::printerFailures()
{
    QFETCH(bool, atStart);
    QFETCH(int, jobsStarted);
    WindowHarness h;
    startWithThree(h);
    const QString reason = QStringLiteral("The printer \"P\" is stopped.");
    if (atStart)
        h.platform.refuseJobs(reason);
    else
        h.platform.failJobEnd(2, reason);
    h.platform.answerNext(MessageAnswer::Ok);
    h.platform.onNextDialog(
        answer([](PrintDialog &dialog) { dialog.cboCopies->setEditText(QStringLiteral("3")); }));
    runPrint(h);
    QStringList expected = {QStringLiteral("dialog frmPrint"), QStringLiteral("busy")};
    for (int i = 0; i < jobsStarted; ++i)
        expected << QStringLiteral("print job");
    // The pointer is normal again before the message, which says why and ends the printout.
    expected << QStringLiteral("normal") << QStringLiteral("beep")
             << notice(QStringLiteral("The record could not be printed.\n\n") + reason);
    QCOMPARE(h.platform.events(), expected);
}

// Widgets need a QApplication, which this macro creates before it runs the tests.
QTEST_MAIN(TestPrintRecord)
#include "tst_print_record.moc"
