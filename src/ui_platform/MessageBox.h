#pragma once

#include "Platform.h"

#include <memory>

class QMessageBox;

namespace shelfmark {

// The one place a message box of the program is made: its text is plain text, so a quoted title
// or search text that looks like markup is shown as typed. To a screen reader it is an alert
// (Qt's own) whose text is read out, named by its purpose (Platform::showMessage) or its kind.
std::unique_ptr<QMessageBox> buildMessageBox(QWidget *parent, const QString &text,
                                             const QString &title, MessageIcon icon,
                                             MessageButtons buttons,
                                             const QString &purpose = QString());

// The accessible name of a box without a purpose of its own.
QString messageKind(MessageIcon icon, MessageButtons buttons);

} // namespace shelfmark
