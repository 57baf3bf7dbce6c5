#pragma once

#include <QColor>
#include <QWidget>

namespace shelfmark {

// A rectangle outline drawn on the window, transparent to the mouse.
class ShapeOutline : public QWidget
{
    Q_OBJECT

public:
    ShapeOutline(const QColor &color, int penWidth, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
    int m_penWidth;
};

} // namespace shelfmark
