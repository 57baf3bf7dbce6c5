/*
 * Lays out the print dialog at fixed places and keeps its controls consistent while the user
 * chooses; it prints nothing and leaves the choices in the controls. The constructor builds the
 * frames first, then the controls inside them, sets the starting state by hand and connects the
 * signals last, so no slot runs during setup. From then on the toggles of "All" and "Specific
 * Record" enable or disable the controls that depend on them. The Cancel button and a window close
 * share one path that hides the heading, which is the state cancelled() reads back.
 */
#include "PrintDialog.h"

#include "Colors.h"
#include "FieldNames.h"
#include "Fonts.h"
#include "PlainLabel.h"
#include "Twips.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <iterator>

namespace shelfmark {

PrintDialog::PrintDialog(Platform &platform, QWidget *parent)
    : DialogFrame(QStringLiteral("frmPrint"), Frame::TitleOnly, QRect(4890, 480, 4500, 6315),
                  parent),
      m_platform(platform)
{
    setAccessibleName(QStringLiteral("Print"));
    addPicture(QStringLiteral("Image1"), QStringLiteral(":/images/banner-print.svg"),
               QSize(258, 60), QRect(360, 120, 3870, 900));
    addIcon(QStringLiteral("Image2"), QStringLiteral(":/images/dlg-print.svg"),
            QRect(600, 360, 510, 510));
    lblPrint1 = addHeading(QStringLiteral("lblPrint1"), QStringLiteral("Print ...."),
                           QRect(1440, 360, 1575, 495));

    const QFont captionFont = programFont(Face::Serif, 9.75, true);
    auto inCaptionStyle = [&](QWidget *widget) {
        widget->setFont(captionFont);
        setTextColor(widget, colors::darkRed);
    };
    // Places are in twips, 1440 to the inch: the print frame's width of 2295 is 153 pixels at 96
    // dots per inch.
    auto frame = [&](const char *name, const char *caption, const QRect &place) {
        auto *box = new QGroupBox(QString::fromLatin1(caption), this);
        box->setObjectName(QString::fromLatin1(name));
        box->setGeometry(twipsRect(place.left(), place.top(), place.width(), place.height()));
        inCaptionStyle(box);
        return box;
    };
    auto label = [&](const char *name, const char *caption, const QRect &place) {
        auto *text = new PlainLabel(QString::fromLatin1(caption), this);
        text->setObjectName(QString::fromLatin1(name));
        text->setGeometry(twipsRect(place.left(), place.top(), place.width(), place.height()));
        inCaptionStyle(text);
        return text;
    };
    // The frame's caption style stays on the frame; its own controls use the dialog's font.
    auto inFrame = [&](QWidget *control, const char *name, const QRect &place) {
        control->setObjectName(QString::fromLatin1(name));
        control->setFont(ownFont(font()));
        setTextColor(control, Qt::black);
        // The place counts from the corner of the group box that is the control's parent, not from
        // the dialog's.
        control->setGeometry(twipsRect(place.left(), place.top(), place.width(), place.height()));
    };
    // Needs fraPrint to exist already. Sharing that parent also makes the radio buttons exclusive:
    // checking one unchecks the other.
    auto option = [&](const char *name, const char *caption, int top) {
        auto *button = new QRadioButton(QString::fromLatin1(caption), fraPrint);
        inFrame(button, name, QRect(240, top, 1935, 255));
        return button;
    };
    auto choice = [&](const char *name, const char *caption, int left, int top, int width) {
        auto *box = new QCheckBox(QString::fromLatin1(caption), fraChoice);
        inFrame(box, name, QRect(left, top, width, 255));
        // The boxes start disabled to match "All", which starts checked.
        box->setEnabled(false);
        return box;
    };

    fraPrint = frame("fraPrint", "Print:", QRect(360, 1200, 2295, 1215));
    optCurrent = option("optCurrent", "Current Record", 360);
    optSpecific = option("optSpecific", "Specific Record", 720);
    optCurrent->setChecked(true);

    lblPrint2 = label("lblPrint2", "Copies:", QRect(2880, 1200, 855, 255));
    cboCopies = new QComboBox(this);
    cboCopies->setObjectName(QStringLiteral("cboCopies"));
    // An editable box can hold any typed text, so the number of copies is not limited to the
    // listed 1 to 20 and may not be a number at all.
    cboCopies->setEditable(true);
    cboCopies->setInsertPolicy(QComboBox::NoInsert);
    cboCopies->setGeometry(twipsRect(2880, 1440, 975, 300));
    for (int copies = 1; copies <= 20; ++copies)
        cboCopies->addItem(QString::number(copies));
    cboCopies->setCurrentIndex(0);
    nameByCaption(*lblPrint2, *cboCopies);

    lblPrint3 = label("lblPrint3", "Record:", QRect(2880, 1890, 735, 255));
    lblPrint3->setEnabled(false);
    txtRecord = new QLineEdit(this);
    txtRecord->setObjectName(QStringLiteral("txtRecord"));
    txtRecord->setGeometry(twipsRect(2880, 2130, 975, 285));
    setBackgroundColor(txtRecord, colors::lightGray);
    txtRecord->setEnabled(false);
    nameByCaption(*lblPrint3, *txtRecord);

    fraChoice = frame("fraChoice", "Include:", QRect(360, 2520, 3735, 2295));
    chkTitle = choice("chkTitle", fieldNames(Field::Title).caption, 240, 360, 1095);
    chkAuthor = choice("chkAuthor", fieldNames(Field::Author).caption, 240, 720, 1095);
    chkYear = choice("chkYear", fieldNames(Field::Year).caption, 240, 1080, 1095);
    chkPublisher = choice("chkPublisher", fieldNames(Field::Publisher).caption, 240, 1440, 1095);
    chkDescription =
        choice("chkDescription", fieldNames(Field::Description).caption, 240, 1800, 1335);
    chkISBN = choice("chkISBN", fieldNames(Field::ISBN).caption, 2160, 360, 1095);
    chkType = choice("chkType", fieldNames(Field::Type).caption, 2160, 720, 1095);
    chkPages = choice("chkPages", fieldNames(Field::Pages).caption, 2160, 1080, 1455);
    chkPrice = choice("chkPrice", fieldNames(Field::Price).caption, 2160, 1440, 1095);
    chkAll = choice("chkAll", "All", 2160, 1800, 1095);
    // choice() left this box disabled like the others, but it is the one that unlocks them, so it
    // must be usable from the start.
    chkAll->setEnabled(true);
    chkAll->setChecked(true);

    chkPrintDateTime = new QCheckBox(QStringLiteral("Print date and time"), this);
    chkPrintDateTime->setObjectName(QStringLiteral("chkPrintDateTime"));
    chkPrintDateTime->setGeometry(twipsRect(360, 4920, 3495, 285));
    inCaptionStyle(chkPrintDateTime);

    Command1 =
        addButton(QStringLiteral("Command1"), QStringLiteral("&OK"), QRect(360, 5520, 1100, 500));
    Command2 = addButton(QStringLiteral("Command2"), QStringLiteral("&Cancel"),
                         QRect(1680, 5520, 1100, 500));
    Command3 = addButton(QStringLiteral("Command3"), QStringLiteral("&Help"),
                         QRect(3000, 5520, 1100, 500));

    // Controls that are disabled keep their place in this chain and are passed over by Tab until
    // they are enabled.
    QWidget *order[] = {cboCopies, optCurrent, optSpecific,  chkPrintDateTime, chkTitle,
                        chkAuthor, chkYear,    chkPublisher, chkDescription,   chkISBN,
                        chkType,   chkPages,   chkPrice,     chkAll,           txtRecord,
                        Command1,  Command2,   Command3};
    // Each call links one neighbouring pair, so the pairs must run from front to back; the 18
    // controls take 17 calls.
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        QWidget::setTabOrder(order[i], order[i + 1]);
    cboCopies->setFocus();

    // Toggled, as a screen reader's toggle action gives no click.
    connect(chkAll, &QCheckBox::toggled, this, &PrintDialog::allClicked);
    // One connection covers both radio buttons, since choosing optCurrent unchecks optSpecific and
    // sends false here.
    connect(optSpecific, &QRadioButton::toggled, this, &PrintDialog::specificToggled);
    connect(Command1, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    connect(Command2, &QPushButton::clicked, this, &PrintDialog::cancelPressed);
    connectHelp(Command3, m_platform, QStringLiteral("Print"));
}

// Asks for visibility relative to the dialog because isVisible() would be false for every child
// once the dialog has closed, making OK look like Cancel.
bool PrintDialog::cancelled() const { return !lblPrint1->isVisibleTo(this); }

// Leaves out chkAll: allClicked() would otherwise clear and disable the very box that was just
// checked.
QList<QCheckBox *> PrintDialog::fieldChoices() const
{
    return {chkTitle, chkAuthor, chkYear,  chkPublisher, chkDescription,
            chkISBN,  chkType,   chkPages, chkPrice};
}

// While "All" is checked the nine boxes are unchecked, so a reader must look at chkAll before
// them. Earlier picks are not restored: with Title and Year checked, checking "All" clears both,
// and unchecking it enables nine empty boxes.
void PrintDialog::allClicked(bool checked)
{
    for (QCheckBox *box : fieldChoices()) {
        if (checked)
            box->setChecked(false);
        box->setEnabled(!checked);
    }
}

// A typed record number stays in the box when the choice goes back to the current record, so it
// counts only while optSpecific is checked.
void PrintDialog::specificToggled(bool checked)
{
    lblPrint3->setEnabled(checked);
    // Must come before setFocus(), which does nothing on a disabled widget.
    txtRecord->setEnabled(checked);
    if (checked)
        txtRecord->setFocus();
}

void PrintDialog::cancelPressed()
{
    // Hidden before done(), so that whatever runs when the dialog finishes already sees
    // cancelled() as true. It stays true until something shows the heading again.
    lblPrint1->hide();
    done(QDialog::Rejected);
}

void PrintDialog::closeEvent(QCloseEvent *event)
{
    cancelPressed();
    event->accept();
}

} // namespace shelfmark
