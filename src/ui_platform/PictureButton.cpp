/*
 * Gives a key or an assistive press the same mousePressed, mouseReleased and clicked signals as a
 * left click. click() is pressDown() then release(true), and m_down pairs the halves so that
 * neither is reported twice.
 */
#include "PictureButton.h"

#include "ButtonPanelAccessible.h"

#include <QPainter>

namespace shelfmark {

PictureButton::PictureButton(QWidget *parent) : EventLabel(parent)
{
    installButtonPanelAccessibility();
}

void PictureButton::click()
{
    pressDown();
    release(true);
}

void PictureButton::pressDown()
{
    if (!isEnabled() || m_down)
        return;
    m_down = true;
    emit mousePressed(Qt::LeftButton);
}

void PictureButton::release(bool clicks)
{
    if (!m_down)
        return;
    m_down = false;
    emit mouseReleased(Qt::LeftButton, mapToGlobal(rect().center()));
    if (clicks && isEnabled())
        emit clicked();
}

void PictureButton::setFocusShown(bool shown)
{
    if (shown == m_focusShown)
        return;
    m_focusShown = shown;
    update();
}

void PictureButton::paintEvent(QPaintEvent *event)
{
    EventLabel::paintEvent(event);
    if (!m_focusShown)
        return;
    // A dotted frame inside the button's raised edge, one pixel on and one off.
    QPainter painter(this);
    QPen dotted(Qt::black, 1);
    dotted.setDashPattern({1.0, 1.0});
    painter.setPen(dotted);
    // drawRect() reaches one pixel past the given width: in a 20-pixel button the sides fall on 3
    // and 16, three pixels clear of either edge.
    painter.drawRect(rect().adjusted(3, 3, -4, -4));
}

} // namespace shelfmark
