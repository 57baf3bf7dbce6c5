#pragma once

#include <QObject>

namespace shelfmark {

class MainWindowUi;

// The Options menu: its check marks are the options, and the window follows them. Each item's
// effects are a table of controls and what becomes of them. Nothing is stored between runs.
class DisplayOptions : public QObject
{
    Q_OBJECT

public:
    explicit DisplayOptions(MainWindowUi &ui);

    bool toolbarShown() const;
    bool statusLineShown() const;

    // Shows the toolbar with its list outline, or the long outline when the toolbar is off.
    void showToolbarArea();
    // The clock's colour: window text with the status line on, light gray with it off.
    void colourClock();

private:
    void chooseTextStyle(bool bold, bool italic);
    void toggleIndexBold();
    void toggleWhiteBackground();
    void placeToolbar();
    void placeStatusLine();

    MainWindowUi &m_ui;
};

} // namespace shelfmark
