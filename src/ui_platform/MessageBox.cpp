#include "MessageBox.h"

#include <QMessageBox>

namespace shelfmark {

std::unique_ptr<QMessageBox> buildMessageBox(QWidget *parent, const QString &text,
                                             const QString &title, MessageIcon icon,
                                             MessageButtons buttons)
{
    auto box = std::make_unique<QMessageBox>(parent);
    box->setObjectName(QStringLiteral("messageBox"));
    box->setWindowTitle(title);
    box->setTextFormat(Qt::PlainText);
    box->setText(text);
    switch (icon) {
    case MessageIcon::Exclamation: box->setIcon(QMessageBox::Warning); break;
    case MessageIcon::Information: box->setIcon(QMessageBox::Information); break;
    case MessageIcon::Stop: box->setIcon(QMessageBox::Critical); break;
    }
    if (buttons == MessageButtons::YesNo) {
        box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box->setDefaultButton(QMessageBox::Yes);
    } else {
        box->setStandardButtons(QMessageBox::Ok);
    }
    return box;
}

} // namespace shelfmark
