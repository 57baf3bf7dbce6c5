/*
 * Answers assistive technology's questions about a button panel and its picture buttons. Qt hands
 * the factory an object with a class name and gets a push button or toolbar interface back. The
 * interfaces keep no state of their own: answers are read from the widgets when asked, and the
 * panel's sorted button list gives both the children and their indexes. Actions run the other way,
 * into the button's press and release or the panel's current button and focus.
 */
#include "ButtonPanelAccessible.h"

#include "ButtonPanel.h"
#include "PictureButton.h"

#include <QAccessible>

namespace shelfmark {
namespace {

QAccessibleInterface *makeInterface(const QString &className, QObject *object)
{
    // Qt tries the object's own class name first, then those of its base classes, so a subclass is
    // served too; null lets Qt go on looking.
    if (className == QLatin1String(PictureButton::staticMetaObject.className()))
        return new PictureButtonAccessible(static_cast<PictureButton *>(object));
    if (className == QLatin1String(ButtonPanel::staticMetaObject.className()))
        return new ButtonPanelAccessible(static_cast<ButtonPanel *>(object));
    return nullptr;
}

} // namespace

void installButtonPanelAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(makeInterface);
        return true;
    }();
    Q_UNUSED(installed);
}

PictureButtonAccessible::PictureButtonAccessible(PictureButton *button)
    : QAccessibleWidget(button, QAccessible::Button)
{}

PictureButton *PictureButtonAccessible::button() const
{
    return static_cast<PictureButton *>(widget());
}

ButtonPanel *PictureButtonAccessible::panel() const
{
    // Null when the parent is no ButtonPanel; such a button is not focusable and offers no focus
    // action.
    return qobject_cast<ButtonPanel *>(button()->parentWidget());
}

QAccessible::State PictureButtonAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    // The button takes no focus itself: its panel has it, with this as its current button.
    state.focusable = panel() && button()->isEnabled();
    state.focused = button()->focusShown();
    state.pressed = button()->isDown();
    return state;
}

QStringList PictureButtonAccessible::actionNames() const
{
    // As a push button: no action while it is disabled.
    if (!button()->isEnabled())
        return {};
    QStringList names{pressAction()};
    if (panel())
        names.append(setFocusAction());
    return names;
}

void PictureButtonAccessible::doAction(const QString &actionName)
{
    if (!button()->isEnabled())
        return;
    if (actionName == pressAction()) {
        // Pressed now, released and clicked once the event loop runs again: assistive
        // technology waits for the action's answer, and the click may open a modal dialog.
        PictureButton *pressed = button();
        pressed->pressDown();
        // The button is the context of the queued call, so Qt drops the call if the button is
        // destroyed first.
        QMetaObject::invokeMethod(
            pressed, [pressed] { pressed->release(true); }, Qt::QueuedConnection);
    } else if (actionName == setFocusAction() && panel()) {
        // Chosen before the focus arrives: the panel's focusInEvent marks its current button, and
        // would otherwise announce the previous one first.
        panel()->setCurrentButton(button());
        panel()->setFocus(Qt::OtherFocusReason);
    }
}

ButtonPanelAccessible::ButtonPanelAccessible(ButtonPanel *panel)
    : QAccessibleWidget(panel, QAccessible::ToolBar)
{}

ButtonPanel *ButtonPanelAccessible::panel() const { return static_cast<ButtonPanel *>(widget()); }

// Hidden and disabled buttons count too, so indexes stay put when a button is switched off.
int ButtonPanelAccessible::childCount() const { return int(panel()->buttons().size()); }

QAccessibleInterface *ButtonPanelAccessible::child(int index) const
{
    const QList<PictureButton *> buttons = panel()->buttons();
    if (index < 0 || index >= buttons.size())
        return nullptr;
    return QAccessible::queryAccessibleInterface(buttons[index]);
}

int ButtonPanelAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    if (!child)
        return -1;
    // Another kind of child casts to null, which is not in the list, giving -1.
    return int(panel()->buttons().indexOf(qobject_cast<PictureButton *>(child->object())));
}

QAccessibleInterface *ButtonPanelAccessible::childAt(int x, int y) const
{
    // x and y are screen coordinates: a button 20 wide at 100 takes 100 to 119. Gaps between
    // buttons give null.
    for (PictureButton *button : panel()->buttons()) {
        if (!button->isHidden()
            && QRect(button->mapToGlobal(QPoint(0, 0)), button->size()).contains(x, y))
            return QAccessible::queryAccessibleInterface(button);
    }
    return nullptr;
}

QAccessibleInterface *ButtonPanelAccessible::focusChild() const
{
    if (!panel()->hasFocus())
        return nullptr;
    PictureButton *current = panel()->currentButton();
    return current ? QAccessible::queryAccessibleInterface(current) : nullptr;
}

} // namespace shelfmark
