/*
 * Declares the Platform that works on the real desktop; its only state of its own belongs to help.
 */
#pragma once

#include "Platform.h"

#include <memory>

namespace shelfmark {

class HelpViewer;

class QtPlatform : public Platform
{
public:
    MessageAnswer showMessage(QWidget *parent, const QString &text, const QString &title,
                              MessageIcon icon, MessageButtons buttons,
                              const QString &purpose = QString()) override;
    int runModal(QDialog &dialog) override;
    void beep() override;
    void setBusyPointer(bool busy) override;
    QTime currentTime() override;
    QDate currentDate() override;
    PrintJobStart startPrintJob() override;
    void showHelp(const QString &keyword) override;
    void clearClipboard() override;
    void setClipboardText(const QString &text) override;
    QString clipboardText() override;
    QString driveAFolder() override;
    QString chooseFile(QWidget *parent, FileChoice choice, const QString &caption,
                       const QString &suggested, const QString &filter) override;

    // Both are defined in the .cpp file, where HelpViewer is a complete type, as the unique_ptr
    // needs to delete it.
    QtPlatform();
    ~QtPlatform() override;

private:
    std::unique_ptr<HelpViewer> m_helpViewer;
    // Stays true once set, so the notice appears once in the life of this object.
    bool m_helpFailureShown = false;
};

} // namespace shelfmark
