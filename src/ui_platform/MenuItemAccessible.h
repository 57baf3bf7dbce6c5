#pragma once

#include <QAccessibleInterface>
#include <QPointer>

class QAction;
class QMenu;

namespace shelfmark {

// From now on, an item of a menu reaches assistive technology through MenuItemAccessible.
void installMenuItemAccessibility();

// An item of a pull-down menu as Qt's own presents it, but named by its caption without the
// blanks that pad it on screen ("&Copy      " is heard as "Copy"): a reader that speaks a
// name's trailing blanks, or a script that matches it, meets the word alone.
class MenuItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    MenuItemAccessible(QMenu *menu, QAction *action);

    bool isValid() const override;
    QObject *object() const override;
    QWindow *window() const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QAccessibleInterface *parent() const override;
    QAccessibleInterface *child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text t, const QString &text) override;
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void *interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;
    QStringList keyBindingsForAction(const QString &actionName) const override;

private:
    QPointer<QMenu> m_menu;
    QPointer<QAction> m_action;
};

// The caption as a reader should hear it: the access key's "&" taken out ("&&" stays one "&"),
// and the blanks that pad it removed.
QString spokenMenuCaption(const QString &caption);

} // namespace shelfmark
