#include "RecordCommands.h"

#include "AddDialog.h"

#include "Catalogue.h"
#include "FieldBox.h"
#include "HelpTopics.h"
#include "Platform.h"
#include "RecordWindow.h"
#include "Windows1252.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <memory>

namespace shelfmark {

RecordCommands::RecordCommands(RecordWindow &window) : m_window(window) {}

void RecordCommands::AddRecord()
{
    Platform &platform = m_window.platform();
    Catalogue &catalogue = m_window.catalogue();
    // Said before the dialog opens, so that no typing is thrown away: a catalogue open for
    // reading only, or full.
    if (!m_window.report(catalogue.appendable()))
        return;
    // A fresh dialog each time: empty boxes, nothing chosen.
    auto dialog = std::make_unique<AddDialog>(platform, m_window.dialogParent());
    platform.runModal(*dialog);
    m_window.focusIndexList();
    // The same dialog again, with what was typed into the last one.
    const auto again = [&] {
        const QStringList typed = typedTexts(*dialog);
        dialog = std::make_unique<AddDialog>(platform, m_window.dialogParent());
        fillIn(*dialog, typed);
        platform.runModal(*dialog);
        m_window.focusIndexList();
    };
    for (;;) {
        // The duplicate check and the append both go by the file as it was read. When another
        // program changed it, the add starts again on the file as it now is, with the typing.
        while (dialog->AddAccepted()
               && !m_window.confirmUnchanged(
                   QStringLiteral(
                       "The record is not added. The catalogue is read again and shown from its "
                       "first record; the Add dialog opens again with what you typed."),
                   RecordWindow::Unchanged::File))
            again();

        // The title as typed, trailing blanks included, against every stored (trimmed) title;
        // made whichever button closed the dialog.
        qint32 found = 0;
        if (!m_window.report(
                m_window.findTitledRecord(fieldFromBoxText(dialog->txtTitle->text()), found)))
            return;
        if (found <= catalogue.count()) {
            platform.beep();
            platform.showMessage(m_window.dialogParent(),
                                 QStringLiteral("Invalid new entry; the title already existed. The "
                                                "record is not added to the database. Please try "
                                                "again."),
                                 programTitle(), MessageIcon::Exclamation, MessageButtons::Ok);
            return;
        }
        if (!dialog->AddAccepted())
            return;

        // The record goes into the file whole, in one step: a failure or a kill leaves the
        // catalogue as it was, and the window still shows the record it showed.
        const IoResult appended = catalogue.append(addedRecord(*dialog));
        if (appended)
            break;
        m_window.report(appended);
        // What was typed is not lost to a failed write (a full disk, say): the dialog opens
        // again with it, to try once more or cancel, unless the catalogue takes no more changes.
        if (!catalogue.appendable())
            return;
        again();
    }
    m_window.EnableRecordCommands();
    m_window.rebuildIndexList();
    m_window.ShowRecord();
    m_window.selectIndexEntry(catalogue.current() - 1);
    m_window.report(catalogue.takeNote());
}

QStringList RecordCommands::typedTexts(const AddDialog &dialog)
{
    return {
        dialog.txtTitle->text(),       dialog.txtAuthor->text(),      dialog.cboYear->currentText(),
        dialog.txtPublisher->text(),   dialog.txtDescription->text(), dialog.txtISBN->text(),
        dialog.cboType->currentText(), dialog.txtPages->text(),       dialog.txtPrice->text(),
    };
}

void RecordCommands::fillIn(AddDialog &dialog, const QStringList &texts)
{
    const auto text = [&texts](Field field) { return texts.at(static_cast<int>(field)); };
    dialog.txtTitle->setText(text(Field::Title));
    dialog.txtAuthor->setText(text(Field::Author));
    dialog.cboYear->setCurrentText(text(Field::Year));
    dialog.txtPublisher->setText(text(Field::Publisher));
    dialog.txtDescription->setText(text(Field::Description));
    dialog.txtISBN->setText(text(Field::ISBN));
    dialog.cboType->setCurrentIndex(dialog.cboType->findText(text(Field::Type), Qt::MatchExactly));
    dialog.txtPages->setText(text(Field::Pages));
    dialog.txtPrice->setText(text(Field::Price));
}

BookRecord RecordCommands::addedRecord(const AddDialog &dialog)
{
    const QStringList texts = typedTexts(dialog);
    BookRecord record;
    for (int i = 0; i < FieldCount; ++i)
        record.SetField(static_cast<Field>(i), fieldFromBoxText(texts.at(i)));
    return record;
}

void RecordCommands::EnterEditing()
{
    if (!m_window.isEditing())
        m_window.enterEditing();
}

void RecordCommands::UpdateRecord()
{
    Catalogue &catalogue = m_window.catalogue();
    const qint32 shown = m_window.shownRecordNumber();
    if (shown == 0) {
        // Nothing on display (the Type box switched on over an empty catalogue, no record
        // could be read, or the record was lost to another program): there is no record to
        // overwrite, and the typing is dropped.
        m_window.leaveEditing();
        clearBoxes();
        if (catalogue.count() == 0) {
            m_window.DisableRecordCommands();
        } else {
            catalogue.setCurrent(1);
            m_window.ShowRecord();
            m_window.selectIndexEntry(0);
        }
        m_window.focusIndexList();
        return;
    }

    // The record too: the fields left alone are written back as they were read.
    if (const IoResult checked = catalogue.checkUnchanged(shown, m_window.shownRecord());
        !checked) {
        followEditedRecord(shown, checked);
        return;
    }
    // The write comes before the confirmation, so that the confirmation is never shown for a
    // record that was not stored. After a failure the window stays in editing mode with the
    // typing in the boxes, for the user to try again (a full disk may have room later).
    const IoResult written = catalogue.overwrite(shown, editedRecord());
    if (!written && catalogue.isWritable() && !catalogue.checkUnchanged()) {
        // The file was replaced while the record was written: the typing went into the file set
        // aside. It stays in the boxes, to be stored in the new file.
        followEditedRecord(shown, written);
        return;
    }
    if (!written) {
        if (catalogue.isWritable()) {
            m_window.report(written);
            return;
        }
        // No retry can store it: editing ends, so that the other commands come back, and the
        // typing stays in the boxes until another record is shown.
        m_window.report(IoResult::failure(
            written.what(),
            written.reason()
                + QStringLiteral(".\n\nNo change can be stored in this catalogue now. Editing "
                                 "ends; your typing stays in the boxes for you to copy.")));
        m_window.leaveEditing();
        m_window.showWhetherChangeable();
        m_window.focusIndexList();
        return;
    }
    Platform &platform = m_window.platform();
    platform.beep();
    platform.showMessage(m_window.dialogParent(),
                         QStringLiteral("Record : <") + m_window.fieldBox(Field::Title)->text()
                             + QStringLiteral("> has been updated."),
                         programTitle(), MessageIcon::Information, MessageButtons::Ok);
    m_window.report(catalogue.takeNote());

    m_window.leaveEditing();
    if (shown == catalogue.count()) {
        catalogue.setCurrent(std::max(shown - 1, 1));
        m_window.ShowRecord();
        m_window.rebuildIndexListStepping(-1);
    } else {
        catalogue.setCurrent(shown + 1);
        m_window.ShowRecord();
        m_window.rebuildIndexListStepping(1);
    }
    m_window.focusIndexList();
}

BookRecord RecordCommands::editedRecord() const
{
    // A field the user did not change keeps its bytes exactly: a box shows a lone CR or LF as
    // a line break and cannot hold every byte, so going through the box would alter them.
    BookRecord record = m_window.shownRecord();
    for (int i = 0; i < FieldCount; ++i) {
        const Field field = static_cast<Field>(i);
        const FieldBox *box = m_window.fieldBox(field);
        // The box gives back exactly the text it was given, so equal text means untouched.
        const QString text = box->text();
        if (text != boxTextFromField(record.FieldText(field)))
            record.SetField(field, fieldFromBoxText(text));
    }
    return record;
}

void RecordCommands::DeleteRecord()
{
    // With nothing on display there is no record to name or to delete.
    if (m_window.shownRecordNumber() == 0)
        return;
    Catalogue &catalogue = m_window.catalogue();
    if (!m_window.report(catalogue.changeable(QStringLiteral("Cannot delete record %1 from %2")
                                                  .arg(m_window.shownRecordNumber())
                                                  .arg(catalogue.name()))))
        return;
    Platform &platform = m_window.platform();
    platform.beep();
    const MessageAnswer answer =
        platform.showMessage(m_window.dialogParent(),
                             QStringLiteral("Delete this record: <")
                                 + m_window.fieldBox(Field::Title)->text() + QStringLiteral("> ?"),
                             programTitle(), MessageIcon::Stop, MessageButtons::YesNo,
                             QStringLiteral("Delete this record?"));
    if (answer != MessageAnswer::Yes)
        return;

    // The record, too: the one the user was asked about is the one deleted.
    if (!m_window.confirmUnchanged(
            QStringLiteral("The record is not deleted. The catalogue is read again and shown "
                           "from its first record."),
            RecordWindow::Unchanged::ShownRecordToo))
        return;
    // The boxes keep the record until the file is rewritten: a failed delete leaves the
    // window showing the catalogue as it still is.
    const RemoveResult removed = catalogue.remove();
    if (removed.state == Removal::Untouched) {
        if (!removed.changedOutside) {
            m_window.report(removed.io);
            return;
        }
        // Another program changed the file during the copy: it is read again, so that what it
        // did shows, and the user may delete again on the file as it now is.
        m_window.report(IoResult::failure(
            removed.io.what(),
            removed.io.reason()
                + QStringLiteral(".\n\nThe catalogue is read again and shown from its first "
                                 "record.")));
        m_window.ReopenDataFile();
        return;
    }
    clearBoxes();
    // A catalogue that could not be opened again for changes is now shown for reading.
    m_window.showWhetherChangeable();
    if (catalogue.count() == 0) {
        m_window.DisableRecordCommands();
        m_window.clearRecordIndicator();
    }
    m_window.ShowRecord();
    m_window.rebuildIndexList();
    m_window.selectIndexEntry(catalogue.current() - 1);
    // Something after the rename went wrong; the record is gone all the same.
    m_window.report(removed.io);
}

void RecordCommands::followEditedRecord(qint32 shown, const IoResult &changed)
{
    Catalogue &catalogue = m_window.catalogue();
    // The typing stays in the boxes and editing goes on. The catalogue is read again, and the
    // edit follows the record it began on, found by its bytes as they were read; where the
    // other program changed or removed that record, no slot of the new file is the right one.
    const IoResult reopened = catalogue.reopen();
    m_window.rebuildIndexList();
    qint32 found = 0;
    const BookRecord &edited = m_window.shownRecord();
    const IoResult scanned = catalogue.scan(1, [&](qint32 number, const BookRecord &record) {
        if (record.bytes() != edited.bytes())
            return false;
        found = number;
        return true;
    });
    QString consequence;
    if (reopened && scanned && found > 0) {
        catalogue.setCurrent(found);
        m_window.followShownRecord(found);
        // The list's highlight goes with it, so that the Update's step starts from there.
        m_window.showIndexEntry(found - 1);
        consequence = QStringLiteral("Record %1 is not updated. The catalogue is read again: the "
                                     "record you are editing is now record %2. Press Update to "
                                     "store your changes in it.")
                          .arg(shown)
                          .arg(found);
    } else {
        catalogue.setCurrent(std::min(catalogue.count(), 1));
        m_window.forgetShownRecord();
        consequence =
            QStringLiteral(
                "Record %1 is not updated, and cannot be: the catalogue is read again, and the "
                "record you are editing is no longer in it as it was. Copy what you want to keep "
                "from the boxes; Update then leaves editing without storing anything.")
                .arg(shown);
    }
    m_window.report(IoResult::failure(changed.what(),
                                      changed.reason() + QStringLiteral(".\n\n") + consequence));
    m_window.report(reopened);
    m_window.report(scanned);
}

void RecordCommands::clearBoxes()
{
    for (int i = 0; i < FieldCount; ++i)
        m_window.fieldBox(static_cast<Field>(i))->setText(QString());
    m_window.forgetShownRecord();
}

} // namespace shelfmark
