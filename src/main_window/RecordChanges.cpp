// The commands that change the catalogue: add, edit and Update, delete.
#include "AddDialog.h"
#include "MainWindow.h"

#include "HelpTopics.h"

#include "Colors.h"
#include "EventLabel.h"
#include "FieldBox.h"
#include "IndexList.h"
#include "Platform.h"
#include "ShapeOutline.h"
#include "Windows1252.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace shelfmark {
namespace {

const QColor kLightGray(192, 192, 192);

// The Edit menu works only on a record being edited.
const char *const kEditItems[] = {"mnuEditCopy", "mnuEditCut", "mnuEditPaste", "mnuEditDelete"};

// What editing switches off in the Record menu, so nothing moves away from the edit.
const char *const kRecordItems[] = {
    "mnuRecordSearch", "mnuRecordAdd",      "mnuRecordDelete", "mnuRecordPrint",
    "mnuRecordFirst",  "mnuRecordPrevious", "mnuRecordNext",   "mnuRecordLast",
    "mnuRecordGoto",   "mnuRecordDisplay",  "mnuRecordType",
};

} // namespace

void MainWindow::connectRecordChanges()
{
    // The toolbar's own step (caption hidden, button repainted) is ToolbarFeedback's.
    connect(m_ui.action(QStringLiteral("mnuRecordAdd")), &QAction::triggered, this,
            &MainWindow::AddRecord);
    connect(m_ui.toolbarButton(QStringLiteral("Add"))->button, &EventLabel::clicked, this,
            &MainWindow::AddRecord);
    connect(m_ui.action(QStringLiteral("mnuRecordDelete")), &QAction::triggered, this,
            &MainWindow::DeleteRecord);
    connect(m_ui.toolbarButton(QStringLiteral("Delete"))->button, &EventLabel::clicked, this,
            &MainWindow::DeleteRecord);
    for (FieldBox *fieldBox : m_ui.boxes)
        connect(fieldBox, &FieldBox::characterKeyPressed, this, &MainWindow::EnterEditing);
    connect(m_ui.imgOK, &QPushButton::clicked, this, &MainWindow::UpdateRecord);
    connect(m_ui.imgStatus, &EventLabel::doubleClicked, this, &MainWindow::toggleTypeBox);
}

// The same double-click also resets the logo counter (ToolbarFeedback).
void MainWindow::toggleTypeBox()
{
    FieldBox *type = m_ui.box(Field::Type);
    type->setEnabled(!type->isEnabled());
}

void MainWindow::clearBoxes()
{
    for (Field field : {Field::Title, Field::Author, Field::Year, Field::Publisher,
                        Field::Description, Field::ISBN, Field::Type, Field::Price, Field::Pages})
        m_ui.box(field)->setText(QString());
    m_shownRecord = 0;
}

void MainWindow::AddRecord()
{
    // A fresh dialog each time: empty boxes, nothing chosen.
    AddDialog dialog(m_platform, this);
    m_platform.runModal(dialog);
    m_ui.lstContents->setFocus();

    // The title as typed, trailing blanks included, against every stored (trimmed) title;
    // made whichever button closed the dialog.
    qint32 found = 0;
    if (!findFirstTitle(fieldFromBoxText(dialog.txtTitle->text()), found))
        return;
    if (found <= m_recordCount) {
        m_platform.beep();
        m_platform.showMessage(
            this,
            QStringLiteral("Invalid new entry; the title already existed. The record is "
                           "not added to the database. Please try again."),
            programTitle(), MessageIcon::Exclamation, MessageButtons::Ok);
        return;
    }
    if (!dialog.AddAccepted())
        return;

    EnableRecordCommands();
    const qint32 previousRecord = m_currentRecord;
    ++m_recordCount;
    m_displayBuffer.clear();
    // A failed append leaves the file as it was (the data file undoes it).
    const IoResult appended = m_dataFile.WriteRecord(m_recordCount, m_displayBuffer);
    if (!appended) {
        --m_recordCount;
        if (m_recordCount == 0)
            DisableRecordCommands();
        report(appended);
        return;
    }
    m_currentRecord = m_recordCount;
    const IoResult saved = SaveAddedRecord(dialog);
    if (!saved) {
        // Take the blank record back out, so no empty entry is left in the catalogue.
        const IoResult shortened = m_dataFile.truncateToRecords(m_recordCount - 1);
        if (shortened) {
            --m_recordCount;
            m_currentRecord = previousRecord;
            if (m_recordCount == 0)
                DisableRecordCommands();
            report(saved);
            return;
        }
        // The blank record stays in the file; the window shows it as it is.
        report(IoResult::failure(saved.what(),
                                 saved.reason() + QStringLiteral(".\n\n") + shortened.message()));
    }
    rebuildIndexList();
    ShowRecord();
    m_ui.lstContents->setSelection(m_currentRecord - 1);
}

IoResult MainWindow::SaveAddedRecord(const AddDialog &dialog)
{
    const QString texts[FieldCount] = {
        dialog.txtTitle->text(),       dialog.txtAuthor->text(),      dialog.cboYear->currentText(),
        dialog.txtPublisher->text(),   dialog.txtDescription->text(), dialog.txtISBN->text(),
        dialog.cboType->currentText(), dialog.txtPages->text(),       dialog.txtPrice->text(),
    };
    for (int i = 0; i < FieldCount; ++i)
        m_displayBuffer.SetField(static_cast<Field>(i), fieldFromBoxText(texts[i]));
    return m_dataFile.WriteRecord(m_currentRecord, m_displayBuffer);
}

void MainWindow::EnterEditing()
{
    for (const char *name : kEditItems)
        m_ui.action(QString::fromLatin1(name))->setEnabled(true);
    for (const char *name : kRecordItems)
        m_ui.action(QString::fromLatin1(name))->setEnabled(false);
    m_ui.action(QStringLiteral("mnuOptionStatus"))->setEnabled(false);
    m_ui.action(QStringLiteral("mnuOptionToolbar"))->setEnabled(false);
    setTextColor(m_ui.lblStatus3, kLightGray);
    m_ui.lblStatus2->setText(QStringLiteral("Editing. Click on Update when done."));
    m_ui.lstContents->hide();
    m_ui.lblLabel[8]->hide();
    m_ui.picToolbar->hide();
    m_ui.imgOK->show();
    m_ui.Shape10->hide();
    m_ui.Shape11->hide();
}

void MainWindow::UpdateRecord()
{
    // With nothing on display (the Type box switched on over an empty catalogue) there is no
    // record to overwrite: leave editing mode and store nothing.
    const bool recordShown = m_recordCount > 0 && m_currentRecord >= 1;
    if (recordShown) {
        m_platform.beep();
        m_platform.showMessage(this,
                               QStringLiteral("Record : <") + m_ui.box(Field::Title)->text()
                                   + QStringLiteral("> has been updated."),
                               programTitle(), MessageIcon::Information, MessageButtons::Ok);
    }

    const bool statusShown = m_ui.action(QStringLiteral("mnuOptionStatus"))->isChecked();
    setTextColor(m_ui.lblStatus3,
                 statusShown ? QApplication::palette().color(QPalette::WindowText) : kLightGray);
    for (const char *name : kEditItems)
        m_ui.action(QString::fromLatin1(name))->setEnabled(false);
    for (const char *name : kRecordItems)
        m_ui.action(QString::fromLatin1(name))->setEnabled(true);
    m_ui.action(QStringLiteral("mnuOptionStatus"))->setEnabled(true);
    m_ui.lblStatus2->clear();
    m_ui.lblStatus->clear();
    m_ui.imgOK->repaint();
    QAction *toolbarOption = m_ui.action(QStringLiteral("mnuOptionToolbar"));
    toolbarOption->setEnabled(true);
    if (toolbarOption->isChecked()) {
        m_ui.picToolbar->show();
        m_ui.Shape10->show();
    } else {
        m_ui.Shape11->show();
    }
    m_ui.lstContents->show();
    m_ui.lblLabel[8]->show();
    m_ui.imgOK->hide();

    if (!recordShown) {
        // Nothing to overwrite: the typing is dropped; an empty catalogue keeps its record
        // commands off.
        if (m_recordCount == 0)
            DisableRecordCommands();
        clearBoxes();
    } else if (m_currentRecord == m_recordCount) {
        report(SaveShownRecord());
        m_currentRecord = std::max(m_currentRecord - 1, 1);
        ShowRecord();
        rebuildIndexListStepping(-1);
    } else {
        report(SaveShownRecord());
        ++m_currentRecord;
        ShowRecord();
        rebuildIndexListStepping(1);
    }
    m_ui.lstContents->setFocus();
}

IoResult MainWindow::SaveShownRecord()
{
    // A field the user did not change keeps its bytes exactly: a box shows a lone CR or LF as
    // a line break and cannot hold every byte, so going through the box would alter them.
    for (int i = 0; i < FieldCount; ++i) {
        const Field field = static_cast<Field>(i);
        FieldBox *fieldBox = m_ui.box(field);
        const QString text = fieldBox->text();
        const bool unchanged = !fieldBox->document()->isModified()
                               || text == boxTextFromField(m_displayBuffer.FieldText(field));
        if (!unchanged)
            m_displayBuffer.SetField(field, fieldFromBoxText(text));
        fieldBox->document()->setModified(false);
    }
    return m_dataFile.WriteRecord(m_currentRecord, m_displayBuffer);
}

void MainWindow::DeleteRecord()
{
    m_platform.beep();
    const MessageAnswer answer =
        m_platform.showMessage(this,
                               QStringLiteral("Delete this record: <")
                                   + m_ui.box(Field::Title)->text() + QStringLiteral("> ?"),
                               programTitle(), MessageIcon::Stop, MessageButtons::YesNo);
    if (answer != MessageAnswer::Yes)
        return;

    // The boxes keep the record until the file is rewritten: a failed delete leaves the
    // window showing the catalogue as it still is.
    bool replaced = false;
    const IoResult removed = m_dataFile.removeRecord(m_currentRecord, m_recordCount, replaced);
    if (!replaced) {
        report(removed);
        return;
    }
    clearBoxes();
    --m_recordCount;
    if (m_recordCount == 0) {
        DisableRecordCommands();
        m_ui.lblRecord->clear();
    }
    if (m_currentRecord > m_recordCount)
        m_currentRecord = m_recordCount;
    ShowRecord();
    rebuildIndexList();
    m_ui.lstContents->setSelection(m_currentRecord - 1);
    // Something after the rename went wrong; the record is gone all the same.
    report(removed);
}

} // namespace shelfmark
