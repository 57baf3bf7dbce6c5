/*
 * Builds a question box and runs it for a caller. AskYesNo puts the text in Label1, has the
 * platform run the dialog, and reads m_answer once runModal returns. Only a click on one of the
 * two buttons changes m_answer.
 */
#include "YesNoDialog.h"

#include "Colors.h"
#include "Fonts.h"
#include "PlainLabel.h"
#include "Platform.h"
#include "Twips.h"

#include <QLabel>
#include <QPushButton>

namespace shelfmark {

YesNoDialog::YesNoDialog(QWidget *parent)
    : DialogFrame(QStringLiteral("frmNext"), Frame::WithCloseBox, QRect(255, 1005, 3795, 2250),
                  parent)
{
    setAccessibleName(QStringLiteral("Question"));
    setBackground(colors::paleYellow);
    addIcon(QStringLiteral("Image1"), QStringLiteral(":/images/dlg-question.svg"),
            QRect(120, 360, 510, 510));

    Label1 = new PlainLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(twipsRect(840, 240, 2775, 1095));
    Label1->setFont(programFont(Face::SansSerif, 9.75, true));
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // Neither button answers Enter or Esc unless it has the focus.
    auto answerWith = [this](QPushButton *button, YesNoAnswer answer) {
        connect(button, &QPushButton::clicked, this, [this, answer] {
            // Stored before hiding, because hiding a QDialog ends its modal loop and the caller
            // may then read the answer.
            m_answer = answer;
            hide();
        });
    };
    Command1 =
        addButton(QStringLiteral("Command1"), QStringLiteral("&Yes"), QRect(480, 1560, 1100, 500));
    answerWith(Command1, YesNoAnswer::Yes);
    Command2 =
        addButton(QStringLiteral("Command2"), QStringLiteral("&No"), QRect(2160, 1560, 1100, 500));
    answerWith(Command2, YesNoAnswer::No);

    // Below the visible part of the window; the answer itself is m_answer.
    Label2 = new PlainLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    // The top, at 2400 twips, is past the window's height of 2250.
    Label2->setGeometry(twipsRect(480, 2400, 1695, 255));

    setTabOrder(Command1, Command2);
    // Enter pressed straight away therefore answers Yes; Tab moves on to No.
    Command1->setFocus();
}

void YesNoDialog::setQuestion(const QString &question) { Label1->setText(question); }

YesNoAnswer AskYesNo(Platform &platform, QWidget *parent, const QString &question)
{
    YesNoDialog dialog(parent);
    dialog.setQuestion(question);
    platform.runModal(dialog);
    // Still None when no button was clicked, so callers must not take "not No" for Yes.
    return dialog.answer();
}

} // namespace shelfmark
