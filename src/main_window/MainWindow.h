#pragma once

#include "MainWindowUi.h"

#include "DataFile.h"

#include <QMainWindow>

#include <memory>

namespace shelfmark {

class AddDialog;
class Platform;
class ToolbarFeedback;

// "Record  3 of  12": each number written with the blank that stands for its sign.
QString recordIndicator(qint32 record, qint32 count);
// The system's time of day with seconds, without a time zone.
QString clockText(const QTime &time);

// The main window frmBook: it owns the open catalogue and the record state for the whole run
// and shows one record at a time.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    enum class Source { Menu, Toolbar };

    MainWindow(Platform &platform, const QString &dataPath, QWidget *parent = nullptr);
    ~MainWindow() override;

    // The start-up steps: open the catalogue, show record 1 and fill the index list.
    void load();

    // The window's shared routines.
    void ShowRecord();
    void EnableRecordCommands();
    void DisableRecordCommands();
    void FillIndexList();
    void PickFromIndexList();

    void FirstRecord(Source source);
    void PreviousRecord(Source source);
    void NextRecord(Source source);
    void LastRecord(Source source);
    void ExitProgram();
    void ShowAboutBox();

    // Changing the catalogue: add through frmAdd, edit in the boxes and Update, delete.
    void AddRecord();
    IoResult SaveAddedRecord(const AddDialog &dialog);
    void EnterEditing();
    void UpdateRecord();
    IoResult SaveShownRecord();
    void DeleteRecord();

    // The 30 controls that EnableRecordCommands and DisableRecordCommands switch, in order.
    static const QStringList &recordCommandNames();

    qint32 currentRecord() const { return m_currentRecord; }
    qint32 recordCount() const { return m_recordCount; }
    const DataFile &dataFile() const { return m_dataFile; }
    MainWindowUi &ui() { return m_ui; }
    ToolbarFeedback &toolbarFeedback() { return *m_toolbarFeedback; }

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void connectCommands();
    void setRecordCommandsEnabled(bool enabled);
    void boundaryMessage(const QString &text);
    void toolbarPrologue();
    void rebuildIndexList();
    // Rebuilds the list and moves its selection one entry on (step 1) or back (step -1)
    // from where it was, as Next and Previous do.
    void rebuildIndexListStepping(int step);
    void connectRecordChanges();
    void toggleTypeBox();
    void clearBoxes();
    void selectWithinList(int row);
    // The first record (from 1) whose trimmed title equals title, in found; RecordCount + 1
    // when none does. Returns false, after reporting it, when the file could not be read.
    bool findFirstTitle(const QByteArray &title, qint32 &found);
    // Shows the failure in a message box; returns false so callers can stop.
    bool report(const IoResult &result);
    void tick();

    Platform &m_platform;
    MainWindowUi m_ui;
    std::unique_ptr<ToolbarFeedback> m_toolbarFeedback;
    DataFile m_dataFile;
    qint32 m_currentRecord = 0;
    qint32 m_recordCount = 0;
    qint32 m_scanIndex = 0;
    // The record whose fields the boxes hold (0 for none); Update writes the boxes to
    // m_currentRecord, so the two must never point at different records.
    qint32 m_shownRecord = 0;
    BookRecord m_displayBuffer;
};

} // namespace shelfmark
