#pragma once

#include "Catalogue.h"
#include "MainWindowUi.h"
#include "RecordWindow.h"

#include <QMainWindow>

#include <memory>

namespace shelfmark {

class BackupCommands;
class DisplayOptions;
class EditCommands;
class EditingMode;
class Platform;
class RecordCommands;
class TitleLookup;
class ToolbarFeedback;

// "Record  3 of  12": each number written with the blank that stands for its sign.
QString recordIndicator(qint32 record, qint32 count);
// The system's time of day with seconds, without a time zone.
QString clockText(const QTime &time);

// The main window frmBook: it owns the open catalogue for the whole run and shows one record
// at a time. The commands reach it through its narrow face, RecordWindow.
class MainWindow : public QMainWindow, public RecordWindow
{
    Q_OBJECT

public:
    MainWindow(Platform &platform, const QString &dataPath, QWidget *parent = nullptr);
    ~MainWindow() override;

    // The start-up steps: open the catalogue, show record 1 and fill the index list.
    void load();

    // RecordWindow
    Platform &platform() override { return m_platform; }
    QWidget *dialogParent() override { return this; }
    Catalogue &catalogue() override { return m_catalogue; }
    void ShowRecord() override;
    void EnableRecordCommands() override;
    void DisableRecordCommands() override;
    void rebuildIndexList() override;
    int indexSelection() const override;
    void selectIndexEntry(int row) override;
    void showIndexEntry(int row) override;
    void focusIndexList() override;
    void PickFromSortedList(const std::optional<QString> &chosenTitle) override;
    TitleOrder keptTitleOrder() override;
    void keepTitleOrder(TitleOrder order) override;
    IoResult findTitledRecord(QByteArrayView title, qint32 &found) override
    {
        return findFirstTitle(title, found);
    }
    FieldBox *fieldBox(Field field) override { return m_ui.box(field); }
    void hideButtonCaption(const QString &button) override;
    bool report(const IoResult &result) override;
    qint32 shownRecordNumber() const override { return m_shownRecord; }
    // The record as the file held it when it was last shown; Update starts from it.
    const BookRecord &shownRecord() const override { return m_shownBuffer; }
    void forgetShownRecord() override;
    void followShownRecord(qint32 number) override;
    void clearRecordIndicator() override;
    void rebuildIndexListStepping(int step) override;
    FieldBox *focusedFieldBox() override;
    bool isEditing() const override;
    void enterEditing() override;
    void leaveEditing() override;
    void ReopenDataFile() override;
    bool confirmUnchanged(const QString &consequence, Unchanged what) override;
    void showWhetherChangeable() override;

    void FillIndexList();
    void PickFromIndexList();

    // The commands of the command table.
    void FirstRecord();
    void PreviousRecord();
    void NextRecord();
    void LastRecord();
    void ExitProgram();
    void ShowHelpContents();
    void ShowAboutBox();
    void AddRecord();
    void DeleteRecord();
    void EnterEditing();
    void UpdateRecord();
    void BackupDataFile();
    void RestoreDataFile();
    void ImportBookList();
    void ExportCatalogue();

    void PrintRecord();
    void SearchRecords();
    void GoToRecord();
    void ShowSortedIndex();
    void ShowRecordsByType();

    qint32 currentRecord() const { return m_catalogue.current(); }
    qint32 recordCount() const { return m_catalogue.count(); }
    const Catalogue &catalogue() const { return m_catalogue; }
    const MainWindowUi &ui() const { return m_ui; }
    const ToolbarFeedback &toolbarFeedback() const { return *m_toolbarFeedback; }
    // Whether the title hashes are still to be read, after the list's first paint: a test
    // waits for it before it counts what a step reads.
    bool readingTitlesWhenIdle() const;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Move { First, Previous, Next, Last };
    void connectCommands();
    // command is the handler that runs the move; its toolbar caption hides at the boundary.
    void moveRecord(Move move, void (MainWindow::*command)());
    void setRecordCommandsEnabled(bool enabled);
    void showIndicator(const QString &text);
    // Says once that the catalogue cannot be changed; again only after it could be.
    void reportOpened(const IoResult &opened);
    void keepRoomForTheIndicator();
    void toggleTypeBox();
    void selectWithinList(int row);
    // The look at the start of a step (Catalogue::look): a file another program replaced,
    // removed or resized is said and read again from its first record, and the result is
    // false: the step goes no further. A change in place leaves the list to be read again.
    bool followFile();
    // Tells the list that its rows may hold other titles now, and how many there are.
    void retellRows();
    // The list's read of a row's title.
    bool readRow(int row, QByteArray &slot);
    // Reports checked when it failed and reads the catalogue again from its first record.
    bool readAgainUnless(const IoResult &checked);
    // followFile(), then the titles read into the list when the file may have changed.
    // readAgain, when given, is set when the file was read again from its first record.
    IoResult followWithList(bool *readAgain = nullptr);
    // The first record whose title equals title, from the list's titles, brought up to date
    // with the file first.
    // holder, when not 0, is a record already read that holds title.
    IoResult findFirstTitle(QByteArrayView title, qint32 &found, bool *readAgain = nullptr,
                            qint32 holder = 0);
    void tick();

    Platform &m_platform;
    MainWindowUi m_ui;
    Catalogue m_catalogue;
    std::unique_ptr<ToolbarFeedback> m_toolbarFeedback;
    std::unique_ptr<DisplayOptions> m_options;
    std::unique_ptr<EditingMode> m_editing;
    std::unique_ptr<RecordCommands> m_recordCommands;
    std::unique_ptr<BackupCommands> m_backupCommands;
    std::unique_ptr<EditCommands> m_editCommands;
    std::unique_ptr<TitleLookup> m_titleLookup;
    // The record whose fields the boxes hold (0 for none); Update writes the boxes to the
    // current record, so the two must never point at different records.
    qint32 m_shownRecord = 0;
    // Set while the catalogue is read again after another program changed it.
    bool m_readingAgain = false;
    // The user has been told that no change can be stored.
    bool m_toldUnchangeable = false;
    // That the catalogue cannot be locked is said once a run.
    bool m_toldUnlocked = false;
    // The index list was told of the file since the catalogue last said it may have changed:
    // a step then needs no read of the file beyond the record it shows, whatever its size.
    bool m_listHoldsFile = false;
    // Counts the times the list heard that its rows may hold other titles.
    quint64 m_rowsRetold = 0;
    // A row the list asked for could not be read; said once until one reads again.
    bool m_rowReadFailed = false;
    // Within a step, after its first look at the file: the step's list refresh and its pick
    // take that look's word instead of looking again.
    bool m_lookedThisStep = false;
    // The record the step has shown since that look: its pick need not read it again.
    qint32 m_shownThisStep = 0;
    BookRecord m_shownBuffer;
};

} // namespace shelfmark
