/*
 * Serves a list view with titles fetched one row at a time through a reader and kept, decoded, in
 * a cache by row number. data() asks title(), which looks in the cache, then calls the reader and
 * stores the result through remember(). showRows() and append() exchange the reader and then let
 * resizeTo() tell the view of rows gained or lost at the end.
 */
#include "TitleListModel.h"

#include "BookRecord.h"
#include "Windows1252.h"

#include <algorithm>
#include <iterator>
#include <limits>

namespace shelfmark {
namespace {

// More than a screen of rows many times over; a list scrolled end to end starts again.
constexpr qsizetype kMostRowsKept = 4096;

} // namespace

int TitleListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

QVariant TitleListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    // Every row is one line of the same font: the view lays out and scrolls to any row without
    // reading its title.
    if (role == Qt::SizeHintRole && m_rowSize.isValid())
        return m_rowSize;
    if (role == Qt::AccessibleDescriptionRole)
        return index.row() == m_noteRow ? m_note : QString();
    if (role != Qt::DisplayRole)
        return {};
    return title(index.row());
}

void TitleListModel::setNote(int row, const QString &note)
{
    m_noteRow = row;
    m_note = note;
}

void TitleListModel::setRowSize(const QSize &size)
{
    if (size == m_rowSize)
        return;
    m_rowSize = size;
    if (m_rows > 0)
        emit dataChanged(index(0), index(m_rows - 1), {Qt::SizeHintRole});
}

QString TitleListModel::title(int row) const
{
    if (row < 0 || row >= m_rows || !m_reader)
        return QString();
    if (const auto known = m_read.constFind(row); known != m_read.constEnd())
        return *known;
    QByteArray slot;
    // A failed read is not stored, so the row is tried again the next time it is asked for.
    if (!m_reader(row, slot))
        return QString();
    return remember(row, slot);
}

std::optional<QString> TitleListModel::titleAsRead(int row) const
{
    if (const auto known = m_read.constFind(row); known != m_read.constEnd())
        return *known;
    return std::nullopt;
}

QString TitleListModel::remember(int row, QByteArrayView slot) const
{
    // The whole cache goes at once: with 4096 titles held, the next one stored is the only one
    // left, and the others are read again on demand.
    if (m_read.size() >= kMostRowsKept)
        m_read.clear();
    const QString title = decodeWindows1252(trimTrailingSpaces(slot));
    m_read.insert(row, title);
    return title;
}

void TitleListModel::noteTitle(int row, QByteArrayView slot)
{
    if (row < 0 || row >= m_rows)
        return;
    // Compared before remember() overwrites the old title. A row not read before sends no notice.
    const auto known = m_read.constFind(row);
    const bool differs =
        known != m_read.constEnd() && *known != decodeWindows1252(trimTrailingSpaces(slot));
    remember(row, slot);
    if (differs)
        emit dataChanged(index(row), index(row), {Qt::DisplayRole});
}

void TitleListModel::resizeTo(qsizetype rows)
{
    // A list view cannot hold more rows than an int counts.
    const int wanted =
        static_cast<int>(std::clamp<qsizetype>(rows, 0, std::numeric_limits<int>::max()));
    // Growing from 3 rows to 5 announces rows 3 to 4; shrinking from 5 to 3 announces the same two
    // as removed.
    if (wanted > m_rows) {
        beginInsertRows(QModelIndex(), m_rows, wanted - 1);
        m_rows = wanted;
        endInsertRows();
    } else if (wanted < m_rows) {
        beginRemoveRows(QModelIndex(), wanted, m_rows - 1);
        m_rows = wanted;
        // Titles past the new end are dropped, or a list that grows again would show them for its
        // new rows.
        for (auto row = m_read.begin(); row != m_read.end();)
            row = row.key() >= wanted ? m_read.erase(row) : std::next(row);
        endRemoveRows();
    }
}

void TitleListModel::showRows(RowReader reader, qsizetype rows, bool changedInPlace)
{
    // The reader is in place before resizeTo(), since the view may ask for titles as soon as it
    // hears of new rows.
    m_reader = std::move(reader);
    m_given.clear();
    if (changedInPlace)
        m_read.clear();
    resizeTo(rows);
    // One notice for all rows: the view repaints those on screen, which reads them again.
    if (changedInPlace && m_rows > 0)
        emit dataChanged(index(0), index(m_rows - 1), {Qt::DisplayRole});
}

void TitleListModel::clear()
{
    beginResetModel();
    m_reader = {};
    m_read.clear();
    m_given.clear();
    m_rows = 0;
    endResetModel();
}

void TitleListModel::append(const QStringList &titles)
{
    m_given.append(titles);
    m_read.clear();
    // Given titles are encoded as a file's slot would be, so title() treats both alike. The reader
    // looks into m_given at each call and so finds titles appended later too.
    m_reader = [this](int row, QByteArray &slot) {
        slot = encodeWindows1252(m_given.at(row));
        return true;
    };
    resizeTo(m_given.size());
}

} // namespace shelfmark
