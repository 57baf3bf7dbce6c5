/*
 * Gives the toolbar and the surfaces around it their reaction to the mouse. The constructor wires
 * everything once; from then on, label signals and the moves caught by eventFilter lead to
 * ShowButtonHint or ClearButtonHints, which share lblStatus and the captions. A hint hides
 * lblStatus3, which comes back when the pointer reaches bare canvas. Apart from that, double
 * clicks add up in m_logoClickCount, whose exact value decides when the logos change places.
 */
#include "ToolbarFeedback.h"

#include "CommandTable.h"
#include "MainWindowUi.h"

#include "EventLabel.h"
#include "FieldBox.h"
#include "IndexList.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPushButton>

#include <limits>

namespace shelfmark {
ToolbarFeedback::ToolbarFeedback(MainWindowUi &ui, QObject *parent) : QObject(parent), m_ui(ui)
{
    for (ToolbarButton &button : m_ui.toolbar)
        connectButton(button);

    auto clearsOnMove = [this](EventLabel *label) {
        connect(label, &EventLabel::mouseMoved, this, &ToolbarFeedback::ClearButtonHints);
    };
    clearsOnMove(m_ui.picToolbar);
    clearsOnMove(m_ui.imgLogo);
    for (ToolbarButton &button : m_ui.toolbar)
        clearsOnMove(button.caption);
    for (EventLabel *caption : m_ui.lblLabel)
        clearsOnMove(caption);

    // Scroll areas report moves on their viewports.
    m_ui.lstContents->viewport()->setMouseTracking(true);
    m_ui.lstContents->viewport()->installEventFilter(this);
    for (Field field :
         {Field::Title, Field::Author, Field::Publisher, Field::Description, Field::ISBN}) {
        // Without tracking, Qt reports moves only while a mouse button is held, and a hint would
        // stay up as the pointer crosses the box.
        m_ui.box(field)->viewport()->setMouseTracking(true);
        m_ui.box(field)->viewport()->installEventFilter(this);
    }
    m_ui.canvas->installEventFilter(this);

    // The logo exchange.
    for (EventLabel *caption : m_ui.lblLabel)
        connect(caption, &EventLabel::doubleClicked, this, [this] { addToLogoCount(1); });
    // The test is for exactly 13 and is made only here, so a double click on the logo must
    // complete the sum: one on a caption and three on the logo give 1 + 4 + 4 + 4 = 13.
    connect(m_ui.imgLogo, &EventLabel::doubleClicked, this, [this] {
        addToLogoCount(4);
        if (m_logoClickCount == 13) {
            m_ui.imgLogo->hide();
            m_ui.imgLogo2->setEnabled(true);
            m_ui.imgLogo2->show();
        }
    });
    connect(m_ui.imgLogo2, &EventLabel::clicked, this, [this] {
        // One more double click on a caption takes 13 to 14, and a click then brings the first
        // logo back.
        if (m_logoClickCount == 14) {
            m_ui.imgLogo->show();
            m_ui.imgLogo2->setEnabled(false);
            m_ui.imgLogo2->hide();
        }
    });
    connect(m_ui.imgStatus, &EventLabel::doubleClicked, this,
            &ToolbarFeedback::resetLogoClickCount);
}

void ToolbarFeedback::connectButton(ToolbarButton &button)
{
    // The lambdas below keep a reference to the entry, so the entries of m_ui.toolbar must stay
    // where they are while these connections live.
    EventLabel *picture = button.button;
    connect(picture, &EventLabel::mousePressed, this,
            [&button](Qt::MouseButton) { button.button->setPixmap(button.down->pixmap()); });
    connect(picture, &EventLabel::mouseReleased, this, [&button](Qt::MouseButton, const QPoint &) {
        button.button->setPixmap(button.up->pixmap());
    });
    connect(picture, &EventLabel::mouseMoved, this, [this, &button] { ShowButtonHint(button); });
    // Connected before the command itself, so the released picture is on screen first. A
    // command that opens a dialog or a message hides its caption before it runs.
    connect(picture, &EventLabel::clicked, this, [&button] {
        if (button.command->hidesCaption)
            button.caption->hide();
        // Paints at once; update() would wait for the event loop, which the command could hold up.
        button.button->repaint();
    });
}

void ToolbarFeedback::ShowButtonHint(ToolbarButton &button)
{
    m_ui.lblStatus3->hide();
    m_ui.lblStatus->setText(button.hint);
    // Entries are compared by address, so button must be the element of m_ui.toolbar itself; a
    // copy would match none and leave no caption showing.
    for (ToolbarButton &other : m_ui.toolbar)
        other.caption->setVisible(&other == &button);
}

void ToolbarFeedback::ClearButtonHints()
{
    m_ui.lblStatus->setText(QString());
    for (ToolbarButton &button : m_ui.toolbar)
        button.caption->hide();
}

void ToolbarFeedback::addToLogoCount(int amount)
{
    // Stays at the largest value instead of wrapping round to negative counts.
    const int sum = int(m_logoClickCount) + amount;
    // The sum is taken in int, so 32765 + 4 gives 32769 and is then cut to 32767.
    m_logoClickCount = static_cast<qint16>(std::min(sum, int(std::numeric_limits<qint16>::max())));
}

// Returns false for moves, so the watched widget still receives them.
bool ToolbarFeedback::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::MouseMove)
        return QObject::eventFilter(watched, event);
    if (watched == m_ui.canvas) {
        // Moves that children pass up arrive here too; only the bare background counts.
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (!m_ui.canvas->childAt(mouse->position().toPoint())) {
            ClearButtonHints();
            m_ui.lblStatus3->show();
        }
        return false;
    }
    ClearButtonHints();
    return false;
}

} // namespace shelfmark
