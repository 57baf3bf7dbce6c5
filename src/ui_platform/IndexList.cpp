#include "IndexList.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionViewItem>

namespace shelfmark {

IndexList::IndexList(QWidget *parent) : QListView(parent)
{
    setModel(&m_model);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Every row has one line of the same font: the view lays out a million titles without
    // asking for any of them. It still visits every row to place it, so a large list is laid
    // out a part at a time, the first part before the first paint and the rest as the event
    // loop runs, a few milliseconds after it.
    setUniformItemSizes(true);
    setLayoutMode(QListView::Batched);
    setBatchSize(65536);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTextElideMode(Qt::ElideNone);
    setWordWrap(false);
    // The right button belongs to the window's own pop-up menu.
    setContextMenuPolicy(Qt::NoContextMenu);
    measureRows();
}

void IndexList::measureRows()
{
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.features |= QStyleOptionViewItem::HasDisplay;
    option.text = QStringLiteral("Xg");
    const QSize line = style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this);
    m_model.setRowSize(QSize(1, line.height()));
}

void IndexList::changeEvent(QEvent *event)
{
    QListView::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        measureRows();
}

void IndexList::clear()
{
    m_programmatic = true;
    m_model.clear();
    m_programmatic = false;
}

void IndexList::appendTitles(const QStringList &titles)
{
    m_programmatic = true;
    m_model.append(titles);
    m_programmatic = false;
}

void IndexList::showRows(TitleListModel::RowReader reader, qsizetype rows, bool changedInPlace)
{
    m_programmatic = true;
    m_model.showRows(std::move(reader), rows, changedInPlace);
    m_programmatic = false;
}

QStringList IndexList::entries() const
{
    QStringList titles;
    for (int row = 0; row < count(); ++row)
        titles.append(entry(row));
    return titles;
}

int IndexList::selection() const
{
    // The current entry is the selection: a click makes an entry current before it paints
    // it selected, and the pick runs in between.
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : -1;
}

void IndexList::moveTo(int row)
{
    m_programmatic = true;
    if (row >= 0 && row < m_model.rowCount()) {
        const QModelIndex index = m_model.index(row);
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        scrollTo(index);
    } else {
        selectionModel()->clear();
    }
    m_programmatic = false;
}

void IndexList::pickRow(int row)
{
    moveTo(row);
    if (selection() >= 0)
        emit picked(selection());
}

void IndexList::showSelection(int row) { moveTo(row); }

void IndexList::updateGeometries()
{
    QListView::updateGeometries();
    // A part of the layout has come: the entry made current before it reached that far is
    // brought into view now.
    if (m_scrollWhenLaidOut && currentIndex().isValid() && visualRect(currentIndex()).isValid()) {
        m_scrollWhenLaidOut = false;
        scrollTo(currentIndex());
    }
}

void IndexList::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // QListView's own would tell a screen reader of the new entry before the pick has shown its
    // record: the reader would read the entry with the indicator of the record before. The
    // pick runs first, and then the reader hears of the entry.
    QAbstractItemView::currentChanged(current, previous);
    // Beyond the rows laid out so far, the view cannot scroll to it yet.
    m_scrollWhenLaidOut = current.isValid() && !visualRect(current).isValid();
    m_changingCurrent = true;
    m_model.setNote(current.row(), m_note);
    if (!m_programmatic && current.isValid())
        emit picked(current.row());
    m_changingCurrent = false;
    if (hasFocus())
        reportCurrentFocus();
}

void IndexList::setCurrentNote(const QString &note)
{
    const bool changed = note != m_note;
    m_note = note;
    const int row = selection();
    m_model.setNote(row, note);
    // Told while the entry is about to get the focus, it is read with it; told on the entry that
    // has the focus already, it is said as a change of that entry.
    if (changed && !m_changingCurrent && row >= 0 && hasFocus() && QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::DescriptionChanged);
        event.setChild(row);
        QAccessible::updateAccessibility(&event);
    }
}

void IndexList::reportCurrentFocus()
{
    const int row = selection();
    if (row < 0 || !QAccessible::isActive())
        return;
    QAccessibleEvent event(this, QAccessible::Focus);
    event.setChild(row);
    QAccessible::updateAccessibility(&event);
}

void IndexList::focusInEvent(QFocusEvent *event)
{
    QListView::focusInEvent(event);
    // Qt tells a reader of the list itself once this returns ("list with 3 items"); the entry
    // the keys will move from is told after it, as a list of a desktop's own does.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (hasFocus())
                reportCurrentFocus();
        },
        Qt::QueuedConnection);
}

void IndexList::keyPressEvent(QKeyEvent *event)
{
    // The clipboard keys are the window's: Qt's list would copy the title.
    if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Cut)
        || event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Delete)) {
        event->ignore();
        return;
    }
    QListView::keyPressEvent(event);
}

void IndexList::mousePressEvent(QMouseEvent *event)
{
    // Only the left button picks; Qt's view would move the selection for any button.
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    const QModelIndex before = currentIndex();
    QListView::mousePressEvent(event);
    // A click on the entry that is already current still counts as a pick.
    const QModelIndex hit = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && hit.isValid() && hit == before
        && hit == currentIndex())
        emit picked(hit.row());
}

void IndexList::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->accept();
        if (event->button() == Qt::RightButton)
            emit rightReleased(event->globalPosition().toPoint());
        return;
    }
    QListView::mouseReleaseEvent(event);
}

void IndexList::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    QListView::mouseDoubleClickEvent(event);
}

} // namespace shelfmark
