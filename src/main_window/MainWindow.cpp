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
#include "FileChange.h"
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
#include <QScopedValueRollback>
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

bool MainWindow::followFile()
{
    // One look a step: its list refresh and the pick that ends it take its word. A catalogue
    // being read again is read whatever the look would say.
    if (m_lookedThisStep || m_readingAgain)
        return true;
    const FileChange change = m_catalogue.look();
    // A file replaced, removed or made longer or shorter by another program is said once and
    // read again from its first record, as before a write; a change in place only refreshes.
    if (!readAgainUnless(
            withConsequence(change.asResult(m_catalogue.name(), m_catalogue.count()),
                            QStringLiteral("It is read again and shown from its first record."))))
        return false;
    // Before the step shows a record: the list forgets what it read of the file first.
    if (change.kind != FileChange::Kind::Unchanged)
        retellRows();
    return true;
}

void MainWindow::retellRows()
{
    // The list reads its rows from the file as it shows them: it needs to hear only how many
    // there are now and that the rows it read may hold other titles. Nothing is read here.
    m_catalogue.restartWatch();
    m_titleLookup->forget();
    ++m_rowsRetold;
    m_ui.lstContents->showRows([this](int row, QByteArray &slot) { return readRow(row, slot); },
                               m_catalogue.count(), true);
    m_listHoldsFile = true;
    m_titleLookup->readWhenIdle();
}

void MainWindow::FillIndexList() { report(followWithList()); }

IoResult MainWindow::followWithList(bool *readAgain)
{
    if (!followFile() && readAgain)
        *readAgain = true;
    // Nothing can have changed the file since the list was last told of it.
    if (!m_listHoldsFile)
        retellRows();
    return IoResult::success();
}

bool MainWindow::readRow(int row, QByteArray &slot)
{
    const IoResult read = m_catalogue.readTitleSlot(row + 1, slot);
    // The view asks while it paints, where no message box may open: the failure is told once
    // the paint is done, and only once until a row reads again.
    if (read) {
        m_rowReadFailed = false;
    } else if (!m_rowReadFailed) {
        m_rowReadFailed = true;
        QTimer::singleShot(0, this, [this, read] { report(read); });
    }
    return read.ok();
}

void MainWindow::rebuildIndexList()
{
    // After a command's own write: read whatever the watch says. Entries that did not change
    // are left alone.
    m_listHoldsFile = false;
    FillIndexList();
}

IoResult MainWindow::findFirstTitle(QByteArrayView title, qint32 &found, bool *readAgain,
                                    qint32 holder)
{
    // Every step leaves the list showing what the file holds; unchanged, that costs nothing.
    const quint64 retold = m_rowsRetold;
    if (const IoResult read = followWithList(readAgain); !read)
        return read;
    // A record read before the file was found changed may hold another title by now.
    if (retold != m_rowsRetold)
        holder = 0;
    return m_titleLookup->find(title, holder, found);
}

int MainWindow::indexSelection() const { return m_ui.lstContents->selection(); }

void MainWindow::selectIndexEntry(int row) { m_ui.lstContents->pickRow(row); }

void MainWindow::showIndexEntry(int row) { m_ui.lstContents->showSelection(row); }

void MainWindow::focusIndexList() { m_ui.lstContents->setFocus(); }

void MainWindow::PickFromIndexList()
{
    const int row = m_ui.lstContents->selection();
    if (row < 0)
        return;
    // Every step ends in a pick, which notices that another program changed the file; a file
    // read again from its first record ends the pick there.
    // The entry as the list shows it; read from the file when the list has not read it yet, so
    // that a failed read is told.
    QByteArray title;
    if (const std::optional<QString> shown = m_ui.lstContents->entryAsRead(row)) {
        title = encodeWindows1252(*shown);
    } else {
        QByteArray slot;
        if (!report(m_catalogue.readTitleSlot(row + 1, slot)))
            return;
        m_ui.lstContents->noteTitle(row, slot);
        title = trimTrailingSpaces(slot).toByteArray();
    }
    qint32 found = 0;
    bool readAgain = false;
    // The entry was read from the row's own record, which needs no second read to compare.
    if (!report(findFirstTitle(title, found, &readAgain, row + 1)) || readAgain)
        return;
    if (found <= m_catalogue.count()) {
        m_catalogue.setCurrent(found);
        ShowRecord();
    }
}

RecordWindow::TitleOrder MainWindow::keptTitleOrder()
{
    // Only while the look says nothing can have changed the file since the order was made: a
    // file replaced or resized is told by the pick, after the list, as it always was, and a
    // change in place by the list refresh that comes with it.
    if (!m_listHoldsFile || m_catalogue.look().kind != FileChange::Kind::Unchanged)
        return nullptr;
    const TitleOrder &order = m_titleLookup->keptOrder();
    return order && qsizetype(order->size()) == m_catalogue.count() ? order : nullptr;
}

void MainWindow::keepTitleOrder(TitleOrder order)
{
    // Made from the file as it is after the look that came before it.
    if (m_listHoldsFile)
        m_titleLookup->keepOrder(std::move(order));
}

bool MainWindow::readingTitlesWhenIdle() const { return m_titleLookup->busy(); }

void MainWindow::PickFromSortedList(const std::optional<QString> &chosenTitle)
{
    if (!chosenTitle)
        return;
    qint32 found = 0;
    if (!report(findFirstTitle(encodeWindows1252(*chosenTitle), found)))
        return;
    if (found > m_catalogue.count())
        return;
    m_platform.beep();
    m_catalogue.setCurrent(found);
    ShowRecord();
    // A record that could not be read was told once; the display stays as it was.
    if (m_shownRecord != found)
        return;
    selectIndexEntry(m_catalogue.current() - 1);
}

void MainWindow::hideButtonCaption(const QString &button)
{
    m_ui.toolbarButton(button)->caption->hide();
}

void MainWindow::rebuildIndexListStepping(int step)
{
    const int saved = m_ui.lstContents->selection();
    // Read again only when the file may have changed since the list was filled.
    FillIndexList();
    const qint32 count = m_catalogue.count();
    if (step > 0)
        selectWithinList(saved + 1 == count ? saved : saved + 1);
    else
        selectWithinList(saved - 1 == -1 ? 0 : saved - 1);
}

void MainWindow::selectWithinList(int row)
{
    // With nothing selected before, the step would leave the list; stay on its ends instead.
    const int last = m_ui.lstContents->count() - 1;
    if (last >= 0)
        m_ui.lstContents->pickRow(std::clamp(row, 0, last));
}

void MainWindow::moveRecord(Move move, void (MainWindow::*command)())
{
    // Another program may have made the file longer or shorter, or put another in its place.
    if (!followFile() || m_catalogue.count() == 0)
        return;
    // One look a step: where every look says the file may have changed (a network file
    // system), the list refresh and the pick would each read the whole file again.
    const QScopedValueRollback<bool> oneLook(m_lookedThisStep, true);
    const bool towardsEnd = move == Move::Next || move == Move::Last;
    const bool jump = move == Move::First || move == Move::Last;
    const qint32 edge = towardsEnd ? m_catalogue.count() : 1;
    if (m_catalogue.current() == edge) {
        // The caption of the toolbar button that runs this command.
        for (const ToolbarButton &button : m_ui.toolbar) {
            if (button.command->run == command)
                button.caption->hide();
        }
        m_platform.beep();
        m_platform.showMessage(this,
                               towardsEnd ? QStringLiteral("This is the last record!")
                                          : QStringLiteral("This is the first record !"),
                               programTitle(), MessageIcon::Exclamation, MessageButtons::Ok);
        if (jump)
            return;
    } else {
        m_catalogue.setCurrent(jump ? edge : m_catalogue.current() + (towardsEnd ? 1 : -1));
        ShowRecord();
        if (jump) {
            selectIndexEntry(m_catalogue.current() - 1);
            return;
        }
    }
    // The list moves on from its own selection, not from the record shown.
    rebuildIndexListStepping(towardsEnd ? 1 : -1);
}

void MainWindow::FirstRecord() { moveRecord(Move::First, &MainWindow::FirstRecord); }

void MainWindow::PreviousRecord() { moveRecord(Move::Previous, &MainWindow::PreviousRecord); }

void MainWindow::NextRecord() { moveRecord(Move::Next, &MainWindow::NextRecord); }

void MainWindow::LastRecord() { moveRecord(Move::Last, &MainWindow::LastRecord); }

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
