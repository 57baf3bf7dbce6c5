#pragma once

#include <QObject>

namespace shelfmark {

class MainWindowUi;
struct ToolbarButton;

// The toolbar's moving parts: pressed and released pictures, the hover caption and hint,
// clearing them on the other surfaces of the window, and the hidden logo exchange.
class ToolbarFeedback : public QObject
{
    Q_OBJECT

public:
    explicit ToolbarFeedback(MainWindowUi &ui, QObject *parent = nullptr);

    void ShowButtonHint(ToolbarButton &button);
    void ClearButtonHints();

    qint16 logoClickCount() const { return m_logoClickCount; }
    void resetLogoClickCount() { m_logoClickCount = 0; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void connectButton(ToolbarButton &button);
    void addToLogoCount(int amount);

    MainWindowUi &m_ui;
    qint16 m_logoClickCount = 0;
};

} // namespace shelfmark
