// Titles that fill their 70 bytes and differ only in the last one: every lookup by title
// compares the whole field.
#include "WindowHarness.h"

#include "SortDialog.h"

#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>

using namespace shelfmark;
using namespace shelfmark::test;

namespace {

// 69 letters plus one give exactly 70 characters, all ASCII, so one byte each. fullTitle('1') and
// fullTitle('2') therefore agree up to byte 69 and part only at byte 70.
QString fullTitle(char last) { return QString(69, u'A') + QLatin1Char(last); }

// Matched as a whole list entry after notice() has been applied, so any change of wording in the
// window must be repeated here.
const QString kDuplicate = QStringLiteral("Invalid new entry; the title already existed. The "
                                          "record is not added to the database. Please try again.");

} // namespace

class TestLongTitles : public QObject
{
    Q_OBJECT

private slots:
    void lookupsCompareAllSeventyBytes_data();
    void lookupsCompareAllSeventyBytes();
    void addComparesAllSeventyBytes_data();
    void addComparesAllSeventyBytes();
};

void TestLongTitles::lookupsCompareAllSeventyBytes_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("a click in the index list") << "click";
    QTest::newRow("Next, which looks up what it just read") << "next";
    QTest::newRow("the sorted index") << "sorted";
}

void TestLongTitles::lookupsCompareAllSeventyBytes()
{
    QFETCH(QString, how);
    WindowHarness h;
    // The order matters: a lookup that ignored the last byte would stop at record 1, so each route
    // below has to end on record 2 to pass.
    h.fixture.writeTitles({fullTitle('1'), fullTitle('2'), QStringLiteral("Other")});
    h.start();
    QCoreApplication::processEvents();
    if (how == QLatin1String("click")) {
        h.list()->pickRow(1);
    } else if (how == QLatin1String("next")) {
        h.action(QStringLiteral("mnuRecordNext"))->trigger();
    } else {
        // Set up before the action is triggered, because the callback has to be waiting when the
        // dialog opens. The cast is unchecked: the next dialog must be a SortDialog.
        h.platform.onNextDialog([](QDialog &dialog) {
            auto &sort = static_cast<SortDialog &>(dialog);
            sort.lstSort->setCurrentIndex(sort.lstSort->model()->index(1, 0));
            sort.Command1->click();
        });
        h.action(QStringLiteral("mnuRecordDisplay"))->trigger();
    }
    // Record numbers start at 1 and list rows at 0, so record 2 goes with row 1.
    QCOMPARE(h.window->currentRecord(), 2);
    QCOMPARE(h.title(), fullTitle('2'));
    QCOMPARE(h.list()->selection(), 1);
}

void TestLongTitles::addComparesAllSeventyBytes_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("added");
    QTest::newRow("differs in the last byte") << fullTitle('3') << true;
    QTest::newRow("the same seventy bytes") << fullTitle('2') << false;
}

void TestLongTitles::addComparesAllSeventyBytes()
{
    QFETCH(QString, title);
    QFETCH(bool, added);
    WindowHarness h;
    h.fixture.writeTitles({fullTitle('1'), fullTitle('2')});
    h.start();
    h.platform.onNextDialog([&title](QDialog &dialog) {
        dialog.findChild<QLineEdit *>(QStringLiteral("txtTitle"))->setText(title);
        dialog.findChild<QPushButton *>(QStringLiteral("Command1"))->click();
    });
    // Only the duplicate brings up the notice, so only that case queues an answer.
    if (!added)
        h.platform.answerNext(MessageAnswer::Ok);
    h.window->AddRecord();
    QCOMPARE(h.window->recordCount(), added ? 3 : 2);
    // Checked both ways: the notice must appear for the duplicate and must not for the title
    // ending in 3.
    QCOMPARE(h.platform.messages().contains(notice(kDuplicate)), !added);
    if (added)
        QCOMPARE(h.title(), title);
}

QTEST_MAIN(TestLongTitles)
#include "tst_long_titles.moc"
