#pragma once

#include "DialogFrame.h"

class QLabel;
class QPushButton;

namespace shelfmark {

class Platform;

// What the question got: None when the dialog was closed from its window menu.
enum class YesNoAnswer { None, Yes, No };

// frmNext: a question with Yes and No. The buttons note the answer and hide the dialog, so it
// can be read after the dialog has hidden. Label2 lies below the visible part of the window
// and shows nothing.
class YesNoDialog : public DialogFrame
{
    Q_OBJECT

public:
    explicit YesNoDialog(QWidget *parent = nullptr);

    void setQuestion(const QString &question);
    YesNoAnswer answer() const { return m_answer; }

    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QPushButton *Command1 = nullptr;
    QPushButton *Command2 = nullptr;

private:
    YesNoAnswer m_answer = YesNoAnswer::None;
};

// Asks the question in a fresh dialog and returns the answer, None when the dialog was closed
// from its window menu.
YesNoAnswer AskYesNo(Platform &platform, QWidget *parent, const QString &question);

} // namespace shelfmark
