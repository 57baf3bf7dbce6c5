#pragma once

#include "Platform.h"

namespace shelfmark {

class QtPlatform : public Platform
{
public:
    MessageAnswer showMessage(QWidget *parent, const QString &text, const QString &title,
                              MessageIcon icon, MessageButtons buttons) override;
    int runModal(QDialog &dialog) override;
    void beep() override;
    void setBusyPointer(bool busy) override;
    QTime currentTime() override;
};

} // namespace shelfmark
