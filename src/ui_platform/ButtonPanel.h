#pragma once

#include "EventLabel.h"

#include <QPointer>

namespace shelfmark {

class PictureButton;

// A panel of picture buttons that the keyboard works as a toolbar. While the panel has the
// focus, one of its enabled buttons is the current one and shows a focus mark: Left and Right
// move to the one before or after it in reading order (round the ends), Up and Down to the
// one above or below, Home and End to the first and the last; Space presses it as the mouse
// does (down while held, clicked on release) and Enter clicks it. Without the focus the panel
// and its buttons look as they always do.
class ButtonPanel : public EventLabel
{
    Q_OBJECT

public:
    explicit ButtonPanel(QWidget *parent = nullptr);

    // The panel's buttons in reading order: row by row, each from the left.
    QList<PictureButton *> buttons() const;
    // The button the keys work on: the last one chosen while it can be worked, else the first
    // that can; none when no button can be worked.
    PictureButton *currentButton() const;
    // Makes button the current one; it must be one of the panel's own.
    void setCurrentButton(PictureButton *button);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void childEvent(QChildEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    PictureButton *neighbour(PictureButton *from, int key) const;
    // Shows the mark on the current button while the panel has the focus, and tells assistive
    // technology when the button with the focus changed.
    void showFocus();
    static void announceFocus(PictureButton *button);

    QPointer<PictureButton> m_chosen;
    QPointer<PictureButton> m_focused; // the one last shown with the mark
    QPointer<PictureButton> m_pressed; // the one Space holds down
};

} // namespace shelfmark
