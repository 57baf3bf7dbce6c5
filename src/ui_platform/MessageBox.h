#pragma once

#include "Platform.h"

#include <memory>

class QMessageBox;

namespace shelfmark {

// The one place a message box of the program is made: its text is plain text, so a quoted title
// or search text that looks like markup is shown as typed.
std::unique_ptr<QMessageBox> buildMessageBox(QWidget *parent, const QString &text,
                                             const QString &title, MessageIcon icon,
                                             MessageButtons buttons);

} // namespace shelfmark
