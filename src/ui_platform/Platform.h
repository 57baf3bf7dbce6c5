#pragma once

#include "PrintJob.h"

#include <QDate>
#include <QString>
#include <QTime>

class QDialog;
class QWidget;

namespace shelfmark {

enum class MessageIcon { Exclamation, Information, Stop };
enum class MessageButtons { Ok, YesNo };
enum class MessageAnswer { Ok, Yes, No };

// Everything the program's logic asks of the desktop beyond its own widgets: message boxes,
// modal dialogs, the beep, the busy pointer, the clock, help, the clipboard, drive A: and the
// printer. Production code uses QtPlatform; tests substitute a scripted one that answers and
// records each call in order.
class Platform
{
public:
    virtual ~Platform() = default;

    // purpose: what a screen reader names the box by, where its kind alone would not say
    // ("Delete this record?"); the box is otherwise named by its kind ("Notice", "Question").
    virtual MessageAnswer showMessage(QWidget *parent, const QString &text, const QString &title,
                                      MessageIcon icon, MessageButtons buttons,
                                      const QString &purpose = QString()) = 0;
    // Shows the dialog modally and returns when it has been hidden; the dialog stays readable.
    virtual int runModal(QDialog &dialog) = 0;
    virtual void beep() = 0;
    virtual void setBusyPointer(bool busy) = 0;
    virtual QTime currentTime() = 0;
    virtual QDate currentDate() = 0;
    // Starts one document on the system's default printer. Without a job, failure says why
    // (no default printer, a stopped printer, ...), in words the user can act on.
    virtual PrintJobStart startPrintJob() = 0;
    // Opens the program's help at the topic carrying the keyword. Returns at once; the viewer
    // runs on its own.
    virtual void showHelp(const QString &keyword) = 0;

    // The system clipboard, plain text only.
    virtual void clearClipboard() = 0;
    virtual void setClipboardText(const QString &text) = 0;
    // Empty when the clipboard holds no text.
    virtual QString clipboardText() = 0;

    // The folder that stands for drive A:, where backups go.
    virtual QString driveAFolder() = 0;
    // The desktop's file dialog: a file to open, or the name of one to write (suggested first,
    // a name or a path), with filter as QFileDialog takes it ("Book lists (*.csv *.txt)").
    // Empty when the user cancels.
    enum class FileChoice { Open, Save };
    virtual QString chooseFile(QWidget *parent, FileChoice choice, const QString &caption,
                               const QString &suggested, const QString &filter) = 0;
};

// The title every message box of the program carries.
inline QString programTitle() { return QStringLiteral("ShelfMark"); }

} // namespace shelfmark
