#pragma once

#include <QPushButton>

namespace shelfmark {

// A command button that answers Return and keypad Enter while it has the focus, as it does
// Space, yet is never a dialog's default: Enter pressed in another control leaves it alone.
class PushButton : public QPushButton
{
    Q_OBJECT

public:
    explicit PushButton(const QString &caption, QWidget *parent = nullptr);
    explicit PushButton(QWidget *parent = nullptr) : PushButton(QString(), parent) {}

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

} // namespace shelfmark
