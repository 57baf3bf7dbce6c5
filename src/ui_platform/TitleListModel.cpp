#include "TitleListModel.h"

#include "Windows1252.h"

#include <limits>

namespace shelfmark {

int TitleListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

QVariant TitleListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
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

QString TitleListModel::title(int row) const
{
    if (row < 0 || row >= m_rows || row >= m_slots.count())
        return QString();
    return decodeWindows1252(trimTrailingSpaces(m_slots.slot(row)));
}

void TitleListModel::titleSlotsChanged(const QList<qsizetype> &changed)
{
    // A list view cannot hold more rows than an int counts.
    const int rows =
        static_cast<int>(std::min<qsizetype>(m_slots.count(), std::numeric_limits<int>::max()));
    if (rows > m_rows) {
        beginInsertRows(QModelIndex(), m_rows, rows - 1);
        m_rows = rows;
        endInsertRows();
    } else if (rows < m_rows) {
        beginRemoveRows(QModelIndex(), rows, m_rows - 1);
        m_rows = rows;
        endRemoveRows();
    }
    // One notice per run of neighbouring rows.
    for (qsizetype i = 0; i < changed.size();) {
        qsizetype end = i + 1;
        while (end < changed.size() && changed.at(end) == changed.at(end - 1) + 1)
            ++end;
        const int first = static_cast<int>(changed.at(i));
        const int last = static_cast<int>(changed.at(end - 1));
        if (last < m_rows)
            emit dataChanged(index(first), index(last), {Qt::DisplayRole});
        i = end;
    }
}

void TitleListModel::clear()
{
    beginResetModel();
    m_slots.clear();
    m_rows = 0;
    endResetModel();
}

void TitleListModel::append(const QStringList &titles)
{
    for (const QString &title : titles)
        m_slots.append(encodeWindows1252(title));
    titleSlotsChanged({});
}

} // namespace shelfmark
