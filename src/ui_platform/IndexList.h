#pragma once

#include "TitleListModel.h"

#include <QListView>

namespace shelfmark {

// The unsorted list of titles. Its selection can be set so that it runs the window's pick
// routine (as a click does) or only moves the highlight.
class IndexList : public QListView
{
    Q_OBJECT

public:
    explicit IndexList(QWidget *parent = nullptr);

    void clear();
    void appendTitles(const QStringList &titles);
    // The titles of a catalogue, read through reader as the list shows them
    // (TitleListModel::showRows); rows come and go only at the end, and with changedInPlace
    // the entries on screen are read again, so a list of the same titles costs nothing.
    void showRows(TitleListModel::RowReader reader, qsizetype rows, bool changedInPlace);
    // A title just read for another reason, so that the list need not read it again.
    void noteTitle(int row, QByteArrayView slot) { m_model.noteTitle(row, slot); }
    int count() const { return m_model.rowCount(); }
    QString entry(int row) const { return m_model.title(row); }
    // The entry when the list has read it since the titles last changed; none otherwise.
    std::optional<QString> entryAsRead(int row) const { return m_model.titleAsRead(row); }
    // Every entry, decoded: for tests and small lists.
    QStringList entries() const;

    // The selected entry as a 0-based index, -1 for none.
    int selection() const;
    QString selectedText() const { return entry(selection()); }
    // Selects row (or nothing for -1) and then reports it through picked(), as a click would.
    void pickRow(int row);
    // Moves the highlight without running the pick routine.
    void showSelection(int row);

    // What a screen reader hears with the current entry (the record indicator): read with the
    // entry as it gets the focus, and said at once when it changes on the entry that has it.
    void setCurrentNote(const QString &note);

signals:
    void picked(int row);
    // A right release over the list, for the window's pop-up menu; it picks nothing.
    void rightReleased(const QPoint &globalPos);

protected:
    void changeEvent(QEvent *event) override;
    void updateGeometries() override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void focusInEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void moveTo(int row);
    // Tells the model the height of one line of the list's font, as the delegate would give it.
    void measureRows();
    // Tells assistive technology that the current entry has the focus.
    void reportCurrentFocus();

    TitleListModel m_model;
    bool m_programmatic = false;
    bool m_scrollWhenLaidOut = false;
    bool m_changingCurrent = false;
    QString m_note;
};

} // namespace shelfmark
