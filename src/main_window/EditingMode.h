#pragma once

namespace shelfmark {

class DisplayOptions;
class MainWindowUi;

// Editing a record in place: the first key typed into a field box switches off what would
// move away from the record, and Update switches it all back.
class EditingMode
{
public:
    EditingMode(MainWindowUi &ui, DisplayOptions &options);

    void enter();
    // The window's controls as they are outside editing; storing the edit is the caller's.
    void leave();
    bool isOn() const { return m_on; }

private:
    void switchCommands(bool editing);

    MainWindowUi &m_ui;
    DisplayOptions &m_options;
    bool m_on = false;
};

} // namespace shelfmark
