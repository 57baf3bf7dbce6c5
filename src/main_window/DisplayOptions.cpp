/*
 * Turns the check marks of the Options menu into changes of the window's controls. The constructor
 * connects the items to handlers, which read the marks and apply them to fonts and colours or,
 * through place() and the placement tables, to visibility and geometry. The marks are the only
 * state kept here, so editing mode can ask for the clock's colour and the toolbar area again when
 * it ends.
 */
#include "DisplayOptions.h"

#include "Colors.h"
#include "EventLabel.h"
#include "FieldBox.h"
#include "IndexList.h"
#include "MainWindowUi.h"
#include "ShapeOutline.h"
#include "Twips.h"

#include <QAction>
#include <QApplication>

#include <span>

namespace shelfmark {
namespace {

// What becomes of one control when an option changes: shown or hidden, and where its top edge
// and its height go (in twips; -1 leaves them).
struct Placement {
    const char *control;
    bool visible;
    int top = -1;
    int height = -1;
};

// Showing the toolbar again puts the caption and the list 30 twips off where the window starts.
constexpr Placement kToolbarShown[] = {
    {"picToolbar", true}, {"lblLabel(8)", true, 3000}, {"lstContents", true, 3240, 3150},
    {"Shape10", true},    {"Shape11", false},
};
// The caption and the list rise by 1200 twips and the list grows by 1300, so its bottom edge goes
// from 3240 + 3150 = 6390 to 2040 + 4450 = 6490.
constexpr Placement kToolbarHidden[] = {
    {"picToolbar", false}, {"lblLabel(8)", true, 1800}, {"lstContents", true, 2040, 4450},
    {"Shape10", false},    {"Shape11", true},
};
// The clock, lblStatus3, is in neither status table: colourClock() grays it instead of hiding it.
constexpr Placement kStatusShown[] = {
    {"lblRecord", true},
    {"lblStatus", true},
    {"lblStatus2", true},
    {"imgStatus", true},
};
constexpr Placement kStatusHidden[] = {
    {"lblRecord", false},
    {"lblStatus", false},
    {"lblStatus2", false},
    {"imgStatus", false},
};

struct TextStyle {
    const char *item;
    bool bold;
    bool italic;
};
constexpr TextStyle kTextStyles[] = {
    {"mnuOptionNormal", false, false},
    {"mnuOptionBold", true, false},
    {"mnuOptionItalic", false, true},
};

void place(QWidget *canvas, std::span<const Placement> placements)
{
    for (const Placement &placement : placements) {
        // Looked up by object name anywhere below the canvas. The pointer is used at once, so each
        // name in the tables must belong to a widget there.
        auto *control = canvas->findChild<QWidget *>(QString::fromLatin1(placement.control));
        // Zero is a real position; only a negative value skips the step.
        if (placement.top >= 0)
            control->move(control->x(), twips(placement.top));
        if (placement.height >= 0)
            control->resize(control->width(), twips(placement.height));
        control->setVisible(placement.visible);
    }
}

} // namespace

DisplayOptions::DisplayOptions(MainWindowUi &ui) : m_ui(ui)
{
    // A checkable item has already changed its mark when triggered; each handler reads the
    // new mark (or, for the text style, sets all three).
    for (const TextStyle &style : kTextStyles) {
        connect(m_ui.action(QString::fromLatin1(style.item)), &QAction::triggered, this,
                [this, style] { chooseTextStyle(style.bold, style.italic); });
    }
    connect(m_ui.action(QStringLiteral("mnuOptionIndex")), &QAction::triggered, this,
            &DisplayOptions::toggleIndexBold);
    connect(m_ui.action(QStringLiteral("mnuOptionToolbar")), &QAction::triggered, this,
            &DisplayOptions::placeToolbar);
    connect(m_ui.action(QStringLiteral("mnuOptionStatus")), &QAction::triggered, this,
            &DisplayOptions::placeStatusLine);
    connect(m_ui.action(QStringLiteral("mnuOptionWhite")), &QAction::triggered, this,
            &DisplayOptions::toggleWhiteBackground);
}

bool DisplayOptions::toolbarShown() const
{
    return m_ui.action(QStringLiteral("mnuOptionToolbar"))->isChecked();
}

bool DisplayOptions::statusLineShown() const
{
    return m_ui.action(QStringLiteral("mnuOptionStatus"))->isChecked();
}

void DisplayOptions::showToolbarArea()
{
    // Only shows, never hides: EditingMode::enter() has hidden the panel and both outlines before,
    // so just what matches the mark comes back. Positions are not touched.
    if (toolbarShown()) {
        m_ui.picToolbar->show();
        m_ui.Shape10->show();
    } else {
        m_ui.Shape11->show();
    }
}

void DisplayOptions::colourClock()
{
    setTextColor(m_ui.lblStatus3, statusLineShown()
                                      ? QApplication::palette().color(QPalette::WindowText)
                                      : colors::lightGray);
}

void DisplayOptions::chooseTextStyle(bool bold, bool italic)
{
    // setChecked() emits toggled, not triggered, so this does not call itself. Bold passes true
    // and false, which matches only the mnuOptionBold row; choosing it again restores any mark the
    // click took away.
    for (const TextStyle &style : kTextStyles)
        m_ui.action(QString::fromLatin1(style.item))
            ->setChecked(style.bold == bold && style.italic == italic);
    for (FieldBox *box : m_ui.boxes) {
        // Changing a copy of the box's own font keeps its family and size.
        QFont font = box->font();
        font.setBold(bold);
        font.setItalic(italic);
        box->setFont(font);
    }
}

void DisplayOptions::toggleIndexBold()
{
    QFont font = m_ui.lstContents->font();
    font.setBold(m_ui.action(QStringLiteral("mnuOptionIndex"))->isChecked());
    m_ui.lstContents->setFont(font);
}

void DisplayOptions::toggleWhiteBackground()
{
    const QColor colour =
        m_ui.action(QStringLiteral("mnuOptionWhite"))->isChecked() ? colors::white : colors::cyan;
    setBackgroundColor(m_ui.lstContents, colour);
    for (FieldBox *box : m_ui.boxes)
        setBackgroundColor(box, colour);
}

void DisplayOptions::placeToolbar()
{
    if (toolbarShown())
        place(m_ui.canvas, kToolbarShown);
    else
        place(m_ui.canvas, kToolbarHidden);
}

void DisplayOptions::placeStatusLine()
{
    if (statusLineShown())
        place(m_ui.canvas, kStatusShown);
    else
        place(m_ui.canvas, kStatusHidden);
    // The clock's colour depends on the same mark, so it has to follow here.
    colourClock();
}

} // namespace shelfmark
