#include "MainWindow.h"

#include "CommandTable.h"
#include "FileChange.h"
#include "IndexList.h"
#include "Platform.h"
#include "TitleLookup.h"
#include "Windows1252.h"

#include <QPushButton>
#include <QScopedValueRollback>
#include <QTimer>

#include <algorithm>

// Moving through the catalogue: the steps, the index list that follows the file at each, and
// the picks from it and from the sorted index.
namespace shelfmark {

bool MainWindow::followFile()
{
    // One look a step: its list refresh and the pick that ends it take its word. A catalogue
    // being read again is read whatever the look would say.
    if (m_lookedThisStep || m_readingAgain)
        return true;
    const FileChange change = m_catalogue.look();
    // A file replaced, removed or made longer or shorter by another program is said once and
    // read again from its first record, as before a write; a change in place only refreshes.
    if (!readAgainUnless(
            withConsequence(change.asResult(m_catalogue.name(), m_catalogue.count()),
                            QStringLiteral("It is read again and shown from its first record."))))
        return false;
    // Before the step shows a record: the list forgets what it read of the file first.
    if (change.kind != FileChange::Kind::Unchanged)
        retellRows();
    return true;
}

void MainWindow::retellRows()
{
    // The list reads its rows from the file as it shows them: it needs to hear only how many
    // there are now and that the rows it read may hold other titles. Nothing is read here.
    m_catalogue.restartWatch();
    m_titleLookup->forget();
    ++m_rowsRetold;
    m_ui.lstContents->showRows([this](int row, QByteArray &slot) { return readRow(row, slot); },
                               m_catalogue.count(), true);
    m_listHoldsFile = true;
    m_titleLookup->readWhenIdle();
}

void MainWindow::FillIndexList() { report(followWithList()); }

IoResult MainWindow::followWithList(bool *readAgain)
{
    if (!followFile() && readAgain)
        *readAgain = true;
    // Nothing can have changed the file since the list was last told of it.
    if (!m_listHoldsFile)
        retellRows();
    return IoResult::success();
}

bool MainWindow::readRow(int row, QByteArray &slot)
{
    const IoResult read = m_catalogue.readTitleSlot(row + 1, slot);
    // The view asks while it paints, where no message box may open: the failure is told once
    // the paint is done, and only once until a row reads again.
    if (read) {
        m_rowReadFailed = false;
    } else if (!m_rowReadFailed) {
        m_rowReadFailed = true;
        QTimer::singleShot(0, this, [this, read] { report(read); });
    }
    return read.ok();
}

void MainWindow::rebuildIndexList()
{
    // After a command's own write: read whatever the watch says. Entries that did not change
    // are left alone.
    m_listHoldsFile = false;
    FillIndexList();
}

IoResult MainWindow::findFirstTitle(QByteArrayView title, qint32 &found, bool *readAgain,
                                    qint32 holder)
{
    // Every step leaves the list showing what the file holds; unchanged, that costs nothing.
    const quint64 retold = m_rowsRetold;
    if (const IoResult read = followWithList(readAgain); !read)
        return read;
    // A record read before the file was found changed may hold another title by now.
    if (retold != m_rowsRetold)
        holder = 0;
    return m_titleLookup->find(title, holder, found);
}

int MainWindow::indexSelection() const { return m_ui.lstContents->selection(); }

void MainWindow::selectIndexEntry(int row) { m_ui.lstContents->pickRow(row); }

void MainWindow::showIndexEntry(int row) { m_ui.lstContents->showSelection(row); }

void MainWindow::focusIndexList() { m_ui.lstContents->setFocus(); }

void MainWindow::PickFromIndexList()
{
    const int row = m_ui.lstContents->selection();
    if (row < 0)
        return;
    // Every step ends in a pick, which notices that another program changed the file; a file
    // read again from its first record ends the pick there.
    // The entry as the list shows it; read from the file when the list has not read it yet, so
    // that a failed read is told.
    QByteArray title;
    if (const std::optional<QString> shown = m_ui.lstContents->entryAsRead(row)) {
        title = encodeWindows1252(*shown);
    } else {
        QByteArray slot;
        if (!report(m_catalogue.readTitleSlot(row + 1, slot)))
            return;
        m_ui.lstContents->noteTitle(row, slot);
        title = trimTrailingSpaces(slot).toByteArray();
    }
    qint32 found = 0;
    bool readAgain = false;
    // The entry was read from the row's own record, which needs no second read to compare.
    if (!report(findFirstTitle(title, found, &readAgain, row + 1)) || readAgain)
        return;
    if (found > m_catalogue.count())
        return;
    m_catalogue.setCurrent(found);
    // The step showed this record since its look at the file, which said nothing changed it.
    if (found == m_shownThisStep && found == m_shownRecord)
        return;
    ShowRecord();
}

RecordWindow::TitleOrder MainWindow::keptTitleOrder()
{
    // Only while the look says nothing can have changed the file since the order was made: a
    // file replaced or resized is told by the pick, after the list, as it always was, and a
    // change in place by the list refresh that comes with it.
    if (!m_listHoldsFile || m_catalogue.look().kind != FileChange::Kind::Unchanged)
        return nullptr;
    const TitleOrder &order = m_titleLookup->keptOrder();
    return order && qsizetype(order->size()) == m_catalogue.count() ? order : nullptr;
}

void MainWindow::keepTitleOrder(TitleOrder order)
{
    // Made from the file as it is after the look that came before it.
    if (m_listHoldsFile)
        m_titleLookup->keepOrder(std::move(order));
}

bool MainWindow::readingTitlesWhenIdle() const { return m_titleLookup->busy(); }

void MainWindow::PickFromSortedList(const std::optional<QString> &chosenTitle)
{
    if (!chosenTitle)
        return;
    qint32 found = 0;
    if (!report(findFirstTitle(encodeWindows1252(*chosenTitle), found)))
        return;
    if (found > m_catalogue.count())
        return;
    m_platform.beep();
    m_catalogue.setCurrent(found);
    ShowRecord();
    // A record that could not be read was told once; the display stays as it was.
    if (m_shownRecord != found)
        return;
    selectIndexEntry(m_catalogue.current() - 1);
}

void MainWindow::hideButtonCaption(const QString &button)
{
    m_ui.toolbarButton(button)->caption->hide();
}

void MainWindow::rebuildIndexListStepping(int step)
{
    const int saved = m_ui.lstContents->selection();
    // Read again only when the file may have changed since the list was filled.
    FillIndexList();
    const qint32 count = m_catalogue.count();
    if (step > 0)
        selectWithinList(saved + 1 == count ? saved : saved + 1);
    else
        selectWithinList(saved - 1 == -1 ? 0 : saved - 1);
}

void MainWindow::selectWithinList(int row)
{
    // With nothing selected before, the step would leave the list; stay on its ends instead.
    const int last = m_ui.lstContents->count() - 1;
    if (last >= 0)
        m_ui.lstContents->pickRow(std::clamp(row, 0, last));
}

void MainWindow::moveRecord(Move move, void (MainWindow::*command)())
{
    // Another program may have made the file longer or shorter, or put another in its place.
    if (!followFile() || m_catalogue.count() == 0)
        return;
    // One look a step: where every look says the file may have changed (a network file
    // system), the list refresh and the pick would each read the whole file again.
    const QScopedValueRollback<bool> oneLook(m_lookedThisStep, true);
    const QScopedValueRollback<qint32> shownOnce(m_shownThisStep, 0);
    const bool towardsEnd = move == Move::Next || move == Move::Last;
    const bool jump = move == Move::First || move == Move::Last;
    const qint32 edge = towardsEnd ? m_catalogue.count() : 1;
    if (m_catalogue.current() == edge) {
        // The caption of the toolbar button that runs this command.
        for (const ToolbarButton &button : m_ui.toolbar) {
            if (button.command->run == command)
                button.caption->hide();
        }
        m_platform.beep();
        m_platform.showMessage(this,
                               towardsEnd ? QStringLiteral("This is the last record!")
                                          : QStringLiteral("This is the first record !"),
                               programTitle(), MessageIcon::Exclamation, MessageButtons::Ok);
        if (jump)
            return;
    } else {
        m_catalogue.setCurrent(jump ? edge : m_catalogue.current() + (towardsEnd ? 1 : -1));
        ShowRecord();
        if (jump) {
            selectIndexEntry(m_catalogue.current() - 1);
            return;
        }
    }
    // The list moves on from its own selection, not from the record shown.
    rebuildIndexListStepping(towardsEnd ? 1 : -1);
}

void MainWindow::FirstRecord() { moveRecord(Move::First, &MainWindow::FirstRecord); }

void MainWindow::PreviousRecord() { moveRecord(Move::Previous, &MainWindow::PreviousRecord); }

void MainWindow::NextRecord() { moveRecord(Move::Next, &MainWindow::NextRecord); }

void MainWindow::LastRecord() { moveRecord(Move::Last, &MainWindow::LastRecord); }

} // namespace shelfmark
