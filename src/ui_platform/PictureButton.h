#pragma once

#include "EventLabel.h"

namespace shelfmark {

// A picture that works as a push button. Besides the mouse, the keys of its panel (ButtonPanel)
// and the press action of assistive technology work it, through the very signals a left click
// gives, so that whatever answers a click answers them alike.
class PictureButton : public EventLabel
{
    Q_OBJECT

public:
    explicit PictureButton(QWidget *parent = nullptr);

    // A left click: pressed, released over the button, clicked. Nothing while disabled, as a
    // disabled button takes no mouse either.
    void click();
    // The two halves of a click, for a key held down. The release clicks only when asked to (a
    // key given up elsewhere does not) and only while the button is enabled.
    void pressDown();
    void release(bool clicks);
    bool isDown() const { return m_down; }

    // The keyboard's focus mark, drawn over the picture while the button is the current one of
    // a panel that has the focus; otherwise the button looks as it always does.
    void setFocusShown(bool shown);
    bool focusShown() const { return m_focusShown; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_down = false;
    bool m_focusShown = false;
};

} // namespace shelfmark
