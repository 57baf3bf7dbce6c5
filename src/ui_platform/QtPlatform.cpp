/*
 * Carries out the program's desktop requests with Qt's widgets and static calls and with a few
 * helpers: the message box builder, the default printer's job, the drive A: folder and the help
 * viewer. Most methods hand the call straight on and keep nothing. Help is the exception: its
 * viewer is made at the first request and kept, together with a flag that limits the failure
 * notice to one.
 */
#include "QtPlatform.h"

#include "DefaultPrinter.h"
#include "DriveA.h"
#include "HelpViewer.h"
#include "MessageBox.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>

namespace shelfmark {

MessageAnswer QtPlatform::showMessage(QWidget *parent, const QString &text, const QString &title,
                                      MessageIcon icon, MessageButtons buttons,
                                      const QString &purpose)
{
    const std::unique_ptr<QMessageBox> box =
        buildMessageBox(parent, text, title, icon, buttons, purpose);
    const int answer = box->exec();
    // An Ok box has a single answer, however it was closed. In a YesNo box whatever is not Yes
    // counts as No, so a question that is dismissed never passes for consent.
    if (buttons == MessageButtons::Ok)
        return MessageAnswer::Ok;
    return answer == QMessageBox::Yes ? MessageAnswer::Yes : MessageAnswer::No;
}

int QtPlatform::runModal(QDialog &dialog) { return dialog.exec(); }

void QtPlatform::beep() { QApplication::beep(); }

void QtPlatform::setBusyPointer(bool busy)
{
    // Qt keeps override cursors on a stack, so each call with true needs one with false: after two
    // with true, a single false still leaves the wait pointer.
    if (busy)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QGuiApplication::restoreOverrideCursor();
}

QTime QtPlatform::currentTime() { return QTime::currentTime(); }

QDate QtPlatform::currentDate() { return QDate::currentDate(); }

PrintJobStart QtPlatform::startPrintJob() { return startDefaultPrintJob(); }

QtPlatform::QtPlatform() = default;

QtPlatform::~QtPlatform() = default;

void QtPlatform::showHelp(const QString &keyword)
{
    if (!m_helpViewer)
        m_helpViewer = std::make_unique<HelpViewer>(HelpViewer::defaultCollectionFile(),
                                                    HelpViewer::defaultAssistantProgram());
    // The viewer opens on the screen of the window that asked.
    const QWidget *asking = QApplication::activeWindow();
    const QScreen *screen = asking ? asking->screen() : QGuiApplication::primaryScreen();
    if (screen)
        m_helpViewer->setScreenArea(screen->availableGeometry());
    QString reason;
    // Each request tries the viewer again, even after a failure; only the notice is held back.
    if (m_helpViewer->showKeyword(keyword, &reason) || m_helpFailureShown)
        return;
    // Set before the box opens: its exec() runs an event loop, and a help request that fails
    // meanwhile must not open a second box.
    m_helpFailureShown = true;
    beep();
    showMessage(QApplication::activeWindow(),
                QStringLiteral("Help is not available:\n%1").arg(reason), programTitle(),
                MessageIcon::Exclamation, MessageButtons::Ok);
}

void QtPlatform::clearClipboard() { QGuiApplication::clipboard()->clear(); }

void QtPlatform::setClipboardText(const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
}

QString QtPlatform::clipboardText() { return QGuiApplication::clipboard()->text(); }

QString QtPlatform::driveAFolder() { return findDriveAFolder(); }

QString QtPlatform::chooseFile(QWidget *parent, FileChoice choice, const QString &caption,
                               const QString &suggested, const QString &filter)
{
    // The desktop's own dialog (through its portal where there is one), so that the user
    // finds the folders and bookmarks they know.
    if (choice == FileChoice::Open)
        return QFileDialog::getOpenFileName(parent, caption, suggested, filter);
    return QFileDialog::getSaveFileName(parent, caption, suggested, filter);
}

} // namespace shelfmark
