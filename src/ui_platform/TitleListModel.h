#pragma once

#include "TitleSlots.h"

#include <QAbstractListModel>

namespace shelfmark {

// The index list's entries straight over the packed titles read from the file: a row is
// decoded only when the view asks for it (the rows on screen), so a million titles cost their
// seventy bytes each and nothing more.
class TitleListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // The trimmed, decoded title of row; empty outside the rows.
    QString title(int row) const;

    // The titles, for the reader to bring up to date in place (DataFile::readTitleSlots);
    // then titleSlotsChanged() with the places it reported, so the view hears of what changed and
    // only of that: rows added or removed at the end, and the changed rows.
    TitleSlots &titleSlots() { return m_slots; }
    const TitleSlots &titleSlots() const { return m_slots; }
    void titleSlotsChanged(const QList<qsizetype> &changed);

    void clear();
    void append(const QStringList &titles);

    // What assistive technology reads with the title of row, as its description (IndexList:
    // the record indicator, with the current entry).
    void setNote(int row, const QString &note);

private:
    int m_noteRow = -1;
    QString m_note;
    TitleSlots m_slots;
    // What the view was last told; the titles may already hold more or fewer.
    int m_rows = 0;
};

} // namespace shelfmark
