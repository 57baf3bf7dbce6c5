#include "MainWindow.h"

#include "ToolbarFeedback.h"

#include "AboutBox.h"
#include "EventLabel.h"
#include "FieldBox.h"
#include "HelpTopics.h"
#include "IndexList.h"
#include "Platform.h"
#include "Twips.h"
#include "Windows1252.h"

#include <QAction>
#include <QCloseEvent>
#include <QIcon>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QTimer>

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
    : QMainWindow(parent), m_platform(platform), m_dataFile(dataPath)
{
    setObjectName(QStringLiteral("frmBook"));
    setWindowTitle(QStringLiteral("ShelfMark for Windows 1.1"));
    setWindowIcon(QIcon(QStringLiteral(":/images/icon.svg")));
    m_ui.build(this);
    // The restored size; the program itself opens maximized.
    move(twips(480), twips(930));
    resize(twips(9330), twips(6570));
    m_ui.canvas->installEventFilter(this);
    // Before the commands, so a button shows its released picture before its command runs.
    m_toolbarFeedback = std::make_unique<ToolbarFeedback>(m_ui);
    connectCommands();
    connectRecordChanges();
}

MainWindow::~MainWindow() = default;

const QStringList &MainWindow::recordCommandNames()
{
    static const QStringList names = {
        QStringLiteral("imgDelete"),       QStringLiteral("imgFirst"),
        QStringLiteral("imgLast"),         QStringLiteral("imgNext"),
        QStringLiteral("imgPrevious"),     QStringLiteral("imgSearch"),
        QStringLiteral("imgGoto"),         QStringLiteral("imgPrint"),
        QStringLiteral("imgSort"),         QStringLiteral("imgType"),
        QStringLiteral("imgBackup"),       QStringLiteral("mnuRecordDelete"),
        QStringLiteral("mnuRecordFirst"),  QStringLiteral("mnuRecordLast"),
        QStringLiteral("mnuRecordNext"),   QStringLiteral("mnuRecordPrevious"),
        QStringLiteral("mnuRecordSearch"), QStringLiteral("mnuRecordGoto"),
        QStringLiteral("mnuRecordPrint"),  QStringLiteral("mnuRecordDisplay"),
        QStringLiteral("mnuRecordType"),   QStringLiteral("mnuFileBackup"),
        QStringLiteral("txtTitle"),        QStringLiteral("txtAuthor"),
        QStringLiteral("txtYear"),         QStringLiteral("txtPublisher"),
        QStringLiteral("txtDescription"),  QStringLiteral("txtISBN"),
        QStringLiteral("txtPages"),        QStringLiteral("txtPrice"),
    };
    return names;
}

void MainWindow::connectCommands()
{
    auto onMenu = [this](const char *name, void (MainWindow::*command)(Source)) {
        connect(m_ui.action(QString::fromLatin1(name)), &QAction::triggered, this,
                [this, command] { (this->*command)(Source::Menu); });
    };
    onMenu("mnuRecordFirst", &MainWindow::FirstRecord);
    onMenu("mnuRecordPrevious", &MainWindow::PreviousRecord);
    onMenu("mnuRecordNext", &MainWindow::NextRecord);
    onMenu("mnuRecordLast", &MainWindow::LastRecord);

    auto onButton = [this](const char *name, void (MainWindow::*command)(Source)) {
        connect(m_ui.toolbarButton(QString::fromLatin1(name))->button, &EventLabel::clicked, this,
                [this, command] { (this->*command)(Source::Toolbar); });
    };
    onButton("First", &MainWindow::FirstRecord);
    onButton("Previous", &MainWindow::PreviousRecord);
    onButton("Next", &MainWindow::NextRecord);
    onButton("Last", &MainWindow::LastRecord);

    connect(m_ui.action(QStringLiteral("mnuFileExit")), &QAction::triggered, this,
            &MainWindow::ExitProgram);
    connect(m_ui.toolbarButton(QStringLiteral("Exit"))->button, &EventLabel::clicked, this,
            &MainWindow::ExitProgram);
    connect(m_ui.lstContents, &IndexList::picked, this, [this] { PickFromIndexList(); });
    connect(m_ui.lstContents, &IndexList::rightReleased, this,
            [this](const QPoint &at) { m_ui.mnuRecord->popup(at); });
    connect(m_ui.toolbarButton(QStringLiteral("First"))->button, &EventLabel::mouseReleased, this,
            [this](Qt::MouseButton button, const QPoint &at) {
                if (button == Qt::RightButton)
                    m_ui.mnuOption->popup(at);
            });
    connect(m_ui.Timer1, &QTimer::timeout, this, &MainWindow::tick);
    connect(m_ui.action(QStringLiteral("mnuAboutHelp")), &QAction::triggered, this,
            [this] { ShowHelpTopic(m_platform, QStringLiteral("Introduction")); });
    connect(m_ui.action(QStringLiteral("mnuAboutAbout")), &QAction::triggered, this,
            &MainWindow::ShowAboutBox);
}

void MainWindow::load()
{
    m_ui.Timer1->setInterval(1000);
    m_ui.Timer1->start();

    const IoResult opened = m_dataFile.OpenDataFile();
    if (!opened) {
        const QString consequence =
            m_dataFile.isOpen()
                ? QStringLiteral(
                    "The catalogue is shown for reading only; no change can be stored.")
                : QStringLiteral(
                    "ShelfMark starts with an empty catalogue; no change can be stored.");
        report(IoResult::failure(opened.what(),
                                 opened.reason() + QStringLiteral(".\n\n") + consequence));
    }
    m_currentRecord = 1;
    qint32 count = 0;
    report(m_dataFile.CountRecords(count));
    m_recordCount = count;
    ShowRecord();
    FillIndexList();
    if (m_recordCount >= 1)
        m_ui.lstContents->setSelection(0);
    else
        DisableRecordCommands();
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
    if (m_recordCount == 0)
        return;
    BookRecord record;
    // A record that cannot be read leaves the display as it was rather than half filled, and
    // the current record stays the one on display, so an Update cannot write it elsewhere.
    if (!report(m_dataFile.ReadRecord(m_currentRecord, record))) {
        m_currentRecord = m_shownRecord;
        return;
    }
    m_displayBuffer = record;
    m_shownRecord = m_currentRecord;
    for (int i = 0; i < FieldCount; ++i) {
        const Field field = static_cast<Field>(i);
        m_ui.box(field)->setText(boxTextFromField(record.FieldText(field)));
    }
    m_ui.lblRecord->setText(recordIndicator(m_currentRecord, m_recordCount));
}

void MainWindow::setRecordCommandsEnabled(bool enabled)
{
    for (const QString &name : recordCommandNames()) {
        if (QAction *item = m_ui.action(name))
            item->setEnabled(enabled);
        else if (QWidget *control = findChild<QWidget *>(name))
            control->setEnabled(enabled);
    }
}

void MainWindow::EnableRecordCommands() { setRecordCommandsEnabled(true); }

void MainWindow::DisableRecordCommands() { setRecordCommandsEnabled(false); }

void MainWindow::FillIndexList()
{
    QStringList titles;
    const IoResult result = m_dataFile.readTitles(m_recordCount, titles);
    m_ui.lstContents->appendTitles(titles);
    m_scanIndex = m_recordCount + 1;
    report(result);
}

bool MainWindow::findFirstTitle(const QByteArray &title, qint32 &found)
{
    const IoResult result = m_dataFile.findTitle(m_recordCount, title, found);
    m_scanIndex = found;
    return report(result);
}

void MainWindow::PickFromIndexList()
{
    const int row = m_ui.lstContents->selection();
    if (row < 0)
        return;
    qint32 found = 0;
    if (!findFirstTitle(encodeWindows1252(m_ui.lstContents->entry(row)), found))
        return;
    if (found <= m_recordCount) {
        m_currentRecord = found;
        ShowRecord();
    }
}

void MainWindow::boundaryMessage(const QString &text)
{
    m_platform.beep();
    m_platform.showMessage(this, text, programTitle(), MessageIcon::Exclamation,
                           MessageButtons::Ok);
}

void MainWindow::toolbarPrologue()
{
    // The button has already been repainted (ToolbarFeedback); the list takes the focus.
    m_ui.lstContents->setFocus();
}

void MainWindow::rebuildIndexList()
{
    m_ui.lstContents->clear();
    FillIndexList();
}

void MainWindow::rebuildIndexListStepping(int step)
{
    const int saved = m_ui.lstContents->selection();
    rebuildIndexList();
    if (step > 0)
        selectWithinList(saved + 1 == m_recordCount ? saved : saved + 1);
    else
        selectWithinList(saved - 1 == -1 ? 0 : saved - 1);
}

void MainWindow::selectWithinList(int row)
{
    // With nothing selected before, the step would leave the list; stay on its ends instead.
    const int last = m_ui.lstContents->count() - 1;
    if (last >= 0)
        m_ui.lstContents->setSelection(std::clamp(row, 0, last));
}

void MainWindow::FirstRecord(Source source)
{
    ToolbarButton &button = *m_ui.toolbarButton(QStringLiteral("First"));
    if (source == Source::Toolbar)
        toolbarPrologue();
    if (m_currentRecord == 1) {
        button.caption->hide();
        boundaryMessage(QStringLiteral("This is the first record !"));
        return;
    }
    m_currentRecord = 1;
    ShowRecord();
    m_ui.lstContents->setSelection(m_currentRecord - 1);
}

void MainWindow::LastRecord(Source source)
{
    ToolbarButton &button = *m_ui.toolbarButton(QStringLiteral("Last"));
    if (source == Source::Toolbar)
        toolbarPrologue();
    if (m_currentRecord == m_recordCount) {
        button.caption->hide();
        boundaryMessage(QStringLiteral("This is the last record!"));
        return;
    }
    m_currentRecord = m_recordCount;
    ShowRecord();
    m_ui.lstContents->setSelection(m_recordCount - 1);
}

void MainWindow::NextRecord(Source source)
{
    ToolbarButton &button = *m_ui.toolbarButton(QStringLiteral("Next"));
    if (source == Source::Toolbar)
        toolbarPrologue();
    if (m_currentRecord == m_recordCount) {
        button.caption->hide();
        boundaryMessage(QStringLiteral("This is the last record!"));
    } else {
        ++m_currentRecord;
        ShowRecord();
    }
    // The list moves on from its own selection, not from the record shown.
    rebuildIndexListStepping(1);
}

void MainWindow::PreviousRecord(Source source)
{
    ToolbarButton &button = *m_ui.toolbarButton(QStringLiteral("Previous"));
    if (source == Source::Toolbar)
        toolbarPrologue();
    if (m_currentRecord == 1) {
        button.caption->hide();
        boundaryMessage(QStringLiteral("This is the first record !"));
    } else {
        --m_currentRecord;
        ShowRecord();
    }
    rebuildIndexListStepping(-1);
}

void MainWindow::ExitProgram() { close(); }

void MainWindow::ShowAboutBox()
{
    m_ui.lblStatus->setText(QString());
    // Four captions of the top and bottom rows stay as they are.
    for (const char *name :
         {"Previous", "Next", "Search", "Add", "Delete", "Exit", "First", "Last", "Print", "Goto"})
        m_ui.toolbarButton(QString::fromLatin1(name))->caption->hide();
    AboutBox box(this);
    m_platform.runModal(box);
}

void MainWindow::tick() { m_ui.lblStatus3->setText(clockText(m_platform.currentTime())); }

void MainWindow::closeEvent(QCloseEvent *event)
{
    // Every change is already in the file: closing needs no step of its own.
    event->accept();
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_ui.canvas && event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::RightButton) {
            m_ui.mnuRecord->popup(mouse->globalPosition().toPoint());
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace shelfmark
