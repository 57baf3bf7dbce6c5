#include "UnattendedPlatform.h"

#include <QDialog>

namespace shelfmark {

MessageAnswer UnattendedPlatform::showMessage(QWidget *, const QString &text, const QString &title,
                                              MessageIcon, MessageButtons buttons, const QString &)
{
    ++m_shown;
    // One line a message, so that a script can read them; the lines of its text stay apart.
    QString line = text;
    line.replace(u'\n', QStringLiteral(" | "));
    m_err << "message: " << title << ": " << line << '\n';
    m_err.flush();
    return buttons == MessageButtons::YesNo ? MessageAnswer::No : MessageAnswer::Ok;
}

int UnattendedPlatform::runModal(QDialog &dialog)
{
    ++m_shown;
    m_err << "dialog: " << dialog.objectName() << " (cancelled)\n";
    m_err.flush();
    return QDialog::Rejected;
}

} // namespace shelfmark
