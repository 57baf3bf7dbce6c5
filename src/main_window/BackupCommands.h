#pragma once

class QString;

namespace shelfmark {

class IoResult;
class RecordWindow;

// Backup copies the whole catalogue to book.dat on drive A:, restore copies it back; both
// close the catalogue for the copy and open it again afterwards, whatever happened.
class BackupCommands
{
public:
    explicit BackupCommands(RecordWindow &window);

    void BackupDataFile();
    void RestoreDataFile();

private:
    // The typing of a record being edited is dropped: the window shows record 1 afterwards.
    void leaveEditing();
    void notify(const QString &text);
    void notifyFailure(const QString &text, const IoResult &failure);

    RecordWindow &m_window;
};

// book.dat in the folder of drive A:, or BOOK.DAT when only that one is there.
QString backupPathIn(const QString &folder);

} // namespace shelfmark
