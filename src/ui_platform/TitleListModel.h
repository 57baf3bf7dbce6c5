#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QSize>
#include <QStringList>

#include <functional>
#include <optional>

namespace shelfmark {

// The index list's entries, read from where the titles are (the catalogue's file) only when
// the view asks for a row: the rows on screen. Nothing else of the titles is held, so a
// million of them cost no more than ten.
class TitleListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    // Reads the title slot of row (0-based) as the file holds it, blanks and all; false when
    // it cannot be read, and the row then shows empty.
    using RowReader = std::function<bool(int row, QByteArray &slot)>;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // The size of every row, answered to the view for each (one line of the list's font).
    void setRowSize(const QSize &size);

    // The trimmed, decoded title of row; empty outside the rows.
    QString title(int row) const;
    // The title of row when it was read since the titles last changed; none otherwise.
    std::optional<QString> titleAsRead(int row) const;

    // From now on the rows are read through reader, and there are rows of them: the view hears
    // of rows added or removed at the end. With changedInPlace the titles may be others than
    // before, so the rows read so far are forgotten and those on screen read again.
    void showRows(RowReader reader, qsizetype rows, bool changedInPlace);
    // The title of row as it was just read for another reason (the record shown): the view
    // needs no read of its own for it.
    void noteTitle(int row, QByteArrayView slot);

    void clear();
    // Titles given as a list, for a list not filled from a file.
    void append(const QStringList &titles);

    // What assistive technology reads with the title of row, as its description (IndexList:
    // the record indicator, with the current entry).
    void setNote(int row, const QString &note);

private:
    QString remember(int row, QByteArrayView slot) const;
    void resizeTo(qsizetype rows);

    RowReader m_reader;
    QSize m_rowSize;
    int m_noteRow = -1;
    QString m_note;
    int m_rows = 0;
    // The rows read since the titles last changed: a row is read once however often it is
    // painted. Only the rows the view asks for come here, and only so many are kept.
    mutable QHash<int, QString> m_read;
    QStringList m_given;
};

} // namespace shelfmark
