/*
 * Builds the search window and turns its boxes into the search to run. The check boxes are made
 * from searchModes(), and boxPlaces, checkBoxes and that table run in step by index, which is how
 * modeInForce gets from a checked box back to its mode. The text box stays hidden until the first
 * toggle calls boxClicked, which also locks the other boxes. Search closes the dialog with
 * Accepted, Cancel with Rejected and an emptied text.
 */
#include "SearchDialog.h"

#include "Colors.h"
#include "FieldBox.h"
#include "Fonts.h"
#include "PlainLabel.h"
#include "SearchMatch.h"
#include "Twips.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include <limits>

namespace shelfmark {
namespace {

const QColor darkBlue(0, 0, 128);

// Row and column of each box inside the frame, in the order of searchModes().
struct BoxPlace {
    int left, top, width;
};
// Entry i belongs to mode i, so reordering searchModes() means reordering this too. Entry 4,
// Description, sits at the foot of the right column (1320, 1440), and entry 5, Title keyword, at
// the top of it (1320, 360).
constexpr BoxPlace boxPlaces[] = {
    {120, 360, 1150},   {120, 720, 1150},  {120, 1080, 1150}, {120, 1440, 1150},
    {1320, 1440, 1850}, {1320, 360, 1850}, {1320, 720, 1850}, {1320, 1080, 1850},
};

} // namespace

SearchDialog::SearchDialog(Platform &platform, QWidget *parent)
    : DialogFrame(QStringLiteral("frmSearch"), Frame::TitleOnly, QRect(4905, 1005, 3945, 5535),
                  parent)
{
    setAccessibleName(QStringLiteral("Search"));
    addPicture(QStringLiteral("Image1"), QStringLiteral(":/images/banner-search.svg"),
               QSize(227, 60), QRect(240, 120, 3405, 900));
    addIcon(QStringLiteral("Image2"), QStringLiteral(":/images/dlg-search.svg"),
            QRect(480, 360, 510, 510));
    addHeading(QStringLiteral("Label1"), QStringLiteral("Search ...."),
               QRect(1200, 360, 2055, 495));

    const QFont captionFont = programFont(Face::Serif, 9.75, true);
    auto *frame = new QGroupBox(QStringLiteral("Search by:"), this);
    frame->setObjectName(QStringLiteral("fraSearchBy"));
    frame->setGeometry(twipsRect(360, 1320, 3255, 1935));
    frame->setFont(captionFont);
    setTextColor(frame, colors::darkRed);

    const std::span<const SearchMode> modes = searchModes();
    // boxPlaces and checkBoxes hold exactly eight entries and are indexed by mode: a mode added to
    // searchModes() needs a place and a slot as well.
    for (size_t i = 0; i < modes.size(); ++i) {
        auto *box = new QCheckBox(QString::fromLatin1(modes[i].caption), frame);
        box->setObjectName(QString::fromLatin1(modes[i].box));
        // A child box would otherwise inherit the bold caption font just set on the frame, so each
        // gets one made from the dialog's font.
        box->setFont(ownFont(font()));
        setTextColor(box, darkBlue);
        const BoxPlace &place = boxPlaces[i];
        box->setGeometry(twipsRect(place.left, place.top, place.width, 255));
        // Toggled, not clicked: a screen reader's toggle action switches a box without a click.
        connect(box, &QCheckBox::toggled, this, [this, box] { boxClicked(box); });
        checkBoxes[i] = box;
    }

    lblSearchFor = new PlainLabel(QStringLiteral("Search for:"), this);
    lblSearchFor->setObjectName(QStringLiteral("lblSearchFor"));
    lblSearchFor->setGeometry(twipsRect(360, 3480, 1095, 255));
    lblSearchFor->setFont(captionFont);
    setTextColor(lblSearchFor, colors::darkRed);
    lblSearchFor->hide();

    // A field box reads back every character as typed or pasted, as the record's boxes do; the
    // search text itself has no length limit.
    txtSearch = new FieldBox(std::numeric_limits<int>::max(), this);
    txtSearch->setObjectName(QStringLiteral("txtSearch"));
    txtSearch->setGeometry(twipsRect(360, 3720, 3255, 735));
    txtSearch->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtSearch->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    txtSearch->setTabChangesFocus(true);
    setTextColor(txtSearch, darkBlue);
    txtSearch->hide();
    nameByCaption(*lblSearchFor, *txtSearch);

    Command1 = addButton(QStringLiteral("Command1"), QStringLiteral("&Search"),
                         QRect(240, 4800, 1100, 500));
    Command2 = addButton(QStringLiteral("Command2"), QStringLiteral("&Cancel"),
                         QRect(1440, 4800, 1100, 500));
    Command3 = addButton(QStringLiteral("Command3"), QStringLiteral("&Help"),
                         QRect(2640, 4800, 1100, 500));

    // The left column, Description, then Publisher, Title and Author keyword, as users know it.
    QWidget *order[] = {txtSearch,     checkBoxes[0], checkBoxes[1], checkBoxes[2],
                        checkBoxes[3], checkBoxes[4], checkBoxes[7], checkBoxes[5],
                        checkBoxes[6], Command1,      Command2,      Command3};
    // Links neighbours in pairs: twelve widgets give eleven links, the last from Command2 to
    // Command3.
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);

    connect(Command1, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    connect(Command2, &QPushButton::clicked, this, [this] {
        // Leaves a cancelled dialog with nothing to look for. The boxes keep their state, so
        // modeInForce() can still return a mode after Cancel.
        txtSearch->clear();
        done(QDialog::Rejected);
    });
    connectHelp(Command3, platform, QStringLiteral("Search"));
}

void SearchDialog::boxClicked(QCheckBox *clicked)
{
    // Runs on unchecking as well as checking, and nothing here enables a box again. If the user
    // checks a box and then unchecks it, the others stay locked, the text box stays in view and
    // modeInForce() returns null.
    for (QCheckBox *box : checkBoxes) {
        if (box != clicked)
            box->setEnabled(false);
    }
    lblSearchFor->show();
    txtSearch->show();
    // Follows show(), because a hidden widget cannot hold the keyboard focus.
    txtSearch->setFocus();
}

// The lowest index wins should several boxes be checked from code: with 0 and 5 checked the mode
// is Title, not Title keyword. The pointer leads into the static table behind searchModes(), so it
// stays valid after the dialog is gone.
const SearchMode *SearchDialog::modeInForce() const
{
    for (size_t i = 0; i < checkBoxes.size(); ++i) {
        if (checkBoxes[i]->isChecked())
            return &searchModes()[i];
    }
    return nullptr;
}

QString SearchDialog::searchText() const { return txtSearch->text(); }

} // namespace shelfmark
