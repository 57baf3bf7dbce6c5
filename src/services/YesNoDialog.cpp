#include "YesNoDialog.h"

#include "Fonts.h"
#include "Platform.h"
#include "Twips.h"

#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace shelfmark {

YesNoDialog::YesNoDialog(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmNext"));
    setWindowTitle(programTitle());
    setFixedSize(twips(3795), twips(2250));
    move(twips(255), twips(1005));
    QPalette background = palette();
    background.setColor(QPalette::Window, QColor(255, 255, 128));
    setPalette(background);
    setAutoFillBackground(true);

    auto *image = new QLabel(this);
    image->setObjectName(QStringLiteral("Image1"));
    image->setGeometry(twipsRect(120, 360, 510, 510));
    image->setFrameStyle(QFrame::Box | QFrame::Plain);
    image->setAlignment(Qt::AlignCenter);
    image->setPixmap(QIcon(QStringLiteral(":/images/dlg-question.svg")).pixmap(32, 32));

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(twipsRect(840, 240, 2775, 1095));
    Label1->setFont(programFont(Face::SansSerif, 9.75, true));
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto makeButton = [this](const char *name, const QString &caption, int left,
                             const QString &answer) {
        auto *button = new QPushButton(caption, this);
        button->setObjectName(QString::fromLatin1(name));
        button->setGeometry(twipsRect(left, 1560, 1100, 500));
        button->setFont(programFont(Face::Arial, 9.75, true));
        // Neither button answers Enter or Esc on its own.
        button->setAutoDefault(false);
        button->setDefault(false);
        connect(button, &QPushButton::clicked, this, [this, answer] {
            Label2->setText(answer);
            hide();
        });
        return button;
    };
    Command1 = makeButton("Command1", QStringLiteral("&Yes"), 480, QStringLiteral("Yes"));
    Command2 = makeButton("Command2", QStringLiteral("&No"), 2160, QStringLiteral("No"));

    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(twipsRect(480, 2400, 1695, 255));

    setTabOrder(Command1, Command2);
    Command1->setFocus();
}

void YesNoDialog::setQuestion(const QString &question) { Label1->setText(question); }

QString YesNoDialog::answer() const { return Label2->text(); }

void YesNoDialog::keyPressEvent(QKeyEvent *event)
{
    // No cancel button: Esc does not close the question.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

QString AskYesNo(Platform &platform, QWidget *parent, const QString &question)
{
    YesNoDialog dialog(parent);
    dialog.setQuestion(question);
    platform.runModal(dialog);
    return dialog.answer();
}

} // namespace shelfmark
