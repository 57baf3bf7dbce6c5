#pragma once

#include <QStringList>
#include <QtGlobal>

namespace shelfmark {

class AddDialog;
class BookRecord;
class RecordWindow;

// The commands that change the catalogue: add, edit and Update, delete. Each builds the bytes
// it writes from the record it concerns, so a failed step never leaves stale fields for the
// next one to pick up.
class RecordCommands
{
public:
    explicit RecordCommands(RecordWindow &window);

    void AddRecord();
    void DeleteRecord();
    // The first key typed into a field box.
    void EnterEditing();
    void UpdateRecord();

private:
    // The nine inputs as typed, in field order, and the same put back into a new dialog.
    static QStringList typedTexts(const AddDialog &dialog);
    static void fillIn(AddDialog &dialog, const QStringList &texts);
    static BookRecord addedRecord(const AddDialog &dialog);
    // The record on display with the fields the user changed taken from the boxes.
    BookRecord editedRecord() const;
    void clearBoxes();
    // Before an Update of record shown: false, after saying so, when another program changed
    // the file.
    bool catalogueStillAsRead(qint32 shown);

    RecordWindow &m_window;
};

} // namespace shelfmark
