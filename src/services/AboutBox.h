#pragma once

#include "DialogFrame.h"

namespace shelfmark {

// frmAbout: a borderless picture of the product's name and version; a click anywhere on it
// closes it, and so do Esc, Enter and Space.
class AboutBox : public DialogFrame
{
    Q_OBJECT

public:
    explicit AboutBox(QWidget *parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};

} // namespace shelfmark
