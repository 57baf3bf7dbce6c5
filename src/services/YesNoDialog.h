#pragma once

#include "DialogFrame.h"

class QLabel;
class QPushButton;

namespace shelfmark {

class Platform;

// frmNext: a question with Yes and No. The answer is kept as the text of a label that lies
// below the visible part of the window, so it can be read after the dialog has hidden.
class YesNoDialog : public DialogFrame
{
    Q_OBJECT

public:
    explicit YesNoDialog(QWidget *parent = nullptr);

    void setQuestion(const QString &question);
    QString answer() const;

    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QPushButton *Command1 = nullptr;
    QPushButton *Command2 = nullptr;
};

// Asks the question in a fresh dialog and returns "Yes", "No", or the empty text when the
// dialog was closed from its window menu.
QString AskYesNo(Platform &platform, QWidget *parent, const QString &question);

} // namespace shelfmark
