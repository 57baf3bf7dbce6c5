#include "ButtonPanel.h"

#include "ButtonPanelAccessible.h"
#include "PictureButton.h"

#include <QAccessible>
#include <QChildEvent>
#include <QKeyEvent>

#include <algorithm>

namespace shelfmark {
namespace {

bool canBeWorked(const PictureButton *button) { return !button->isHidden() && button->isEnabled(); }

// Whether b stands in the column of a: its middle lies within a's width.
bool sameColumn(const QWidget *a, const QWidget *b)
{
    const int middle = b->geometry().center().x();
    return middle >= a->x() && middle < a->x() + a->width();
}

} // namespace

ButtonPanel::ButtonPanel(QWidget *parent) : EventLabel(parent)
{
    installButtonPanelAccessibility();
}

QList<PictureButton *> ButtonPanel::buttons() const
{
    QList<PictureButton *> found = findChildren<PictureButton *>(Qt::FindDirectChildrenOnly);
    std::stable_sort(found.begin(), found.end(), [](const QWidget *a, const QWidget *b) {
        return a->y() != b->y() ? a->y() < b->y() : a->x() < b->x();
    });
    return found;
}

PictureButton *ButtonPanel::currentButton() const
{
    if (m_chosen && canBeWorked(m_chosen))
        return m_chosen;
    const QList<PictureButton *> all = buttons();
    // The chosen one was switched off: the next one that can be worked takes its place.
    const qsizetype from = m_chosen ? all.indexOf(m_chosen.data()) + 1 : 0;
    for (qsizetype i = 0; i < all.size(); ++i) {
        PictureButton *button = all[(from + i) % all.size()];
        if (canBeWorked(button))
            return button;
    }
    return nullptr;
}

void ButtonPanel::setCurrentButton(PictureButton *button)
{
    if (!button || button->parentWidget() != this)
        return;
    m_chosen = button;
    showFocus();
}

PictureButton *ButtonPanel::neighbour(PictureButton *from, int key) const
{
    QList<PictureButton *> workable = buttons();
    workable.removeIf([](const PictureButton *button) { return !canBeWorked(button); });
    if (workable.isEmpty())
        return nullptr;
    const qsizetype at = workable.indexOf(from);
    const qsizetype count = workable.size();
    switch (key) {
    case Qt::Key_Home: return workable.first();
    case Qt::Key_End: return workable.last();
    case Qt::Key_Right: return workable[(at + 1) % count];
    case Qt::Key_Left: return workable[(at - 1 + count) % count];
    case Qt::Key_Up:
    case Qt::Key_Down: {
        // The nearest row above or below that has a button in this column.
        PictureButton *best = nullptr;
        for (PictureButton *button : workable) {
            const bool beyond =
                key == Qt::Key_Up ? button->y() < from->y() : button->y() > from->y();
            if (!beyond || !sameColumn(from, button))
                continue;
            if (!best || std::abs(button->y() - from->y()) < std::abs(best->y() - from->y()))
                best = button;
        }
        return best ? best : from;
    }
    }
    return from;
}

void ButtonPanel::keyPressEvent(QKeyEvent *event)
{
    PictureButton *current = currentButton();
    const int key = event->key();
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (!plain || !current) {
        EventLabel::keyPressEvent(event);
        return;
    }
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
        // Moving on gives up a press, as the mouse leaving a button before its release does.
        if (m_pressed)
            m_pressed->release(false);
        setCurrentButton(neighbour(current, key));
        return;
    case Qt::Key_Space:
        if (!event->isAutoRepeat() && !m_pressed) {
            m_pressed = current;
            current->pressDown();
        }
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!m_pressed)
            current->click();
        return;
    }
    EventLabel::keyPressEvent(event);
}

void ButtonPanel::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat() && m_pressed) {
        // Cleared first: the click may open a dialog that takes the focus.
        const QPointer<PictureButton> pressed = m_pressed;
        m_pressed.clear();
        pressed->release(true);
        return;
    }
    EventLabel::keyReleaseEvent(event);
}

void ButtonPanel::focusInEvent(QFocusEvent *event)
{
    EventLabel::focusInEvent(event);
    showFocus();
    // Qt tells assistive technology of the panel's own focus after this event: the button is
    // told again once that is done, so a screen reader names the button, not only the panel.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (hasFocus() && m_focused)
                announceFocus(m_focused);
        },
        Qt::QueuedConnection);
}

void ButtonPanel::focusOutEvent(QFocusEvent *event)
{
    if (m_pressed) {
        const QPointer<PictureButton> pressed = m_pressed;
        m_pressed.clear();
        pressed->release(false);
    }
    EventLabel::focusOutEvent(event);
    showFocus();
}

void ButtonPanel::childEvent(QChildEvent *event)
{
    // A button switched off or hidden passes the mark on.
    if (event->added())
        event->child()->installEventFilter(this);
    EventLabel::childEvent(event);
}

bool ButtonPanel::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::EnabledChange || type == QEvent::HideToParent
        || type == QEvent::ShowToParent) {
        if (qobject_cast<PictureButton *>(watched))
            showFocus();
    }
    return EventLabel::eventFilter(watched, event);
}

void ButtonPanel::showFocus()
{
    PictureButton *focused = hasFocus() ? currentButton() : nullptr;
    for (PictureButton *button : buttons())
        button->setFocusShown(button == focused);
    if (focused == m_focused)
        return;
    m_focused = focused;
    if (focused)
        announceFocus(focused);
}

void ButtonPanel::announceFocus(PictureButton *button)
{
    QAccessibleEvent moved(button, QAccessible::Focus);
    QAccessible::updateAccessibility(&moved);
}

} // namespace shelfmark
