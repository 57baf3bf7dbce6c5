#pragma once

#include "PlainLabel.h"

namespace shelfmark {

// A label or picture that reports its mouse events to the window: press and release with the
// button (the release goes to the control that took the press), click, double-click and moves.
class EventLabel : public PlainLabel
{
    Q_OBJECT

public:
    explicit EventLabel(QWidget *parent = nullptr);

signals:
    void mousePressed(Qt::MouseButton button);
    void mouseReleased(Qt::MouseButton button, const QPoint &globalPos);
    void clicked();
    void doubleClicked();
    void mouseMoved();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    bool m_secondClick = false;
};

} // namespace shelfmark
