/*
 * Takes the place of the user at message boxes, modal dialogs and file dialogs, and by default
 * hands out print jobs that write to memory. A box or dialog call first notes itself in m_events,
 * then takes its answer or script from the front of the matching queue, so these must be queued in
 * the order the program will ask. When the queue is empty the call still returns an answer, so the
 * program runs on instead of blocking.
 */
#include "ScriptedPlatform.h"

#include "MessageBox.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>

#include <QTest>

namespace shelfmark::test {
namespace {

QString iconName(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Exclamation: return QStringLiteral("exclamation");
    case MessageIcon::Information: return QStringLiteral("information");
    case MessageIcon::Stop: return QStringLiteral("stop");
    }
    return QString();
}

void failOnMarkupLabels(const QWidget &widget, const QString &what)
{
    const QStringList labels = ScriptedPlatform::markupLabels(widget);
    if (!labels.isEmpty())
        QTest::qFail(qPrintable(what + QStringLiteral(" reads markup in ")
                                + labels.join(QStringLiteral(", "))),
                     __FILE__, __LINE__);
}

} // namespace

QStringList ScriptedPlatform::markupLabels(const QWidget &widget)
{
    QStringList names;
    for (const QLabel *label : widget.findChildren<QLabel *>()) {
        // A QLabel is Qt::AutoText unless told otherwise and then guesses from its text whether
        // that is markup, so it is listed even if its present text holds no tags.
        if (!label->text().isEmpty() && label->textFormat() != Qt::PlainText)
            names.append(label->objectName());
    }
    return names;
}

QString ScriptedPlatform::describe(const QString &text, const QString &title, MessageIcon icon,
                                   MessageButtons buttons)
{
    // One arg() call with all four strings fills the places in a single pass, so a %1 inside a
    // title stays as it is. Stop with YesNo, title T and text Gone gives "message stop yes/no T:
    // Gone".
    return QStringLiteral("message %1 %2 %3: %4")
        .arg(iconName(icon),
             buttons == MessageButtons::YesNo ? QStringLiteral("yes/no") : QStringLiteral("ok"),
             title, text);
}

QStringList ScriptedPlatform::takeEvents()
{
    QStringList taken = m_events;
    m_events.clear();
    return taken;
}

QStringList ScriptedPlatform::messages() const
{
    QStringList shown;
    for (const QString &event : m_events) {
        if (event.startsWith(QLatin1String("message ")))
            shown.append(event);
    }
    return shown;
}

MessageAnswer ScriptedPlatform::showMessage(QWidget *, const QString &text, const QString &title,
                                            MessageIcon icon, MessageButtons buttons,
                                            const QString &purpose)
{
    const QString description = describe(text, title, icon, buttons);
    m_events.append(description);
    // The box the program would show, made but never opened.
    const std::unique_ptr<QMessageBox> box =
        buildMessageBox(nullptr, text, title, icon, buttons, purpose);
    failOnMarkupLabels(*box, QStringLiteral("message box"));
    // The script runs before the answer is looked up, so it may still queue the answer for this
    // very box.
    if (!m_boxScripts.isEmpty())
        m_boxScripts.dequeue()(*box);
    if (m_answers.isEmpty()) {
        // The OK default covers boxes with just an OK button; a yes/no question without a queued
        // answer still fails the test and gets No.
        if (!m_okByDefault || buttons != MessageButtons::Ok)
            QTest::qFail(qPrintable(QStringLiteral("unanswered ") + description), __FILE__,
                         __LINE__);
        return buttons == MessageButtons::Ok ? MessageAnswer::Ok : MessageAnswer::No;
    }
    return m_answers.dequeue();
}

int ScriptedPlatform::runModal(QDialog &dialog)
{
    m_events.append(QStringLiteral("dialog ") + dialog.objectName());
    failOnMarkupLabels(dialog, QStringLiteral("dialog ") + dialog.objectName());
    if (m_dialogs.isEmpty()) {
        QTest::qFail(qPrintable(QStringLiteral("unscripted dialog ") + dialog.objectName()),
                     __FILE__, __LINE__);
        dialog.reject();
        return dialog.result();
    }
    // The dialog is set up as if shown; the script fills it in and presses its buttons.
    dialog.setResult(0);
    // The script leaves the queue before it runs, so a dialog opened from within it takes the
    // following one.
    m_dialogs.dequeue()(dialog);
    return dialog.result();
}

QString ScriptedPlatform::chooseFile(QWidget *, FileChoice choice, const QString &caption,
                                     const QString &, const QString &)
{
    m_events.append(QStringLiteral("file dialog %1 %2")
                        .arg(QLatin1String(choice == FileChoice::Open ? "open" : "save"), caption));
    if (m_files.isEmpty()) {
        QTest::qFail(qPrintable(QStringLiteral("unscripted file dialog ") + caption), __FILE__,
                     __LINE__);
        return QString();
    }
    return m_files.dequeue();
}

void ScriptedPlatform::clearClipboard() { QGuiApplication::clipboard()->clear(); }

void ScriptedPlatform::setClipboardText(const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
}

QString ScriptedPlatform::clipboardText() { return QGuiApplication::clipboard()->text(); }

PrintJobStart ScriptedPlatform::startPrintJob()
{
    m_events.append(QStringLiteral("print job"));
    // A plugged-in printer goes before a refusal, and neither adds a log, so such starts do not
    // count towards failJobEnd().
    if (m_printer)
        return m_printer();
    if (!m_startFailure.isEmpty())
        return {nullptr, m_startFailure};
    m_jobs.append(std::make_shared<QStringList>());
    auto job = std::make_unique<RecordingPrintJob>(m_jobs.last(), m_pageHeight);
    // The new log is already in m_jobs, so jobs count from 1: after failJobEnd(2, reason) the
    // first job compares 2 with 1 and is left alone, the second is set to fail. The initial 0
    // matches no job.
    if (m_endFailureAt == m_jobs.size())
        job->failAtEnd(m_endFailure);
    return {std::move(job), QString()};
}

QList<QStringList> ScriptedPlatform::printedJobs() const
{
    QList<QStringList> jobs;
    // Copies the logs as they stand; what a running job writes later shows up in the next call.
    for (const auto &job : m_jobs)
        jobs.append(*job);
    return jobs;
}

} // namespace shelfmark::test
