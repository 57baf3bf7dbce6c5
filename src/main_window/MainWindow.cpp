#include "MainWindow.h"

#include "BackupCommands.h"
#include "CommandTable.h"
#include "DisplayOptions.h"
#include "EditCommands.h"
#include "EditingMode.h"
#include "RecordCommands.h"
#include "TitleLookup.h"
#include "ToolbarFeedback.h"

#include "AboutBox.h"
#include "EventLabel.h"
#include "ExportCommands.h"
#include "FieldBox.h"
#include "FindingCommands.h"
#include "HelpTopics.h"
#include "ImportCommands.h"
#include "IndexList.h"
#include "Platform.h"
#include "PrintRecord.h"
#include "Twips.h"
#include "Windows1252.h"

#include <QAction>
#include <QCloseEvent>
#include <QIcon>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

#include <limits>

namespace shelfmark {
namespace {

// A non-negative number is written with a blank in the place of its sign.
QString signedNumber(qint32 value)
{
    return value < 0 ? QString::number(value) : QStringLiteral(" ") + QString::number(value);
}

} // namespace

QString recordIndicator(qint32 record, qint32 count)
{
    return QStringLiteral("Record ") + signedNumber(record) + QStringLiteral(" of ")
           + signedNumber(count);
}

QString clockText(const QTime &time)
{
    QString format = QLocale::system().timeFormat(QLocale::LongFormat);
    format.remove(QRegularExpression(QStringLiteral("\\s*\\bt+\\b\\s*")));
    if (!format.contains(u's'))
        format = QStringLiteral("HH:mm:ss");
    return QLocale::system().toString(time, format.trimmed());
}

MainWindow::MainWindow(Platform &platform, const QString &dataPath, QWidget *parent)
    : QMainWindow(parent), m_platform(platform), m_catalogue(dataPath)
{
    setObjectName(QStringLiteral("frmBook"));
    setWindowTitle(QStringLiteral("ShelfMark for Windows 1.1"));
    setWindowIcon(QIcon(QStringLiteral(":/images/icon.svg")));
    m_ui.build(this);
    // The restored size; the program itself opens maximized.
    move(twips(480), twips(930));
    resize(twips(9330), twips(6570));
    m_ui.canvas->installEventFilter(this);
    keepRoomForTheIndicator();
    // Before the commands, so a button shows its released picture before its command runs.
    m_toolbarFeedback = std::make_unique<ToolbarFeedback>(m_ui);
    m_options = std::make_unique<DisplayOptions>(m_ui);
    m_editing = std::make_unique<EditingMode>(m_ui, *m_options);
    m_recordCommands = std::make_unique<RecordCommands>(*this);
    m_backupCommands = std::make_unique<BackupCommands>(*this);
    m_editCommands = std::make_unique<EditCommands>(*this);
    m_titleLookup = std::make_unique<TitleLookup>(m_catalogue);
    // The whole file is read for the title hashes only once the list has been drawn.
    m_ui.lstContents->viewport()->installEventFilter(this);
    connectCommands();
}

MainWindow::~MainWindow() = default;

void MainWindow::connectCommands()
{
    for (const Command &command : commandTable()) {
        if (!command.run)
            continue;
        connect(m_ui.action(QString::fromLatin1(command.name)), &QAction::triggered, this,
                [this, run = command.run] { (this->*run)(); });
    }
    // A picture button runs its twin menu item, after its own feedback (ToolbarFeedback).
    for (const ToolbarButton &button : m_ui.toolbar) {
        connect(button.button, &EventLabel::clicked, this, [this, &button] {
            if (button.command->toolbarFocusesList)
                focusIndexList();
            button.twin->trigger();
        });
    }
    for (const char *item : EditCommands::items()) {
        connect(m_ui.action(QString::fromLatin1(item)), &QAction::triggered, this,
                [this, item] { m_editCommands->run(item); });
    }
    connect(m_ui.lstContents, &IndexList::picked, this, [this] { PickFromIndexList(); });
    connect(m_ui.lstContents, &IndexList::rightReleased, this,
            [this](const QPoint &at) { m_ui.mnuRecord->popup(at); });
    connect(m_ui.toolbarButton(QStringLiteral("First"))->button, &EventLabel::mouseReleased, this,
            [this](Qt::MouseButton button, const QPoint &at) {
                if (button == Qt::RightButton)
                    m_ui.mnuOption->popup(at);
            });
    connect(m_ui.Timer1, &QTimer::timeout, this, &MainWindow::tick);
    for (FieldBox *fieldBox : m_ui.boxes)
        connect(fieldBox, &FieldBox::characterKeyPressed, this, &MainWindow::EnterEditing);
    connect(m_ui.imgOK, &QPushButton::clicked, this, &MainWindow::UpdateRecord);
    connect(m_ui.imgStatus, &EventLabel::doubleClicked, this, &MainWindow::toggleTypeBox);
}

void MainWindow::load()
{
    m_ui.Timer1->setInterval(1000);
    m_ui.Timer1->start();

    reportOpened(m_catalogue.open());
    report(m_catalogue.takeNote());
    ShowRecord();
    FillIndexList();
    if (m_catalogue.count() >= 1)
        m_ui.lstContents->pickRow(0);
    else
        DisableRecordCommands();
}

void MainWindow::showWhetherChangeable()
{
    const bool readOnly = !m_catalogue.isWritable();
    for (FieldBox *box : m_ui.boxes) {
        box->setReadOnly(readOnly);
        if (readOnly)
            box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    }
}

void MainWindow::reportOpened(const IoResult &opened)
{
    showWhetherChangeable();
    const bool told = m_toldUnchangeable;
    m_toldUnchangeable = !opened && !m_catalogue.isWritable();
    if (opened || (told && m_toldUnchangeable))
        return;
    if (m_catalogue.isWritable()) {
        if (m_toldUnlocked)
            return;
        m_toldUnlocked = true;
    }
    // A catalogue that could not be locked is still open for changes: the user is warned once.
    const QString consequence =
        m_catalogue.isWritable()
            ? QStringLiteral("Changes are stored as usual; open it in one window at a time.")
        : m_catalogue.isOpen()
            ? QStringLiteral("The catalogue is shown for reading only; no change can be stored.")
            : QStringLiteral("ShelfMark starts with an empty catalogue; no change can be stored.");
    report(
        IoResult::failure(opened.what(), opened.reason() + QStringLiteral(".\n\n") + consequence));
}

bool MainWindow::confirmUnchanged(const QString &consequence, Unchanged what)
{
    if (m_readingAgain)
        return true;
    return readAgainUnless(checkUnchanged(consequence, what));
}

bool MainWindow::readAgainUnless(const IoResult &checked)
{
    if (report(checked))
        return true;
    m_readingAgain = true;
    ReopenDataFile();
    m_readingAgain = false;
    return false;
}

bool MainWindow::report(const IoResult &result)
{
    if (result)
        return true;
    m_platform.beep();
    m_platform.showMessage(this, result.message(), programTitle(), MessageIcon::Exclamation,
                           MessageButtons::Ok);
    return false;
}

void MainWindow::ShowRecord()
{
    if (m_catalogue.count() == 0)
        return;
    BookRecord record;
    // A record that cannot be read leaves the display as it was rather than half filled, and
    // the current record stays the one on display, so an Update cannot write it elsewhere.
    if (!report(m_catalogue.read(m_catalogue.current(), record))) {
        m_catalogue.setCurrent(m_shownRecord);
        return;
    }
    m_shownBuffer = record;
    m_shownRecord = m_catalogue.current();
    if (m_lookedThisStep)
        m_shownThisStep = m_shownRecord;
    m_ui.lstContents->noteTitle(m_shownRecord - 1, record.bytes().first(TitleSlots::Width));
    for (int i = 0; i < FieldCount; ++i) {
        const Field field = static_cast<Field>(i);
        m_ui.box(field)->setText(boxTextFromField(record.FieldText(field)));
    }
    showIndicator(recordIndicator(m_catalogue.current(), m_catalogue.count()));
}

void MainWindow::showIndicator(const QString &text)
{
    QLabel *indicator = m_ui.lblRecord;
    indicator->setText(text);
    // A screen reader hears it with the entry of the index list, which has the focus after a
    // step from the list or the toolbar; a label changing elsewhere is not read out.
    m_ui.lstContents->setCurrentNote(text);
    // After a step from the menu the focus is back in a field box: a reader says the record
    // with that box, as its description (the others drop theirs, which would be old).
    for (FieldBox *box : m_ui.boxes)
        box->setAccessibleDescription(box->hasFocus() ? text : QString());
    // At long counts the text wraps; the label grows downwards, never over the hint.
    const int oneLine = twips(255);
    indicator->resize(indicator->width(),
                      std::max(oneLine, indicator->heightForWidth(indicator->width())));
}

void MainWindow::keepRoomForTheIndicator()
{
    // The longest indicator the file can give wraps below the status panel; the background
    // reaches down far enough to show all of it.
    QLabel *indicator = m_ui.lblRecord;
    constexpr qint32 largest = std::numeric_limits<qint32>::max();
    indicator->setText(recordIndicator(largest, largest));
    const int bottom = indicator->y() + indicator->heightForWidth(indicator->width());
    indicator->clear();
    m_ui.canvas->setMinimumHeight(std::max(m_ui.canvas->minimumHeight(), bottom + twips(60)));
}

void MainWindow::forgetShownRecord()
{
    m_shownRecord = 0;
    m_shownBuffer.clear();
}

void MainWindow::followShownRecord(qint32 number)
{
    m_shownRecord = number;
    showIndicator(recordIndicator(number, m_catalogue.count()));
}

void MainWindow::setRecordCommandsEnabled(bool enabled)
{
    for (const Command &command : commandTable()) {
        if (!command.recordCommand)
            continue;
        m_ui.action(QString::fromLatin1(command.name))->setEnabled(enabled);
        if (command.toolbar.button)
            m_ui.toolbarButton(QString::fromLatin1(command.toolbar.button))
                ->button->setEnabled(enabled);
    }
    for (Field field : {Field::Title, Field::Author, Field::Year, Field::Publisher,
                        Field::Description, Field::ISBN, Field::Pages, Field::Price})
        m_ui.box(field)->setEnabled(enabled);
}

void MainWindow::EnableRecordCommands() { setRecordCommandsEnabled(true); }

void MainWindow::DisableRecordCommands() { setRecordCommandsEnabled(false); }

void MainWindow::ExitProgram() { close(); }

void MainWindow::ShowHelpContents() { ShowHelpTopic(m_platform, QStringLiteral("Introduction")); }

void MainWindow::PrintRecord() { shelfmark::PrintRecord(*this); }

void MainWindow::ShowAboutBox()
{
    m_ui.lblStatus->setText(QString());
    for (const ToolbarButton &button : m_ui.toolbar) {
        if (button.command->hiddenByAboutBox)
            button.caption->hide();
    }
    AboutBox box(this);
    m_platform.runModal(box);
}

void MainWindow::AddRecord() { m_recordCommands->AddRecord(); }

void MainWindow::DeleteRecord() { m_recordCommands->DeleteRecord(); }

void MainWindow::EnterEditing() { m_recordCommands->EnterEditing(); }

void MainWindow::UpdateRecord() { m_recordCommands->UpdateRecord(); }

void MainWindow::BackupDataFile() { m_backupCommands->BackupDataFile(); }

void MainWindow::RestoreDataFile() { m_backupCommands->RestoreDataFile(); }

void MainWindow::ImportBookList() { importBookList(*this); }

void MainWindow::ExportCatalogue() { exportCatalogue(*this); }

void MainWindow::ReopenDataFile()
{
    const IoResult opened = m_catalogue.reopen();
    m_catalogue.setCurrent(m_catalogue.count() > 0 ? 1 : 0);
    // Whatever the boxes held belongs to the file as it was: nothing may be written from them.
    for (FieldBox *box : m_ui.boxes)
        box->setText(QString());
    forgetShownRecord();
    if (m_catalogue.count() > 0)
        EnableRecordCommands();
    else
        DisableRecordCommands();
    rebuildIndexList();
    clearRecordIndicator();
    if (m_catalogue.count() > 0) {
        ShowRecord();
        selectIndexEntry(0);
    }
    reportOpened(opened);
}

void MainWindow::SearchRecords() { shelfmark::SearchRecords(*this); }

void MainWindow::GoToRecord() { shelfmark::GoToRecord(*this); }

void MainWindow::ShowSortedIndex() { shelfmark::ShowSortedIndex(*this); }

void MainWindow::ShowRecordsByType() { shelfmark::ShowRecordsByType(*this); }

bool MainWindow::isEditing() const { return m_editing->isOn(); }

void MainWindow::enterEditing() { m_editing->enter(); }

void MainWindow::leaveEditing() { m_editing->leave(); }

void MainWindow::clearRecordIndicator()
{
    m_ui.lblRecord->clear();
    m_ui.lstContents->setCurrentNote(QString());
}

FieldBox *MainWindow::focusedFieldBox()
{
    // The window's own focus, which a menu open over it does not take.
    QWidget *focused = focusWidget();
    for (FieldBox *box : m_ui.boxes) {
        if (box == focused)
            return box;
    }
    return nullptr;
}

// The same double-click also resets the logo counter (ToolbarFeedback).
void MainWindow::toggleTypeBox()
{
    FieldBox *type = m_ui.box(Field::Type);
    type->setEnabled(!type->isEnabled());
}

void MainWindow::tick() { m_ui.lblStatus3->setText(clockText(m_platform.currentTime())); }

void MainWindow::closeEvent(QCloseEvent *event)
{
    // Every change is already in the file: closing needs no step of its own.
    event->accept();
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_ui.lstContents->viewport() && event->type() == QEvent::Paint)
        m_titleLookup->allowReads();
    if (watched == m_ui.canvas && event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // Only the bare background pops up the Record menu: a release that a control passes
        // up (the Update button, a field box) is not one.
        if (mouse->button() == Qt::RightButton
            && !m_ui.canvas->childAt(mouse->position().toPoint())) {
            m_ui.mnuRecord->popup(mouse->globalPosition().toPoint());
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace shelfmark
