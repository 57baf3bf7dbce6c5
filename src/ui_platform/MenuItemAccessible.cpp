/*
 * Answers accessibility queries about the items of a menu with an interface of the program's own.
 * Once the factory is registered, Qt hands it an action, and it pairs that action with a menu
 * holding it in a MenuItemAccessible. That object keeps only guarded pointers to the two and reads
 * caption, state and place from them at each query, so a change to the action needs no update
 * here. Either pointer turns null when its object is deleted.
 */
#include "MenuItemAccessible.h"

#include <QAccessible>
#include <QAction>
#include <QMenu>
#include <QWindow>

namespace shelfmark {
namespace {

QAccessibleInterface *makeInterface(const QString &className, QObject *object)
{
    // Only the items of a menu: an entry of the menu bar opens a menu, which stays Qt's own.
    if (className != QLatin1String("QAction"))
        return nullptr;
    auto *action = qobject_cast<QAction *>(object);
    // Null leaves the object to the other factories and to Qt's own handling.
    if (!action || action->menu())
        return nullptr;
    // An action can sit in several widgets, such as a tool bar and a menu; the first menu found
    // gives the item its parent, place and highlight.
    for (QObject *holder : action->associatedObjects()) {
        if (auto *menu = qobject_cast<QMenu *>(holder))
            return new MenuItemAccessible(menu, action);
    }
    return nullptr;
}

} // namespace

void installMenuItemAccessibility()
{
    // The static's initializer runs once, so a repeated call does not register the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(makeInterface);
        return true;
    }();
    Q_UNUSED(installed);
}

QString spokenMenuCaption(const QString &caption)
{
    QString spoken;
    spoken.reserve(caption.size());
    // "Save && E&xit  " gives "Save & Exit": the pair adds one "&" and skips its second half, the
    // single one adds nothing, and the trim comes last. A lone "&" at the end is dropped.
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption.at(i) == u'&') {
            // "&&" is one "&"; a single "&" only marks the next letter.
            if (i + 1 < caption.size() && caption.at(i + 1) == u'&') {
                spoken.append(u'&');
                ++i;
            }
            continue;
        }
        spoken.append(caption.at(i));
    }
    return spoken.trimmed();
}

MenuItemAccessible::MenuItemAccessible(QMenu *menu, QAction *action)
    : m_menu(menu), m_action(action)
{}

bool MenuItemAccessible::isValid() const { return m_menu && m_action; }

QObject *MenuItemAccessible::object() const { return m_action; }

QWindow *MenuItemAccessible::window() const { return m_menu ? m_menu->windowHandle() : nullptr; }

QAccessibleInterface *MenuItemAccessible::childAt(int, int) const { return nullptr; }

QAccessibleInterface *MenuItemAccessible::parent() const
{
    return QAccessible::queryAccessibleInterface(m_menu.data());
}

QAccessibleInterface *MenuItemAccessible::child(int) const { return nullptr; }

int MenuItemAccessible::childCount() const { return 0; }

int MenuItemAccessible::indexOfChild(const QAccessibleInterface *) const { return -1; }

QString MenuItemAccessible::text(QAccessible::Text t) const
{
    if (!m_action)
        return QString();
    switch (t) {
    case QAccessible::Name: return spokenMenuCaption(m_action->text());
    case QAccessible::Accelerator: return m_action->shortcut().toString(QKeySequence::NativeText);
    default: return QString();
    }
}

void MenuItemAccessible::setText(QAccessible::Text, const QString &) {}

QRect MenuItemAccessible::rect() const
{
    if (!isValid() || !m_menu->isVisible())
        return QRect();
    // actionGeometry is in the menu's own coordinates, while a reader expects screen ones.
    const QRect place = m_menu->actionGeometry(m_action);
    return QRect(m_menu->mapToGlobal(place.topLeft()), place.size());
}

QAccessible::Role MenuItemAccessible::role() const
{
    return m_action && m_action->isSeparator() ? QAccessible::Separator : QAccessible::MenuItem;
}

QAccessible::State MenuItemAccessible::state() const
{
    QAccessible::State state;
    if (!isValid()) {
        state.invalid = true;
        return state;
    }
    state.invisible = !m_action->isVisible() || !m_menu->isVisible();
    state.disabled = !m_action->isEnabled();
    state.focusable = !m_action->isSeparator() && m_action->isEnabled();
    // The menu's highlighted item counts as the focused one.
    state.focused = m_menu->activeAction() == m_action;
    state.selected = state.focused;
    state.hotTracked = state.focused;
    state.checkable = m_action->isCheckable();
    state.checked = m_action->isChecked();
    return state;
}

void *MenuItemAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The cast picks the second base's part of the object; a plain this as void pointer would have
    // the wrong address.
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this)
                                                : nullptr;
}

QStringList MenuItemAccessible::actionNames() const
{
    if (!m_action || m_action->isSeparator() || !m_action->isEnabled())
        return {};
    QStringList names{pressAction()};
    if (m_action->isCheckable())
        names.append(toggleAction());
    return names;
}

void MenuItemAccessible::doAction(const QString &actionName)
{
    if (!m_action || !m_action->isEnabled())
        return;
    // trigger() also flips a checkable action, so both names lead to the same call.
    if (actionName == pressAction() || actionName == toggleAction())
        m_action->trigger();
}

QStringList MenuItemAccessible::keyBindingsForAction(const QString &actionName) const
{
    if (!m_action || actionName != pressAction() || m_action->shortcut().isEmpty())
        return {};
    return {m_action->shortcut().toString(QKeySequence::NativeText)};
}

} // namespace shelfmark
