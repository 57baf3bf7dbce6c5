/*
 * Recolours single widgets through their palettes: each function changes a copy of the widget's
 * current palette and sets it back, so background and text colour can be set in either order
 * without undoing each other.
 */
#include "Colors.h"

#include <QPalette>
#include <QWidget>

namespace shelfmark {

void setBackgroundColor(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    // Boxes and lists fill from Base and buttons from Button, so Window alone would leave them
    // unchanged.
    palette.setColor(QPalette::Base, color);
    palette.setColor(QPalette::Button, color);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

void setTextColor(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::WindowText, color);
        palette.setColor(group, QPalette::Text, color);
    }
    // Greyed, so that a disabled control does not look as if it took clicks.
    palette.setColor(QPalette::Disabled, QPalette::WindowText, colors::darkGray);
    palette.setColor(QPalette::Disabled, QPalette::Text, colors::darkGray);
    widget->setPalette(palette);
}

} // namespace shelfmark
