#include "ShapeOutline.h"

#include <QPainter>

namespace shelfmark {

ShapeOutline::ShapeOutline(const QColor &color, int penWidth, QWidget *parent)
    : QWidget(parent), m_color(color), m_penWidth(penWidth)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ShapeOutline::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The outline lies inside the shape's bounds, as the border of a drawn shape does.
    const int w = m_penWidth;
    painter.fillRect(0, 0, width(), w, m_color);
    painter.fillRect(0, height() - w, width(), w, m_color);
    painter.fillRect(0, 0, w, height(), m_color);
    painter.fillRect(width() - w, 0, w, height(), m_color);
}

} // namespace shelfmark
