#pragma once

#include "Platform.h"
#include "RecordingPrintJob.h"

#include <QDialog>
#include <QMessageBox>
#include <QQueue>
#include <QStringList>

#include <functional>
#include <memory>

namespace shelfmark::test {

// Answers every message box and modal dialog from the test and records, in order, what the
// program showed and did. A message box or dialog without a scripted answer fails the test
// (and is answered with OK, or rejected) instead of waiting for a user who is not there.
class ScriptedPlatform : public Platform
{
public:
    using DialogScript = std::function<void(QDialog &dialog)>;

    // The answer to the next message box; used once.
    void answerNext(MessageAnswer answer) { m_answers.enqueue(answer); }
    // What to do with the next modal dialog while it is "shown" (fill it in, press a button).
    void onNextDialog(DialogScript script) { m_dialogs.enqueue(std::move(script)); }
    // What to do with the next message box as built, before it is answered (look it over; its
    // answer still comes from answerNext).
    using MessageBoxScript = std::function<void(QMessageBox &box)>;
    void onNextMessageBox(MessageBoxScript script) { m_boxScripts.enqueue(std::move(script)); }
    // The file the next file dialog chooses (empty: the user cancels it); used once.
    void answerFileDialog(const QString &path) { m_files.enqueue(path); }
    // Let every message box be answered with OK without scripting each one.
    void setAnswerOkByDefault(bool on) { m_okByDefault = on; }
    void setTime(const QTime &time) { m_time = time; }
    // The folder drive A: stands for; none (a missing folder) until set.
    void setDriveA(const QString &folder) { m_driveA = folder; }
    void setDate(const QDate &date) { m_date = date; }

    // The printer: by default every job is a RecordingPrintJob whose log lands in
    // printedJobs(). A test may make the next jobs fail to start or to end, or plug in
    // another printer (the real one) altogether.
    using PrinterScript = std::function<PrintJobStart()>;
    void setPrinter(PrinterScript start) { m_printer = std::move(start); }
    void refuseJobs(const QString &reason) { m_startFailure = reason; }
    void failJobEnd(int nth, const QString &reason)
    {
        m_endFailureAt = nth;
        m_endFailure = reason;
    }
    void setPageHeight(int twips) { m_pageHeight = twips; }
    QList<QStringList> printedJobs() const;

    // "beep", "message <icon> <buttons> <title>: <text>", "dialog <objectName>", "busy", "normal",
    // "help <keyword>", "print job" (one started).
    const QStringList &events() const { return m_events; }
    QStringList takeEvents();
    QStringList messages() const;
    int pendingAnswers() const
    {
        return static_cast<int>(m_answers.size() + m_dialogs.size() + m_boxScripts.size()
                                + m_files.size());
    }

    static QString describe(const QString &text, const QString &title, MessageIcon icon,
                            MessageButtons buttons);
    // The labels under widget that show text and would read it as markup; every message box
    // and dialog shown through this platform must have none.
    static QStringList markupLabels(const QWidget &widget);

    MessageAnswer showMessage(QWidget *parent, const QString &text, const QString &title,
                              MessageIcon icon, MessageButtons buttons,
                              const QString &purpose = QString()) override;
    int runModal(QDialog &dialog) override;
    void beep() override { m_events.append(QStringLiteral("beep")); }
    void setBusyPointer(bool busy) override
    {
        m_events.append(busy ? QStringLiteral("busy") : QStringLiteral("normal"));
    }
    QTime currentTime() override { return m_time; }
    QDate currentDate() override { return m_date; }
    PrintJobStart startPrintJob() override;
    void showHelp(const QString &keyword) override
    {
        m_events.append(QStringLiteral("help ") + keyword);
    }
    // The real clipboard of the process: the offscreen platform has one.
    void clearClipboard() override;
    void setClipboardText(const QString &text) override;
    QString clipboardText() override;
    QString driveAFolder() override { return m_driveA; }
    // "file dialog open <caption>" or "file dialog save <caption>".
    QString chooseFile(QWidget *parent, FileChoice choice, const QString &caption,
                       const QString &suggested, const QString &filter) override;

private:
    QQueue<MessageAnswer> m_answers;
    QQueue<QString> m_files;
    QQueue<DialogScript> m_dialogs;
    QQueue<MessageBoxScript> m_boxScripts;
    QStringList m_events;
    QTime m_time = QTime(12, 34, 56);
    bool m_okByDefault = false;
    QString m_driveA = QStringLiteral("/nonexistent/drive-a");
    QDate m_date = QDate(1996, 1, 8);
    PrinterScript m_printer;
    QString m_startFailure;
    int m_endFailureAt = 0;
    QString m_endFailure;
    int m_pageHeight = 15840;
    QList<std::shared_ptr<QStringList>> m_jobs;
};

} // namespace shelfmark::test
