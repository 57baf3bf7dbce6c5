#pragma once

#include <QAccessibleWidget>

namespace shelfmark {

class ButtonPanel;
class PictureButton;

// Makes ButtonPanel and PictureButton known to assistive technology as a toolbar of push
// buttons; done once, by the first of them made.
void installButtonPanelAccessibility();

// A picture button as a push button: its accessible name and description, its panel's focus,
// and the press action, which clicks it as the mouse does, just after answering.
class PictureButtonAccessible : public QAccessibleWidget
{
public:
    explicit PictureButtonAccessible(PictureButton *button);

    QAccessible::State state() const override;
    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;

private:
    PictureButton *button() const;
    ButtonPanel *panel() const;
};

// The panel as a toolbar whose children are its buttons, in reading order, and whose focus is
// its current button while it has the focus.
class ButtonPanelAccessible : public QAccessibleWidget
{
public:
    explicit ButtonPanelAccessible(ButtonPanel *panel);

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QAccessibleInterface *focusChild() const override;

private:
    ButtonPanel *panel() const;
};

} // namespace shelfmark
