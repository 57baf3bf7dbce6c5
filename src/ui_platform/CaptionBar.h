#pragma once

#include <QWidget>

class QToolButton;

namespace shelfmark {

// On Wayland, Qt 6.4 draws a window's title bar itself, and always with minimize and maximize
// buttons, whatever the window's flags and size. A maximize of a fixed-size window there is
// fatal: the compositor demands the maximized size, Qt keeps the fixed one, and the compositor
// ends the connection, and with it the program and whatever the user was typing; a minimized
// modal dialog cannot be brought back where the desktop has no task bar. So there the
// program's fixed-size windows go without Qt's title bar and carry this one instead: the title,
// a close box where the window has one, and a drag that moves the window.
// A compositor may still maximize a window or fill the screen with it on its own (weston does,
// on Super+Shift+M and F), and then requires the window to take the size it gives. So there
// the windows are fixed in size only for the user: their largest size is left open, their
// contents stay as laid out, and their own size comes back with their normal state.
//
// Whether the program's fixed-size windows carry their own title bar, and may be sized by the
// compositor: on Wayland.
bool ownCaptions();
// Where a test wants the windows as on Wayland (or not) without a compositor.
void setOwnCaptions(bool own);

class CaptionBar : public QWidget
{
    Q_OBJECT

public:
    // Laid across the top of the window, as high as Qt's own title bar.
    CaptionBar(QWidget *window, bool closeBox);

    static constexpr int barHeight = 30;
    // Where the window keeps its own size inside a larger surface (DialogFrame), the bar lies
    // across the top of that part, in the middle, instead of across the whole surface.
    void keepWithin(QSize own);
    // Null where the window has no close box.
    QToolButton *closeButton() const { return m_close; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void fitTo(QSize window);

    QToolButton *m_close = nullptr;
    QSize m_own;
};

// Where a window of its own size lies in a larger surface that a compositor gave it: in the
// middle (at the top left of a surface no larger).
QPoint ownPlaceIn(QSize surface, QSize own);

// Gives a fixed-size top-level window the program's own title bar where ownCaptions(): the
// window goes frameless and the bar lies across its top; room for it is the caller's to make.
// Returns the bar, or null where Qt's title bar is kept.
CaptionBar *addOwnCaption(QWidget *window, bool closeBox);

} // namespace shelfmark
