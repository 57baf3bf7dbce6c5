/*
 * Copies the catalogue to the disk in drive A: and back, leading the user through it with
 * messages. Both commands ask for the disk before they look up its folder, show a busy pointer
 * around the copy, and report success or the reason for failure. Restore can give up at three
 * points before the copy: a catalogue that may not be changed, an answer other than Yes, and a
 * file found changed. Once a copy has been tried, ReopenDataFile follows whether it worked or not.
 */
#include "BackupCommands.h"

#include "BusyPointer.h"
#include "Catalogue.h"
#include "HelpTopics.h"
#include "Platform.h"
#include "RecordWindow.h"

#include <QWidget>

namespace shelfmark {

// Both commands get the file's name here, so a disk holding only BOOK.DAT has that file written by
// a backup and read by a restore, with no second book.dat put beside it.
QString backupPathIn(const QString &folder)
{
    return Catalogue::pathIn(folder, QStringLiteral("book.dat"), QStringLiteral("BOOK.DAT"));
}

BackupCommands::BackupCommands(RecordWindow &window) : m_window(window) {}

void BackupCommands::notify(const QString &text)
{
    m_window.platform().showMessage(m_window.dialogParent(), text, programTitle(),
                                    MessageIcon::Exclamation, MessageButtons::Ok);
}

void BackupCommands::notifyFailure(const QString &text, const IoResult &failure)
{
    // The program's own words first, then what the system said.
    notify(text + QStringLiteral("\n\n") + failure.message());
}

void BackupCommands::leaveEditing()
{
    if (m_window.isEditing())
        m_window.leaveEditing();
}

void BackupCommands::BackupDataFile()
{
    Platform &platform = m_window.platform();
    leaveEditing();
    platform.beep();
    notify(QStringLiteral("Backup: Put a disk in drive A:"));
    const QString folder = platform.driveAFolder();
    BusyPointer busy(platform);
    // The event loop does not run again until the copy returns, so the window is painted now,
    // where the notice had covered it.
    m_window.dialogParent()->repaint();
    const IoResult copied = m_window.catalogue().backUpTo(backupPathIn(folder));
    platform.beep();
    // The pointer goes back to normal before the result is shown, as that message waits for the
    // user.
    busy.end();
    if (copied)
        notify(QStringLiteral("Backup successful."));
    else
        notifyFailure(QStringLiteral("Error: Backup unsuccessful, please try again! Make sure that "
                                     "there is a disk in drive A:"),
                      copied);
    m_window.ReopenDataFile();
}

void BackupCommands::RestoreDataFile()
{
    Platform &platform = m_window.platform();
    // A catalogue the program may not change is not replaced either: said before any question.
    if (!m_window.report(m_window.catalogue().changeable(
            QStringLiteral("Cannot restore the backup into %1").arg(m_window.catalogue().name()))))
        return;
    platform.beep();
    const MessageAnswer answer = platform.showMessage(
        m_window.dialogParent(),
        QStringLiteral("By restoring your backup, you will lose all new records added since you "
                       "do your backup. Continue?"),
        programTitle(), MessageIcon::Stop, MessageButtons::YesNo,
        QStringLiteral("Restore the backup?"));
    if (answer != MessageAnswer::Yes)
        return;
    // Comes only after Yes: any other answer leaves the typing in place, while from here on it is
    // dropped even if the restore stops at the next question.
    leaveEditing();
    // Another program's change is not overwritten unseen: the user sees the file first.
    if (!m_window.confirmUnchanged(
            QStringLiteral("The backup is not restored. The catalogue is read again and shown "
                           "from its first record."),
            RecordWindow::Unchanged::File))
        return;
    platform.beep();
    notify(QStringLiteral("Restore Backup: Put the disk that contains the backup in drive A:"));

    const QString backup = backupPathIn(platform.driveAFolder());
    BusyPointer busy(platform);
    m_window.dialogParent()->repaint();
    const IoResult copied = m_window.catalogue().restoreFrom(backup);
    if (copied) {
        busy.end();
        platform.beep();
        notify(QStringLiteral("Restore Backup successful."));
    } else {
        platform.beep();
        busy.end();
        notifyFailure(QStringLiteral("Error: Restore Backup unsuccessful, please try again! Make "
                                     "sure that the disk in drive A: contains the backup."),
                      copied);
    }
    m_window.ReopenDataFile();
}

} // namespace shelfmark
