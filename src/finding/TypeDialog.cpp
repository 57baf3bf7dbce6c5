/*
 * Offers the types from TypeList() in a list that takes no typing and reports the one picked. The
 * list starts with nothing chosen, so chosenType() can tell a pick from a bare OK; the dialog
 * closes with Accepted in both cases.
 */
#include "TypeDialog.h"

#include "Colors.h"
#include "PlainLabel.h"
#include "Twips.h"
#include "TypeList.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace shelfmark {

TypeDialog::TypeDialog(Platform &platform, QWidget *parent)
    : DialogFrame(QStringLiteral("frmType"), Frame::TitleOnly, QRect(1080, 1485, 3945, 3105),
                  parent)
{
    setAccessibleName(QStringLiteral("Display by type"));
    QLabel *banner =
        addPicture(QStringLiteral("Image1"), QStringLiteral(":/images/banner-type.svg"),
                   QSize(227, 60), QRect(240, 120, 3525, 900));
    banner->setScaledContents(true);
    addIcon(QStringLiteral("Image2"), QStringLiteral(":/images/dlg-type.svg"),
            QRect(480, 360, 510, 510));
    QLabel *heading = addHeading(QStringLiteral("Label1"), QStringLiteral("Display Type"),
                                 QRect(1100, 360, 2535, 495));

    cboType = new QComboBox(this);
    cboType->setObjectName(QStringLiteral("cboType"));
    // Without an edit line, the text read by chosenType() can only be an entry of the list.
    cboType->setEditable(false);
    cboType->setGeometry(twipsRect(720, 1200, 2535, 300));
    setBackgroundColor(cboType, colors::lightGray);
    // The list has no caption of its own: the heading says what it chooses.
    nameByCaption(*heading, *cboType);
    cboType->addItems(TypeList());
    // A combo box that is not editable makes its first item current when an empty list is filled.
    // Without this line, OK with no pick would return the first type.
    cboType->setCurrentIndex(-1);

    Command1 =
        addButton(QStringLiteral("Command1"), QStringLiteral("&OK"), QRect(600, 2280, 1100, 500));
    Command2 = addButton(QStringLiteral("Command2"), QStringLiteral("&Help"),
                         QRect(2160, 2280, 1100, 500));
    setTabOrder(cboType, Command1);
    setTabOrder(Command1, Command2);

    connect(Command1, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    connectHelp(Command2, platform, QStringLiteral("Display Type"));
    cboType->setFocus();
}

QString TypeDialog::chosenType() const
{
    // The index is -1 until something is picked, and that decides the empty result.
    return cboType->currentIndex() < 0 ? QString() : cboType->currentText();
}

} // namespace shelfmark
