#pragma once

#include "BookRecord.h"

#include <QString>
#include <QtGlobal>

#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace shelfmark {

class Catalogue;
class FieldBox;
class IoResult;
class Platform;

// What the commands of the program need of the main window: the catalogue with its current
// record, the display of that record, the index list and the field boxes. The main window
// implements it; command tests may use a small fake.
class RecordWindow
{
public:
    virtual ~RecordWindow() = default;

    virtual Platform &platform() = 0;
    // The parent of the command's dialogs and message boxes.
    virtual QWidget *dialogParent() = 0;
    virtual Catalogue &catalogue() = 0;

    // Shows the current record of the catalogue in the nine boxes and the record indicator.
    // A record that cannot be read is reported, and the display stays as it was.
    virtual void ShowRecord() = 0;
    virtual void EnableRecordCommands() = 0;
    virtual void DisableRecordCommands() = 0;

    // The index list: cleared and filled again from the file.
    virtual void rebuildIndexList() = 0;
    // The selected entry, 0-based, -1 for none.
    virtual int indexSelection() const = 0;
    // Selects an entry and runs the pick, as a click on it does: the first record with that
    // title is shown.
    virtual void selectIndexEntry(int row) = 0;
    // Moves the highlight only; the display stays as it is.
    virtual void showIndexEntry(int row) = 0;
    virtual void focusIndexList() = 0;
    // The sorted index's order of all records (0-based places in file order), as kept by
    // keepTitleOrder(), when nothing can have changed the file since it was made (the look a
    // step makes); none otherwise, and then the caller reads the file. A file replaced, or made
    // longer or shorter, is left for the pick that follows to tell.
    using TitleOrder = std::shared_ptr<const std::vector<quint32>>;
    virtual TitleOrder keptTitleOrder() = 0;
    // Keeps order, made from the file just read, for the next keptTitleOrder().
    virtual void keepTitleOrder(TitleOrder order) = 0;

    // The first record whose trimmed title equals title (count + 1 when none does): by the
    // titles' hashes once the window has read them, else by a walk through the file.
    virtual IoResult findTitledRecord(QByteArrayView title, qint32 &found) = 0;

    // Shows the first record whose title equals the title chosen in a title list, with a beep,
    // and selects its index entry; nothing happens without a choice or a matching record.
    virtual void PickFromSortedList(const std::optional<QString> &chosenTitle) = 0;

    virtual FieldBox *fieldBox(Field field) = 0;
    // Hides the hover caption of a toolbar button ("Goto": lblGoto), for a command that hides
    // it from its menu item as well.
    virtual void hideButtonCaption(const QString &button) = 0;

    // Reports a failed file operation in a message box, after a beep; returns whether the
    // operation succeeded, so that callers can stop.
    virtual bool report(const IoResult &result) = 0;

    // What the commands that change the catalogue need besides.

    // The record whose fields the boxes hold, as the file held it when it was shown, and its
    // number (0 for none). Update writes the boxes to that record, so the two never differ.
    virtual qint32 shownRecordNumber() const = 0;
    virtual const BookRecord &shownRecord() const = 0;
    // The boxes were emptied: no record is on display.
    virtual void forgetShownRecord() = 0;
    // The file was read again and the record on display is now record number.
    virtual void followShownRecord(qint32 number) = 0;
    virtual void clearRecordIndicator() = 0;
    // Rebuilds the list and moves its selection one entry on (step 1) or back (step -1) from
    // where it was, as Next and Previous do.
    virtual void rebuildIndexListStepping(int step) = 0;
    // The field box with the keyboard focus, or none.
    virtual FieldBox *focusedFieldBox() = 0;

    // Editing the record in place: the first typed key switches off what would move away
    // from the record, and Update switches it back.
    virtual bool isEditing() const = 0;
    virtual void enterEditing() = 0;
    virtual void leaveEditing() = 0;

    // Opens the catalogue again (after a backup or restore) and shows its first record, or the
    // empty catalogue.
    virtual void ReopenDataFile() = 0;
    // Before a write or a pick: when another program changed the file since it was read (with
    // ShownRecordToo, also when it changed the record on display in place), says so and what
    // was not done (consequence), reads the catalogue again and shows it from its first
    // record, as after a restore, and returns false.
    enum class Unchanged { File, ShownRecordToo };
    virtual bool confirmUnchanged(const QString &consequence, Unchanged what) = 0;
    // In a catalogue that cannot be changed the boxes take no typing; selecting and copying
    // still work.
    virtual void showWhetherChangeable() = 0;

protected:
    // For confirmUnchanged(): the check, and when it fails, what it says with consequence.
    IoResult checkUnchanged(const QString &consequence, Unchanged what);
    // checked, when it failed, with what follows from it.
    static IoResult withConsequence(const IoResult &checked, const QString &consequence);
};

} // namespace shelfmark
