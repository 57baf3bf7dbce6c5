#pragma once

#include "IoResult.h"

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
    // After another program changed the file under an Update of record shown (changed says
    // how): says so, reads the catalogue again and follows the edited record into it, with the
    // typing kept in the boxes.
    void followEditedRecord(qint32 shown, const IoResult &changed);

    RecordWindow &m_window;
};

} // namespace shelfmark
