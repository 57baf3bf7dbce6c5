/*
 * Builds the common base of the program's dialogs: window style, size, font, background, an
 * optional title bar drawn by the program, and helpers that add pictures, headings and buttons.
 * Children are placed from the top of the dialog, in twips, as if there were no title bar. The
 * first show moves them below the bar, and later resizes keep the group centred where the
 * compositor may grow the window. Key and close events are filtered so that a dialog can refuse to
 * be dismissed.
 */
#include "DialogFrame.h"

#include "CaptionBar.h"
#include "PlainLabel.h"
#include "PushButton.h"

#include "Colors.h"
#include "Fonts.h"
#include "HelpTopics.h"
#include "Platform.h"
#include "Twips.h"

#include <QCloseEvent>

#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

namespace shelfmark {
namespace {

Qt::WindowFlags flagsFor(DialogFrame::Frame frame)
{
    switch (frame) {
    case DialogFrame::Frame::TitleOnly:
        // CustomizeWindowHint switches off the default title bar buttons, so only the hints named
        // here apply and this style gets no close button.
        return Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    case DialogFrame::Frame::WithCloseBox:
        return Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
               | Qt::WindowCloseButtonHint;
    case DialogFrame::Frame::Borderless: return Qt::Dialog | Qt::FramelessWindowHint;
    }
    return Qt::Dialog;
}

} // namespace

// The given geometry is in twips and leaves out the program's own title bar, whose height is added
// afterwards. A title-only dialog also refuses close requests, see closeEvent().
DialogFrame::DialogFrame(const QString &name, Frame frame, const QRect &geometry, QWidget *parent)
    : QDialog(parent, flagsFor(frame)), m_closeRefused(frame == Frame::TitleOnly)
{
    setObjectName(name);
    setWindowTitle(programTitle());
    setModal(true);
    // The dialogs' fixed places were laid out for the small sans face of their time; the
    // desktop's own font (Cantarell 11, DejaVu Sans 10) would not fit the captions into them.
    setFont(programFont(Face::SansSerif, 8.25));
    move(twips(geometry.left()), twips(geometry.top()));
    setFixedSize(twips(geometry.width()), twips(geometry.height()));
    setBackground(colors::lightGray);
    if (frame != Frame::Borderless) {
        m_caption = addOwnCaption(this, frame == Frame::WithCloseBox);
        // Without a caption of its own the dialog keeps the plain size, and the later steps that
        // make room for the bar are skipped.
        if (m_caption)
            setFixedSize(width(), height() + CaptionBar::barHeight);
    }
    // Taken after the bar's height is added, since resizeEvent() centres the dialog as a whole,
    // bar included.
    m_ownSize = size();
    if (m_caption)
        m_caption->keepWithin(m_ownSize);
}

void DialogFrame::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // Only where the compositor may grow the dialog (a borderless one too).
    if (!ownCaptions())
        return;
    const QPoint centred = ownPlaceIn(size(), m_ownSize);
    // Children move by the change since the last resize, not by the full offset, which would add
    // up. If the offset goes from (100, 50) to (120, 60), they move by (20, 10).
    const QPoint moved = centred - m_centred;
    m_centred = centred;
    for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        // A child that is a window of its own has its position in screen coordinates, so it must
        // not be moved along with the controls.
        if (child != m_caption && !child->isWindow())
            child->move(child->pos() + moved);
    }
}

void DialogFrame::showEvent(QShowEvent *event)
{
    // The controls are laid out from the top of the dialog; its own title bar lies above them.
    if (m_caption && !m_contentsBelowCaption) {
        // This waits for the first show because subclasses add their controls after the base
        // constructor has run. The flag keeps a second show from moving them down again; a control
        // added after the first show has to allow for the bar itself.
        for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (child != m_caption && !child->isWindow())
                child->move(child->x(), child->y() + CaptionBar::barHeight);
        }
        m_contentsBelowCaption = true;
    }
    QDialog::showEvent(event);
    // Where a compositor may maximize the dialog all the same (CaptionBar.h).
    if (ownCaptions())
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

void DialogFrame::setBackground(const QColor &color) { setBackgroundColor(this, color); }

QLabel *DialogFrame::addPicture(const QString &name, const QString &resource, QSize pixels,
                                const QRect &place, bool bordered)
{
    auto *picture = new PlainLabel(this);
    picture->setObjectName(name);
    // The picture is rendered at a size in pixels, while place is in twips; the label centres the
    // one within the other.
    picture->setPixmap(QIcon(resource).pixmap(pixels));
    picture->setAlignment(Qt::AlignCenter);
    picture->setGeometry(twipsRect(place.left(), place.top(), place.width(), place.height()));
    if (bordered) {
        picture->setFrameStyle(QFrame::Box | QFrame::Plain);
        picture->setLineWidth(1);
    }
    return picture;
}

QLabel *DialogFrame::addIcon(const QString &name, const QString &resource, const QRect &place)
{
    return addPicture(name, resource, QSize(32, 32), place, true);
}

QLabel *DialogFrame::addHeading(const QString &name, const QString &text, const QRect &place)
{
    auto *heading = new PlainLabel(text, this);
    heading->setObjectName(name);
    heading->setGeometry(twipsRect(place.left(), place.top(), place.width(), place.height()));
    heading->setFont(programFont(Face::TimesNewRoman, 22.5, true, true));
    return heading;
}

QPushButton *DialogFrame::addButton(const QString &name, const QString &caption, const QRect &place)
{
    // Enter presses the button that has the focus, and never one behind the user's back.
    auto *button = new PushButton(caption, this);
    button->setObjectName(name);
    button->setFont(programFont(Face::Arial, 9.75, true));
    button->setGeometry(twipsRect(place.left(), place.top(), place.width(), place.height()));
    return button;
}

void DialogFrame::connectHelp(QPushButton *button, Platform &platform, const QString &keyword)
{
    // The platform is captured by reference and must outlive the dialog; the keyword is copied.
    // With the dialog as context, the connection ends when it is destroyed.
    connect(button, &QPushButton::clicked, this,
            [&platform, keyword] { ShowHelpTopic(platform, keyword); });
}

void DialogFrame::keyPressEvent(QKeyEvent *event)
{
    // QDialog would reject the dialog on Esc. Accepting the event here also keeps the key from
    // travelling on to a parent widget.
    if (!m_escapeCloses && event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void DialogFrame::closeEvent(QCloseEvent *event)
{
    // An ignored close event leaves the dialog open, even when the request comes from the window
    // manager rather than from a button.
    if (m_closeRefused)
        event->ignore();
    else
        QDialog::closeEvent(event);
}

} // namespace shelfmark
