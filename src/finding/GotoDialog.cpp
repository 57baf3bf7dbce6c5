/*
 * Builds the window that asks for a record number: a line with the total, an editable list of
 * numbers, and two buttons. setRecordCount draws the total and the list from one count, and entry
 * hands back the text once OK has closed the dialog with Accepted. The text is passed on as it
 * stands, with no test here that it is a number or lies within the total.
 */
#include "GotoDialog.h"

#include "Colors.h"
#include "Fonts.h"
#include "PlainLabel.h"
#include "Twips.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringListModel>

namespace shelfmark {

GotoDialog::GotoDialog(Platform &platform, QWidget *parent)
    : DialogFrame(QStringLiteral("frmGoto"), Frame::TitleOnly, QRect(5775, 585, 3420, 3405),
                  parent),
      m_numbers(new QStringListModel(this))
{
    setAccessibleName(QStringLiteral("Go to record"));
    addPicture(QStringLiteral("Image1"), QStringLiteral(":/images/banner-goto.svg"), QSize(189, 60),
               QRect(240, 120, 2835, 900));
    addIcon(QStringLiteral("Image2"), QStringLiteral(":/images/dlg-goto.svg"),
            QRect(480, 360, 510, 510));
    addHeading(QStringLiteral("Label2"), QStringLiteral("Goto ...."), QRect(1200, 360, 1575, 495));

    lblTotal = new PlainLabel(this);
    lblTotal->setObjectName(QStringLiteral("lblTotal"));
    lblTotal->setGeometry(twipsRect(360, 1320, 2655, 375));
    lblTotal->setFont(programFont(Face::SansSerif, 12, true));
    lblTotal->setAlignment(Qt::AlignCenter);
    lblTotal->setFrameStyle(QFrame::Box | QFrame::Plain);
    lblTotal->setAutoFillBackground(true);
    setBackgroundColor(lblTotal, colors::paleYellow);
    setTextColor(lblTotal, colors::blue);

    auto *caption = new PlainLabel(QStringLiteral("Goto Record:"), this);
    caption->setObjectName(QStringLiteral("lblGotoRecord"));
    caption->setGeometry(twipsRect(480, 2100, 1455, 255));
    caption->setFont(programFont(Face::Serif, 9.75, true));
    setTextColor(caption, QColor(192, 0, 0));

    cboGoto = new QComboBox(this);
    cboGoto->setObjectName(QStringLiteral("cboGoto"));
    cboGoto->setEditable(true);
    // With another policy, Enter on a typed number could add it as an item; the rows have to stay
    // exactly 1 to count.
    cboGoto->setInsertPolicy(QComboBox::NoInsert);
    // A list model fills a hundred thousand numbers at once, where items would come one by one.
    cboGoto->setModel(m_numbers);
    cboGoto->setGeometry(twipsRect(1920, 2040, 1215, 300));
    setBackgroundColor(cboGoto, colors::lightGray);
    nameByCaption(*caption, *cboGoto);

    cmdOk = addButton(QStringLiteral("cmdOk"), QStringLiteral("&OK"), QRect(480, 2760, 1100, 500));
    Command1 = addButton(QStringLiteral("Command1"), QStringLiteral("&Help"),
                         QRect(1920, 2760, 1100, 500));
    setTabOrder(cboGoto, cmdOk);
    setTabOrder(cmdOk, Command1);

    connect(cmdOk, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    connectHelp(Command1, platform, QStringLiteral("Goto"));
    cboGoto->setFocus();
}

void GotoDialog::setRecordCount(qint32 count)
{
    lblTotal->setText(QStringLiteral("Total records: ") + QString::number(count));
    QStringList numbers;
    // reserve must not be given a negative size. A count of 0 or less skips the loop as well and
    // leaves the list empty.
    numbers.reserve(std::max(count, 0));
    for (qint32 n = 1; n <= count; ++n)
        numbers.append(QString::number(n));
    m_numbers->setStringList(numbers);
    // Comes after the refill, which may itself change the current row. With no row and no text
    // left over, OK without a choice gives an empty entry instead of the last number used.
    cboGoto->setCurrentIndex(-1);
    cboGoto->setEditText(QString());
}

// Picking a row copies its number into the edit line, so picked and typed numbers are both read
// from there.
QString GotoDialog::entry() const { return cboGoto->currentText(); }

} // namespace shelfmark
