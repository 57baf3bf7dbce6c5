/*
 * Tests the order of the book titles and the two commands that list them, ShowSortedIndex and
 * ShowRecordsByType, from the bare sort up to the real window. The order tests run the same titles
 * through sortedTitles and titleOrderInLittleMemory, which must agree with each other and with
 * QCollator. A command test first queues a script with onNextDialog, then calls the command; the
 * script runs while the dialog is up, copies what it shows and presses a button. The checks follow
 * once the command has returned, on the copied values, the platform's event list and the current
 * record. The scripts must be queued before the command and in the order the dialogs open.
 */
#include "FakeRecordWindow.h"
#include "WindowHarness.h"

#include "FindingCommands.h"
#include "InjectedFault.h"
#include "SortDialog.h"
#include "TitleOrder.h"
#include "TitleSlots.h"
#include "TypeDialog.h"
#include "TypeList.h"
#include "Windows1252.h"

#include <QCollator>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <cerrno>

using namespace shelfmark;
using namespace shelfmark::test;

namespace {

// Filled by a script while the dialog exists and read after it is gone. A selected of -1 means
// that no script ran, or that the list had no current row.
struct Shown {
    QString label, status;
    QStringList titles;
    int selected = -1;
};

// Notes what frmSort shows, then picks the row (by Show, or by a double-click with
// doubleClick), or presses Cancel for row -1.
ScriptedPlatform::DialogScript pick(Shown &shown, int row, bool doubleClick = false)
{
    // The script holds shown by reference, so the caller's Shown must outlive the command that
    // opens the dialog; row and doubleClick are copied. The state is noted before anything is
    // changed, so selected is the row the dialog opened on, not the one picked.
    return [&shown, row, doubleClick](QDialog &dialog) {
        auto &sort = static_cast<SortDialog &>(dialog);
        shown.label = sort.lblLabel->text();
        shown.status = sort.lblStatus->text();
        shown.titles = sort.titles();
        shown.selected = sort.lstSort->currentIndex().row();
        // Every negative row ends here with Cancel, which is why sortedIndexPicks has its own
        // script for its row -2.
        if (row < 0) {
            sort.Command2->click();
            return;
        }
        const QModelIndex index = sort.lstSort->model()->index(row, 0);
        sort.lstSort->setCurrentIndex(index);
        if (doubleClick) {
            // A mouse event needs a place on the screen: the list must be laid out and exposed
            // before visualRect gives the spot where the row is really drawn.
            sort.show();
            QVERIFY(QTest::qWaitForWindowExposed(&sort));
            const QPoint at = sort.lstSort->visualRect(index).center();
            QTest::mouseDClick(sort.lstSort->viewport(), Qt::LeftButton, {}, at);
        } else {
            sort.Command1->click();
        }
    };
}

ScriptedPlatform::DialogScript chooseType(const QString &type)
{
    return [type](QDialog &dialog) {
        auto &types = static_cast<TypeDialog &>(dialog);
        // findText gives -1 for a text the box does not offer, and setCurrentIndex(-1) leaves the
        // box with nothing picked. A test can so press Command1 without a choice by passing such a
        // text.
        types.cboType->setCurrentIndex(types.cboType->findText(type));
        types.Command1->click();
    };
}

// File order: the sorted list must not follow it.
const QStringList kTitles = {"Zen", "apple", "Mango", "Apple", "banana", "apple"};

} // namespace

// Qt Test runs the private slots in the order they are declared and feeds each function from the
// slot of the same name ending in _data. The functions build their own windows and dialogs, so a
// new one needs no state left by those before it.
class TestTitleLists : public QObject
{
    Q_OBJECT

private slots:
    void order_data();
    void orderIsQCollatorsOrder_data();
    void orderIsQCollatorsOrder();
    void order();
    void sortedIndexPicks_data();
    void sortedIndexPicks();
    void sortedIndexCancel();
    void onlyCancelLeavesNoSelection_data();
    void onlyCancelLeavesNoSelection();
    void sortDialogHelp();
    void failedListFillShowsNoList();
    void typeDialogOffersTheTypes();
    void byType_data();
    void byType();
    void byTypePicksAmongAllRecords();
    void throughTheWindow();
    void sortedIndexShowsTheFileAsItIsNow_data();
    void sortedIndexShowsTheFileAsItIsNow();
    void sortedIndexOfAnUnchangedFileReadsOnlyWhatItShows();
    void sortedIndexTitleThatCannotBeReadPicksNothing();
};

namespace {

// The titles in the order titleOrderInLittleMemory gives them, its stretches stretch long.
QStringList inLittleMemory(const QStringList &titles, qsizetype stretch)
{
    QStringList sorted;
    // The function returns places in titles, not texts, and gets at the titles only through the
    // callback, so the texts are looked up again here to compare them with an expected list.
    for (const quint32 place : titleOrderInLittleMemory(
             titles.size(), [&](qsizetype at) { return titles.at(at); }, stretch))
        sorted.append(titles.at(place));
    return sorted;
}

} // namespace

void TestTitleLists::order_data()
{
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QStringList>("sorted");
    QTest::newRow("letter case ignored")
        << QStringList{"cherry", "Banana", "apple"} << QStringList{"apple", "Banana", "cherry"};
    QTest::newRow("equal but for case keep file order")
        << QStringList{"b", "A", "B", "a"} << QStringList{"A", "a", "b", "B"};
    // Enough of them, in three groups, that an unstable sort would mix up each group.
    QStringList mixed;
    // The expected order is built along with the input: each group collects its titles as they are
    // added, so equal titles stand in file order without any sort being trusted to put them there.
    QStringList byGroup[3];
    const QString words[3] = {QStringLiteral("apple"), QStringLiteral("dune"),
                              QStringLiteral("emma")};
    for (int i = 0; i < 96; ++i) {
        // The groups come round as 0, 2, 1, so equal titles are never neighbours in the input.
        const int group = (i * 5) % 3;
        QString form = words[group];
        // The low four bits of i * 7 + 3 say which letters become capitals. For i = 0 that is 3,
        // binary 0011, and "apple" becomes "APple"; for i = 1 it is 10, binary 1010, and "emma"
        // becomes "eMmA". Four is also the length of the shortest words, so the index stays inside
        // each of them.
        for (int letter = 0; letter < 4; ++letter) {
            if (((i * 7 + 3) >> letter) & 1)
                form[letter] = form[letter].toUpper();
        }
        mixed.append(form);
        byGroup[group].append(form);
    }
    QTest::newRow("many equal but for case keep file order")
        << mixed << byGroup[0] + byGroup[1] + byGroup[2];
    // Enough titles to be sorted in several parts and ranges: 500 names in 6000 titles, each
    // name in both cases, scattered over the file.
    QStringList scattered;
    QStringList byName[500];
    for (int i = 0; i < 6000; ++i) {
        // 7919 and 500 have no common factor, so any 500 titles in a row use every name once, and
        // 6000 titles give each name 12 times. For i = 0 the title is "Book 000", for i = 1 it is
        // "book 419".
        const int name = (i * 7919) % 500;
        const QString title = QStringLiteral("%1 %2")
                                  .arg(i % 3 == 0 ? QStringLiteral("Book") : QStringLiteral("book"))
                                  .arg(name, 3, 10, QChar(u'0'));
        scattered.append(title);
        byName[name].append(title);
    }
    QStringList byNameInFileOrder;
    // The names are padded to three digits, so their order as text is the order of the array's
    // indexes. Unpadded, "10" would sort before "9" and this list would be wrong.
    for (const QStringList &titles : byName)
        byNameInFileOrder += titles;
    QTest::newRow("many titles in many parts keep file order") << scattered << byNameInFileOrder;
    QTest::newRow("duplicates all listed")
        << QStringList{"Dune", "Emma", "Dune"} << QStringList{"Dune", "Dune", "Emma"};
    QTest::newRow("blank, digits, then letters")
        << QStringList{"Zoo", "1984", " Lead", ""} << QStringList{"", " Lead", "1984", "Zoo"};
    QTest::newRow("prefix first") << QStringList{"Dune II", "dune"}
                                  << QStringList{"dune", "Dune II"};
    // A dictionary order: accented letters among their base letters, an accent deciding only
    // between otherwise equal titles, quotes and symbols before digits and letters.
    QTest::newRow("accents among their letters")
        << QStringList{"Zebra", "Émile", "Ärger", "Emile", "apple", "Oz", "Œuvres", "emile"}
        << QStringList{"apple", "Ärger", "Emile", "emile", "Émile", "Œuvres", "Oz", "Zebra"};
    QTest::newRow("quotes and symbols first")
        << QStringList{"Zebra", "\u20acuro", "1984", "\u201cQuoted\u201d", "\"Plain\""}
        << QStringList{"\"Plain\"", "\u201cQuoted\u201d", "\u20acuro", "1984", "Zebra"};
}

void TestTitleLists::order()
{
    QFETCH(QStringList, titles);
    QFETCH(QStringList, sorted);
    // The same order whatever the user's language: Swedish, say, puts Ä after Z.
    const QLocale userLocale;
    // The locale is set before each sort, so an order that took its rules from the default locale
    // would fail in the Swedish pass on the rows with Ä.
    for (const QLocale &locale : {QLocale(QLocale::Swedish, QLocale::Sweden), QLocale::c()}) {
        QLocale::setDefault(locale);
        QCOMPARE(sortedTitles(titles), sorted);
        // The order made a stretch at a time: one stretch, many, one title each.
        for (const qsizetype stretch : {qsizetype(16384), qsizetype(7), qsizetype(1)})
            QCOMPARE(inLittleMemory(titles, stretch), sorted);
    }
    // The default locale belongs to the whole process; left as the loop sets it, the test
    // functions that follow would run in the C locale.
    QLocale::setDefault(userLocale);
}

// The keys are made with ICU itself, for speed: they must order as a case-insensitive QCollator
// for English (United States) does. Every character the file can hold, alone, after a letter,
// in either case and with the marks and punctuation titles carry, against QCollator's compare.
void TestTitleLists::orderIsQCollatorsOrder_data()
{
    QStringList titles;
    // 224 byte values with four titles each make 896 titles, and the 22 added below bring them to
    // 918. The bytes are decoded one at a time, so the characters tested are those that
    // decodeWindows1252 gives.
    for (int byte = 0x20; byte < 0x100; ++byte) {
        const QString ch = decodeWindows1252(QByteArray(1, char(byte)));
        titles << ch << QStringLiteral("a") + ch << ch + QStringLiteral("b")
               << QStringLiteral("Title ") + ch + QStringLiteral(" 12");
    }
    titles << QStringLiteral("The Garden of Letters") << QStringLiteral("the garden of letters")
           << QStringLiteral("The Garden of Letters, Volume 2") << QStringLiteral("The Gardens")
           << QStringLiteral("Émile") << QStringLiteral("Emile") << QStringLiteral("emile")
           << QStringLiteral("Ärger") << QStringLiteral("Arger") << QStringLiteral("Zebra")
           << QStringLiteral("\u201CQuoted\u201D") << QStringLiteral("\u20AC 5")
           << QStringLiteral("co-op") << QStringLiteral("coop") << QStringLiteral("co op")
           << QStringLiteral("A\u0308rger") << QString()
           << QStringLiteral(" ")
           // Alike for longer than the keys' bytes held beside each entry.
           << QStringLiteral("The Complete Guide to the Winter Birds")
           << QStringLiteral("The Complete Guide to the Winter Atlas")
           << QStringLiteral("the complete guide to the winter atlas")
           << QStringLiteral("The Complete Guide to the Winter");
    QTest::addColumn<QStringList>("titles");
    QTest::newRow("every character") << titles;
    // Enough titles to be keyed and sorted in several parts at once: the same ones over and
    // over (equal keys in every part, which must still come in file order) and variations.
    QStringList many;
    // The size is looked at only between rounds, so the list is made of whole rounds: 22 of 918
    // titles, 20196 in all. Every third round repeats the titles unchanged, which gives the equal
    // keys; the others add a number from 0 to 6.
    for (int round = 0; many.size() < 20000; ++round) {
        for (const QString &title : std::as_const(titles))
            many << (round % 3 == 0 ? title
                                    : title + QStringLiteral(" ") + QString::number(round % 7));
    }
    QTest::newRow("many, in parts") << many;
}

void TestTitleLists::orderIsQCollatorsOrder()
{
    QFETCH(QStringList, titles);
    QCollator collator(QLocale(QLocale::English, QLocale::UnitedStates));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // QCollator's keys, as the sorted index used them (its compare() puts an empty text first,
    // where the keys tie it with one of only ignorable characters).
    QStringList expected = titles;
    // A stable sort is needed for the expected list as well: titles with equal keys must stay in
    // file order, and std::sort could put them in another.
    std::stable_sort(expected.begin(), expected.end(), [&](const QString &a, const QString &b) {
        return collator.sortKey(a).compare(collator.sortKey(b)) < 0;
    });
    QCOMPARE(sortedTitles(titles), expected);
    // 20196 titles do not fit in one stretch of 16384, so even the longest stretch here makes the
    // function join several; 3 makes it join thousands.
    for (const qsizetype stretch : {qsizetype(16384), qsizetype(1000), qsizetype(3)})
        QCOMPARE(inLittleMemory(titles, stretch), expected);
}

void TestTitleLists::sortedIndexPicks_data()
{
    // row counts from 0 in the sorted list, current is the record number in the file and counts
    // from 1. Row -2 stands for pressing Command1 without touching the list.
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("doubleClick");
    QTest::addColumn<int>("current");
    // Sorted: apple(2) Apple(4) apple(6) banana(5) Mango(3) Zen(1).
    QTest::newRow("show without a change: the first") << -2 << false << 2;
    // Row 1 is "Apple", record 4. The choice is found again by its exact text: were case ignored,
    // it would end at "apple", record 2.
    QTest::newRow("the other case is its own record") << 1 << false << 4;
    // Row 2 is the "apple" of record 6, but the command goes to record 2, the first with that very
    // title.
    QTest::newRow("a duplicate goes to the lower number") << 2 << false << 2;
    QTest::newRow("double-click") << 5 << true << 1;
}

void TestTitleLists::sortedIndexPicks()
{
    QFETCH(int, row);
    QFETCH(bool, doubleClick);
    QFETCH(int, current);
    FakeRecordWindow window;
    window.open(kTitles);
    // Record 3 is not the expected result of any row, so each row proves that the command moved.
    // It also shows that the dialog opens on its first row, not on the title of the current
    // record, "Mango", which is at row 4.
    window.catalogue().setCurrent(3);
    window.ShowRecord();
    Shown shown;
    if (row == -2) {
        window.scripted.onNextDialog([&shown](QDialog &dialog) {
            shown.selected = static_cast<SortDialog &>(dialog).lstSort->currentIndex().row();
            static_cast<SortDialog &>(dialog).Command1->click();
        });
    } else {
        window.scripted.onNextDialog(pick(shown, row, doubleClick));
    }
    ShowSortedIndex(window);

    if (row != -2) {
        QCOMPARE(shown.label, QStringLiteral("Sorted Index:"));
        QCOMPARE(shown.status, QStringLiteral("Total record(s): 6"));
        QCOMPARE(shown.titles, QStringList({"apple", "Apple", "apple", "banana", "Mango", "Zen"}));
    }
    QCOMPARE(shown.selected, 0);
    QCOMPARE(window.scripted.events(), QStringList({"dialog frmSort", "beep"}));
    QCOMPARE(window.catalogue().current(), current);
    // The window's list counts its rows from 0 and the catalogue its records from 1, hence the - 1
    // here and in the index into kTitles.
    QCOMPARE(window.list->selection(), current - 1);
    QCOMPARE(window.boxText(Field::Title), kTitles.at(current - 1));
}

void TestTitleLists::sortedIndexCancel()
{
    FakeRecordWindow window;
    window.open(QStringList{"Only"});
    Shown shown;
    window.scripted.onNextDialog(pick(shown, -1));
    ShowSortedIndex(window);
    QCOMPARE(shown.status, QStringLiteral("Total record(s): 1"));
    QCOMPARE(shown.titles, QStringList{"Only"});
    QCOMPARE(shown.selected, 0);
    // A choice would add "beep" after the dialog. Its absence, together with the empty
    // window.shown, tells that Cancel did not go to the record again, which the unchanged
    // selection alone could not show with a single record.
    QCOMPARE(window.scripted.events(), QStringList{"dialog frmSort"});
    QCOMPARE(window.shown, QList<qint32>());
    QCOMPARE(window.list->selection(), 0);
}

// Clicks and keys that can take the selection off an item in a Qt item view. The dialog must keep
// its choice through each of them.
void TestTitleLists::onlyCancelLeavesNoSelection_data()
{
    QTest::addColumn<QString>("gesture");
    QTest::newRow("click below the items") << "below";
    QTest::newRow("ctrl+click on the selected item") << "ctrl+click";
    QTest::newRow("ctrl+space") << "ctrl+space";
}

void TestTitleLists::onlyCancelLeavesNoSelection()
{
    QFETCH(QString, gesture);
    ScriptedPlatform platform;
    SortDialog dialog(platform);
    dialog.setTitles({"Dune", "Emma", "Kim"});
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QListView *list = dialog.lstSort;
    const QModelIndex second = list->model()->index(1, 0);
    // The gestures start from the second row, so a dialog that fell back to its first row would be
    // told apart from one that kept the choice.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(second).center());
    QCOMPARE(dialog.chosenTitle(), std::optional<QString>(QStringLiteral("Emma")));

    if (gesture == QLatin1String("below")) {
        const QRect last = list->visualRect(list->model()->index(2, 0));
        // Makes sure there is empty list below the last row, so that the click 20 pixels under it
        // lands inside the viewport but on no item.
        QVERIFY(last.bottom() + 20 < list->viewport()->height());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          QPoint(last.center().x(), last.bottom() + 20));
    } else if (gesture == QLatin1String("ctrl+click")) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          list->visualRect(second).center());
    } else {
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Space, Qt::ControlModifier);
    }
    QCOMPARE(dialog.chosenTitle(), std::optional<QString>(QStringLiteral("Emma")));
    // The title and the highlight are checked separately, since chosenTitle() could still answer
    // while the list shows nothing selected.
    QCOMPARE(list->selectionModel()->selectedIndexes(), QModelIndexList{second});
    dialog.Command2->click();
    // After Cancel there is no choice, although a row was selected when it was pressed.
    QCOMPARE(dialog.chosenTitle(), std::nullopt);
}

void TestTitleLists::sortDialogHelp()
{
    ScriptedPlatform platform;
    SortDialog dialog(platform);
    dialog.setTitles({"b", "a"});
    dialog.Command3->click();
    QCOMPARE(platform.events(), QStringList{"help Display Sort"});
    QCOMPARE(dialog.result(), 0);
    // A result of 0 is also what a rejected dialog has, so it cannot rule out that Help cancelled.
    // The title still being there does, as Command2 below turns it into nullopt.
    QCOMPARE(dialog.chosenTitle(), std::optional<QString>(QStringLiteral("a")));
    dialog.Command2->click();
    QCOMPARE(dialog.chosenTitle(), std::nullopt);
}

void TestTitleLists::failedListFillShowsNoList()
{
    FakeRecordWindow window;
    window.open(kTitles);
    // One answer for each of the two notices below, one per command.
    window.scripted.answerNext(MessageAnswer::Ok);
    window.scripted.answerNext(MessageAnswer::Ok);
    {
        // The fault is set up after window.open, so the file opens normally and only the reads
        // made by the two commands meet it.
        InjectedFault fault(FileOp::Read, EIO);
        ShowSortedIndex(window);
        window.scripted.onNextDialog(chooseType("Fiction"));
        ShowRecordsByType(window);
    }
    // The notice names the whole range, 1 to 6, because kTitles makes six records. In the events
    // below no frmSort appears for either command; frmType still does, since the type is asked for
    // before the records are read.
    const QString failed = notice("Cannot read records 1 to 6 of BOOK.DAT:\nInput/output error.");
    QCOMPARE(window.scripted.events(),
             QStringList({"beep", failed, "dialog frmType", "beep", failed}));
    QCOMPARE(window.catalogue().current(), 1);
}

void TestTitleLists::typeDialogOffersTheTypes()
{
    ScriptedPlatform platform;
    TypeDialog dialog(platform);
    QStringList offered;
    for (int i = 0; i < dialog.cboType->count(); ++i)
        offered.append(dialog.cboType->itemText(i));
    QCOMPARE(offered, TypeList());
    QVERIFY(!dialog.cboType->isEditable());
    // Nothing is picked when the dialog opens, so pressing Command1 at once gives an empty type,
    // the case of the "nothing picked" row in byType_data.
    QCOMPARE(dialog.chosenType(), QString());
    // Command2 is Help in this dialog, whereas in SortDialog it is Cancel and Command3 is Help.
    dialog.Command2->click();
    QCOMPARE(platform.events(), QStringList{"help Display Type"});
    QCOMPARE(dialog.result(), 0);
}

void TestTitleLists::byType_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("titles"); // empty: no match
    QTest::addColumn<QString>("status");

    // Three of the seven records in byType have exactly this type: zeta, Delta and Beta, in file
    // order. They are listed as Beta, Delta, zeta, with case ignored in the order though not in
    // the match.
    QTest::newRow("exact matches only, sorted")
        << "Fiction" << QStringList{"Beta", "Delta", "zeta"} << "3 records found.";
    QTest::newRow("one match") << "Non-Fiction" << QStringList{"Alpha"} << "1 record found.";
    QTest::newRow("none") << "Horror" << QStringList() << "";
    // Unlike a type without records, an empty one brings no notice and no beep: the command ends
    // after the first dialog.
    QTest::newRow("nothing picked") << "" << QStringList() << "";
}

void TestTitleLists::byType()
{
    QFETCH(QString, type);
    QFETCH(QStringList, titles);
    QFETCH(QString, status);
    FakeRecordWindow window;
    // Case, leading blanks and anything after the type up to the field's last byte make
    // another type.
    window.open(QList<BookRecord>{
        makeRecord("zeta", Field::Type, "Fiction"), makeRecord("Alpha", Field::Type, "Non-Fiction"),
        makeRecord("Gamma", Field::Type, "fiction"), makeRecord("Delta", Field::Type, "Fiction"),
        makeRecord("Eta", Field::Type, " Fiction"), makeRecord("Beta", Field::Type, "Fiction"),
        makeRecord("Theta", Field::Type,
                   QByteArray("Fiction").leftJustified(fieldWidth(Field::Type) - 1) + "s")});
    window.scripted.onNextDialog(chooseType(type));
    Shown shown;
    // The second script is queued only where a list is expected; with no match no second dialog
    // opens to use it.
    if (!titles.isEmpty())
        window.scripted.onNextDialog(pick(shown, 0));
    window.scripted.setAnswerOkByDefault(true);
    ShowRecordsByType(window);

    QStringList events = {"dialog frmType"};
    if (!titles.isEmpty())
        events += {"dialog frmSort", "beep"};
    else if (!type.isEmpty())
        events += {"beep", notice("There are no records that match the Type: <Horror> .")};
    QCOMPARE(window.scripted.events(), events);
    // Without a list the second script never ran and shown holds only its defaults, so the checks
    // below would have nothing to compare.
    if (titles.isEmpty()) {
        QCOMPARE(window.shown, QList<qint32>());
        return;
    }
    QCOMPARE(shown.label, QStringLiteral("Sorted Index by Type (%1) :").arg(type));
    QCOMPARE(shown.status, status);
    QCOMPARE(shown.titles, titles);
    QCOMPARE(shown.selected, 0);
    QCOMPARE(window.boxText(Field::Title), titles.first());
}

// The type narrows the list, but not the search for the chosen title. Only record 3 is Fiction,
// yet the command goes to record 2, the first record titled "Same", whose type is Poetry.
void TestTitleLists::byTypePicksAmongAllRecords()
{
    FakeRecordWindow window;
    window.open(QList<BookRecord>{makeRecord("Other", Field::Type, "Poetry"),
                                  makeRecord("Same", Field::Type, "Poetry"),
                                  makeRecord("Same", Field::Type, "Fiction")});
    window.scripted.onNextDialog(chooseType("Fiction"));
    Shown shown;
    window.scripted.onNextDialog(pick(shown, 0));
    ShowRecordsByType(window);
    QCOMPARE(shown.titles, QStringList{"Same"});
    QCOMPARE(window.catalogue().current(), 2);
    QCOMPARE(window.boxText(Field::Type), QStringLiteral("Poetry"));
}

void TestTitleLists::throughTheWindow()
{
    WindowHarness h;
    h.fixture.writeTitles({"Kim", "Emma", "Dune"});
    h.start();
    Shown shown;
    // Row 1 of Dune, Emma, Kim is Emma, record 2 in the file. Further down row 2 is Kim, record 1.
    h.platform.onNextDialog(pick(shown, 1));
    QTest::mouseClick(h.label(QStringLiteral("imgSort")), Qt::LeftButton);
    QCOMPARE(shown.titles, QStringList({"Dune", "Emma", "Kim"}));
    QCOMPARE(h.indicator(), QStringLiteral("Record  2 of  3"));
    QCOMPARE(h.list()->selection(), 1);

    h.platform.onNextDialog(chooseType("Fiction"));
    // Two scripts wait at once: the first dialog, frmType, takes the one queued first, and frmSort
    // the other.
    h.platform.onNextDialog(pick(shown, 2));
    h.action(QStringLiteral("mnuRecordType"))->trigger();
    QCOMPARE(shown.status, QStringLiteral("3 records found."));
    QCOMPARE(h.indicator(), QStringLiteral("Record  1 of  3"));
    QCOMPARE(h.platform.events(),
             QStringList({"dialog frmSort", "beep", "dialog frmType", "dialog frmSort", "beep"}));
}

void TestTitleLists::sortedIndexShowsTheFileAsItIsNow_data()
{
    QTest::addColumn<bool>("changeInPlace");
    QTest::newRow("unchanged") << false;
    QTest::newRow("a title changed in place by another program") << true;
}

// The window's list spares the sorted index a read of the file only while it holds what the
// file holds.
void TestTitleLists::sortedIndexShowsTheFileAsItIsNow()
{
    QFETCH(bool, changeInPlace);
    WindowHarness h;
    h.fixture.writeTitles({"Kim", "Emma", "Dune"});
    h.start();
    if (changeInPlace) {
        // Opened after h.start(), so the window first met the file with "Emma" in it. The QFile is
        // local to this block: its end closes the file and writes out what is buffered, before the
        // sorted index is opened.
        QFile file(h.fixture.path());
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.seek(BookRecord::Size));
        // The offset of one record size is the start of record 2, where its title stands. Padding
        // with blanks to the full width overwrites all of the old title and leaves the other
        // fields and the file's length as they were.
        QCOMPARE(file.write(QByteArray("Anna").leftJustified(TitleSlots::Width, ' ')),
                 qint64(TitleSlots::Width));
    }
    Shown shown;
    h.platform.onNextDialog(pick(shown, 0));
    h.action(QStringLiteral("mnuRecordDisplay"))->trigger();
    const QStringList expected =
        changeInPlace ? QStringList{"Anna", "Dune", "Kim"} : QStringList{"Dune", "Emma", "Kim"};
    QCOMPARE(shown.titles, expected);
    QCOMPARE(h.title(), expected.first());
    // The window's own list must have taken up the new title too, not just the dialog.
    QCOMPARE(h.list()->entry(h.list()->selection()), expected.first());
}

// Once the window is idle it has the order ready, and keeps it while nothing changes the file: an
// open of the sorted index, first or again, reads the titles it draws and the record it goes to,
// not the whole file.
void TestTitleLists::sortedIndexOfAnUnchangedFileReadsOnlyWhatItShows()
{
    WindowHarness h;
    const QStringList titles = numberedTitles(100000);
    h.fixture.writeTitles(titles);
    h.start();
    for (int open = 0; open < 2; ++open) {
        QString first;
        h.platform.onNextDialog([&first](QDialog &dialog) {
            auto &sort = static_cast<SortDialog &>(dialog);
            first = sort.lstSort->currentIndex().data().toString();
            sort.Command1->click();
        });
        // Counts the calls without making any fail. It is made anew on each pass and after
        // h.start(), so the reads of loading the file are left out and each open must keep to the
        // limit of 8 by itself.
        const InjectedFault counted = InjectedFault::none();
        h.action(QStringLiteral("mnuRecordDisplay"))->trigger();
        // "Title 1", "Title 10", "Title 100" ... in dictionary order.
        QCOMPARE(first, QStringLiteral("Title 1"));
        QVERIFY2(counted.calls(FileOp::Read) <= 8,
                 qPrintable(QString::number(counted.calls(FileOp::Read))));
        QCOMPARE(h.window->currentRecord(), 1);
    }
}

// The sorted index reads the titles it shows as it shows them: one that cannot be read shows
// empty, is told when the dialog is left, and is not taken for a choice.
void TestTitleLists::sortedIndexTitleThatCannotBeReadPicksNothing()
{
    WindowHarness h;
    // The empty title sorts first, so the dialog opens on record 2. A title that cannot be read
    // also shows as empty text, so looking up the shown text would find this record by mistake.
    h.fixture.writeTitles({"Kim", "", "Dune"});
    h.start();
    // Rows count from 0, so this makes record 3, "Dune", current: neither the first record nor the
    // one the dialog opens on.
    h.list()->pickRow(2);
    h.platform.setAnswerOkByDefault(true);
    h.platform.takeEvents();
    QString shown;
    h.platform.onNextDialog([&shown](QDialog &dialog) {
        auto &sort = static_cast<SortDialog &>(dialog);
        // Lives until the script returns, so it covers both the reading of the shown title and the
        // press of Command1.
        const InjectedFault fault(FileOp::Read, EIO);
        shown = sort.lstSort->currentIndex().data().toString();
        sort.Command1->click();
    });
    h.action(QStringLiteral("mnuRecordDisplay"))->trigger();
    QCOMPARE(shown, QString());
    const QStringList messages = h.platform.messages();
    QCOMPARE(messages.size(), 1);
    QVERIFY(messages.first().contains(QString::fromLocal8Bit(strerror(EIO))));
    // Not the record whose title is empty: the one shown before.
    QCOMPARE(h.window->currentRecord(), 3);
    QCOMPARE(h.title(), QStringLiteral("Dune"));
}

// The .moc include below is needed because a class with Q_OBJECT is defined in a .cpp file: moc's
// output for it has to be compiled where the class is visible.
QTEST_MAIN(TestTitleLists)
#include "tst_title_lists.moc"
