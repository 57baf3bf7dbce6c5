/*
 * Answers message boxes, dialogs and file choosers at once with the declining reply. Each call
 * first raises the count behind shown() and writes a line to the error stream; main turns a count
 * above zero into a failing exit status.
 */
#include "UnattendedPlatform.h"

#include <QDialog>

namespace shelfmark {

MessageAnswer UnattendedPlatform::showMessage(QWidget *, const QString &text, const QString &title,
                                              MessageIcon, MessageButtons buttons, const QString &)
{
    ++m_shown;
    m_err << "message: " << title << ": " << reportLine(text) << '\n';
    m_err.flush();
    // A button set other than YesNo is answered Ok.
    return buttons == MessageButtons::YesNo ? MessageAnswer::No : MessageAnswer::Ok;
}

QString UnattendedPlatform::reportLine(const QString &text)
{
    QString line = text;
    // "First\nSecond" becomes "First | Second".
    line.replace(u'\n', QStringLiteral(" | "));
    return line;
}

int UnattendedPlatform::runModal(QDialog &dialog)
{
    ++m_shown;
    m_err << "dialog: " << dialog.objectName() << " (cancelled)\n";
    m_err.flush();
    return QDialog::Rejected;
}

QString UnattendedPlatform::chooseFile(QWidget *, FileChoice, const QString &caption,
                                       const QString &, const QString &)
{
    ++m_shown;
    m_err << "file dialog: " << caption << " (cancelled)\n";
    return QString();
}

} // namespace shelfmark
