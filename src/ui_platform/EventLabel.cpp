#include "EventLabel.h"

#include <QMouseEvent>

namespace shelfmark {

EventLabel::EventLabel(QWidget *parent) : PlainLabel(parent) { setMouseTracking(true); }

void EventLabel::mousePressEvent(QMouseEvent *event)
{
    m_secondClick = false;
    emit mousePressed(event->button());
}

void EventLabel::mouseReleaseEvent(QMouseEvent *event)
{
    const bool inside = rect().contains(event->position().toPoint());
    emit mouseReleased(event->button(), event->globalPosition().toPoint());
    // The second click of a double-click is reported as the double-click alone.
    if (event->button() == Qt::LeftButton && inside && !m_secondClick)
        emit clicked();
    m_secondClick = false;
}

void EventLabel::mouseDoubleClickEvent(QMouseEvent *event)
{
    m_secondClick = true;
    emit mousePressed(event->button());
    if (event->button() == Qt::LeftButton)
        emit doubleClicked();
}

void EventLabel::mouseMoveEvent(QMouseEvent *event)
{
    emit mouseMoved();
    // Handled here: a move over a label must not reach the window background behind it.
    event->accept();
}

} // namespace shelfmark
