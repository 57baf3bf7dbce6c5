/*
 * Runs record commands against a real catalogue file. open() writes the records to the fixture,
 * then shows record 1 and lists the titles. A later pick in the list looks its title up in the
 * catalogue and goes through ShowRecord(), which fills the boxes and remembers the record.
 * Catalogue failures pass through report(), which beeps, shows a message and answers false, so the
 * caller can stop.
 */
#include "FakeRecordWindow.h"

#include "Windows1252.h"

#include <algorithm>

namespace shelfmark::test {

FakeRecordWindow::FakeRecordWindow() : m_catalogue(fixture.path())
{
    for (int i = 0; i < FieldCount; ++i)
        boxes[static_cast<size_t>(i)] = new FieldBox(fieldWidth(static_cast<Field>(i)), &widget);
    list = new IndexList(&widget);
    QObject::connect(list, &IndexList::picked, &widget,
                     [this](int row) { showFirstWithTitle(list->entry(row)); });
    widget.resize(600, 400);
}

void FakeRecordWindow::open(const QList<BookRecord> &records)
{
    QByteArray bytes;
    for (const BookRecord &record : records)
        bytes += record.bytes().toByteArray();
    fixture.writeBytes(bytes);
    if (!report(m_catalogue.open()))
        return;
    ShowRecord();
    rebuildIndexList();
    list->showSelection(0);
    // Start-up's own showing of record 1 is dropped, so the log holds only what follows open().
    shown.clear();
}

void FakeRecordWindow::open(const QStringList &titles)
{
    QList<BookRecord> records;
    for (const QString &title : titles)
        records.append(makeRecord(encodeWindows1252(title)));
    open(records);
}

void FakeRecordWindow::ShowRecord()
{
    BookRecord record;
    if (!report(m_catalogue.read(m_catalogue.current(), record))) {
        // The boxes keep their old text, so the current number goes back to the last one logged,
        // or to 1 when the log is empty.
        m_catalogue.setCurrent(shown.isEmpty() ? 1 : shown.last());
        return;
    }
    for (int i = 0; i < FieldCount; ++i)
        boxes[static_cast<size_t>(i)]->setText(
            boxTextFromField(record.FieldText(static_cast<Field>(i))));
    shown.append(m_catalogue.current());
    m_shownRecord = m_catalogue.current();
    m_shownBuffer = record;
}

void FakeRecordWindow::forgetShownRecord()
{
    m_shownRecord = 0;
    m_shownBuffer.clear();
}

void FakeRecordWindow::rebuildIndexListStepping(int step)
{
    // Read before the rebuild, which clears the list. With 5 entries, selection 4 and step 1 clamp
    // to row 4; an empty list is skipped, since std::clamp needs ordered bounds.
    const int saved = list->selection();
    rebuildIndexList();
    if (list->count() > 0)
        list->pickRow(std::clamp(saved + step, 0, list->count() - 1));
}

FieldBox *FakeRecordWindow::focusedFieldBox()
{
    for (FieldBox *box : boxes) {
        if (box == widget.focusWidget())
            return box;
    }
    return nullptr;
}

void FakeRecordWindow::ReopenDataFile()
{
    ++reopened;
    // Reported only at the end, once the window is reset: on record 1, or blank with current
    // number 0 when the catalogue is empty.
    const IoResult opened = m_catalogue.reopen();
    m_catalogue.setCurrent(m_catalogue.count() > 0 ? 1 : 0);
    for (FieldBox *box : boxes)
        box->setText(QString());
    forgetShownRecord();
    rebuildIndexList();
    if (m_catalogue.count() > 0) {
        ShowRecord();
        list->showSelection(0);
    }
    report(opened);
}

bool FakeRecordWindow::confirmUnchanged(const QString &consequence, Unchanged what)
{
    if (report(checkUnchanged(consequence, what)))
        return true;
    ReopenDataFile();
    return false;
}

void FakeRecordWindow::showWhetherChangeable()
{
    for (FieldBox *box : boxes)
        box->setReadOnly(!m_catalogue.isWritable());
}

void FakeRecordWindow::rebuildIndexList()
{
    QStringList titles;
    report(m_catalogue.readTitles(titles));
    list->clear();
    list->appendTitles(titles);
}

// The lookup goes by title, not row, so picking a later duplicate shows the first match; a number
// above count() shows nothing.
void FakeRecordWindow::showFirstWithTitle(const QString &title)
{
    qint32 found = 0;
    if (report(m_catalogue.findFirstTitle(encodeWindows1252(title), found))
        && found <= m_catalogue.count()) {
        m_catalogue.setCurrent(found);
        ShowRecord();
    }
}

void FakeRecordWindow::PickFromSortedList(const std::optional<QString> &chosenTitle)
{
    qint32 found = 0;
    if (!chosenTitle || !report(m_catalogue.findFirstTitle(encodeWindows1252(*chosenTitle), found))
        || found > m_catalogue.count())
        return;
    scripted.beep();
    m_catalogue.setCurrent(found);
    ShowRecord();
    // Records count from 1, rows from 0: record 3 is row 2.
    selectIndexEntry(found - 1);
}

bool FakeRecordWindow::report(const IoResult &result)
{
    if (result)
        return true;
    scripted.beep();
    scripted.showMessage(&widget, result.message(), programTitle(), MessageIcon::Exclamation,
                         MessageButtons::Ok);
    return false;
}

} // namespace shelfmark::test
