/*
 * Lays out the form for a new record and decides whether what was typed may become one. The
 * constructor builds the inputs through small helpers, captions them, chains the tab order and
 * fills the two lists. Add and Cancel end in addPressed and cancelPressed, which settle m_accepted
 * first and call done last, so that a caller finds the answer in AddAccepted once the dialog has
 * closed. The typed values are not copied out here: they stay in the public boxes for the caller
 * to read.
 */
#include "AddDialog.h"

#include "BookRecord.h"
#include "Colors.h"
#include "FieldBox.h"
#include "Fonts.h"
#include "PlainLabel.h"
#include "Platform.h"
#include "Twips.h"
#include "TypeList.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <iterator>

namespace shelfmark {

AddDialog::AddDialog(Platform &platform, QWidget *parent)
    : DialogFrame(QStringLiteral("frmAdd"), Frame::TitleOnly, QRect(1920, 525, 6660, 6405), parent),
      m_platform(platform)
{
    setAccessibleName(QStringLiteral("Add a record"));
    // The icon and the heading lie inside the banner's rectangle (240 to 6330 across, 120 to 1035
    // down), so the banner comes first: Qt draws later siblings over earlier ones.
    addPicture(QStringLiteral("Image1"), QStringLiteral(":/images/banner-add.svg"), QSize(406, 61),
               QRect(240, 120, 6090, 915));
    addIcon(QStringLiteral("Image2"), QStringLiteral(":/images/dlg-add.svg"),
            QRect(480, 360, 510, 510));
    Label1 = addHeading(QStringLiteral("Label1"), QStringLiteral("Add ...."),
                        QRect(1200, 360, 1455, 495));

    const QFont captionFont = programFont(Face::Serif, 9.75, true);
    // Each caption names the box it stands beside.
    auto caption = [&](const char *name, const char *text, int left, int top, int width,
                       QWidget *box) {
        auto *label = new PlainLabel(QString::fromLatin1(text), this);
        label->setObjectName(QString::fromLatin1(name));
        label->setFont(captionFont);
        setTextColor(label, colors::darkRed);
        label->setGeometry(twipsRect(left, top, width, 255));
        // The box is taken by reference here, so it must be made before its caption is; the calls
        // below keep that order.
        nameByCaption(*label, *box);
    };
    auto lineBox = [&](const char *name, Field field, int left, int top, int width) {
        auto *box = new QLineEdit(this);
        box->setObjectName(QString::fromLatin1(name));
        // QLineEdit takes no characters past this limit, typed or pasted, so a value cannot
        // outgrow fieldWidth(field).
        box->setMaxLength(fieldWidth(field));
        box->setGeometry(twipsRect(left, top, width, 375));
        setBackgroundColor(box, colors::white);
        return box;
    };
    auto comboBox = [&](const char *name, bool editable, int left, int top, int width) {
        auto *combo = new QComboBox(this);
        combo->setObjectName(QString::fromLatin1(name));
        combo->setEditable(editable);
        // Text typed into the editable list stays in its edit line; without this, Enter would add
        // it to the choices.
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->setGeometry(twipsRect(left, top, width, 300));
        setBackgroundColor(combo, colors::lightGray);
        return combo;
    };

    txtTitle = lineBox("txtTitle", Field::Title, 1560, 1200, 4695);
    // A caption starts 120 twips below the top of a text box (1320 against 1200) but level with a
    // combo box (1800 for both parts of the year), so a box that moves needs its caption moved by
    // hand.
    caption("lblTitle", "Title:", 240, 1320, 1335, txtTitle);
    txtAuthor = lineBox("txtAuthor", Field::Author, 1560, 1800, 2655);
    caption("lblAuthor", "Author:", 240, 1920, 1335, txtAuthor);
    cboYear = comboBox("cboYear", true, 4920, 1800, 1215);
    caption("lblYear", "Year:", 4320, 1800, 735, cboYear);
    txtPublisher = lineBox("txtPublisher", Field::Publisher, 1560, 2400, 4695);
    caption("lblPublisher", "Publisher:", 240, 2520, 1335, txtPublisher);

    txtDescription = new FieldBox(fieldWidth(Field::Description), this);
    txtDescription->setObjectName(QStringLiteral("txtDescription"));
    txtDescription->setGeometry(twipsRect(1560, 3000, 4695, 1215));
    txtDescription->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setBackgroundColor(txtDescription, Qt::white);
    caption("lblDescription", "Description:", 240, 3120, 1335, txtDescription);

    txtISBN = lineBox("txtISBN", Field::ISBN, 1560, 4440, 2535);
    caption("lblISBN", "ISBN:", 240, 4560, 1335, txtISBN);
    txtPages = lineBox("txtPages", Field::Pages, 5520, 4440, 735);
    caption("lblPages", "No. of pages:", 4200, 4560, 1335, txtPages);
    cboType = comboBox("cboType", false, 1560, 5040, 2535);
    caption("lblType", "Type:", 240, 5040, 1335, cboType);
    txtPrice = lineBox("txtPrice", Field::Price, 4920, 5040, 1335);
    caption("lblPrice", "Price:", 4200, 5160, 1335, txtPrice);

    Command1 =
        addButton(QStringLiteral("Command1"), QStringLiteral("&Add"), QRect(1440, 5760, 1100, 495));
    Command2 = addButton(QStringLiteral("Command2"), QStringLiteral("&Cancel"),
                         QRect(2760, 5760, 1100, 495));
    Command3 = addButton(QStringLiteral("Command3"), QStringLiteral("&Help"),
                         QRect(4080, 5760, 1100, 500));

    QWidget *order[] = {txtTitle, txtAuthor, cboYear,  txtPublisher, txtDescription, txtISBN,
                        txtPages, cboType,   txtPrice, Command1,     Command2,       Command3};
    // setTabOrder links one pair at a time, so twelve widgets take eleven calls, and i + 1 keeps
    // the last pair inside the array. A new input belongs in order too, or Tab reaches it out of
    // turn.
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        QWidget::setTabOrder(order[i], order[i + 1]);

    connect(Command1, &QPushButton::clicked, this, &AddDialog::addPressed);
    connect(Command2, &QPushButton::clicked, this, &AddDialog::cancelPressed);
    connectHelp(Command3, m_platform, QStringLiteral("Add"));

    // Both lists start with nothing chosen.
    cboYear->addItems(YearList());
    // addItems on an empty combo box makes the first item current, so the choice is taken back
    // after filling, not before.
    cboYear->setCurrentIndex(-1);
    cboYear->setEditText(QString());
    cboType->addItems(TypeList());
    cboType->setCurrentIndex(-1);
    txtTitle->setFocus();
}

void AddDialog::addPressed()
{
    // Only blanks count as empty, as a stored title is trimmed of blanks and nothing else.
    QStringView title(txtTitle->text());
    while (title.endsWith(u' '))
        title.chop(1);
    if (title.isEmpty()) {
        m_platform.beep();
        m_platform.showMessage(
            this, QStringLiteral("The Title field cannot be empty ! This record is not added."),
            programTitle(), MessageIcon::Exclamation, MessageButtons::Ok);
        // Must come before done below, whose result code is picked by reading this through
        // AddAccepted.
        m_accepted = false;
    }
    // The dialog never stays open for a correction.
    done(AddAccepted() ? QDialog::Accepted : QDialog::Rejected);
}

void AddDialog::cancelPressed()
{
    // Set apart from the result code, because AddAccepted looks at this member and not at what
    // done was given.
    m_accepted = false;
    done(QDialog::Rejected);
}

} // namespace shelfmark
