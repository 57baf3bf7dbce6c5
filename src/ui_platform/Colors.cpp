#include "Colors.h"

#include <QPalette>
#include <QWidget>

namespace shelfmark {

void setBackgroundColor(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    palette.setColor(QPalette::Base, color);
    palette.setColor(QPalette::Button, color);
    // A fixed background takes a fixed text colour with it: under a dark desktop palette the
    // desktop's light text would vanish on it. A colour set for the text already stays.
    const QColor text = color.lightness() >= 128 ? QColor(Qt::black) : QColor(Qt::white);
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            if (!palette.isBrushSet(group, role))
                palette.setColor(group, role, text);
        }
        if (!palette.isBrushSet(QPalette::Disabled, role))
            palette.setColor(QPalette::Disabled, role, colors::darkGray);
    }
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
