#pragma once

#include <span>

namespace shelfmark {

class MainWindow;

// A toolbar picture button: its place inside the panel, its caption label and its hint.
struct ToolbarPlace {
    const char *button = nullptr;  // "Add": imgAdd, imgAddUp, imgAddDown, lblAdd; none if null
    const char *picture = nullptr; // resources/images/toolbar/<picture>-up.svg and -down.svg
    int left = 0, top = 0;
    int captionLeft = 0, captionTop = 0, captionWidth = 0;
    const char *caption = nullptr;
    const char *hint = nullptr;
};

// How editing mode treats a command.
enum class WhileEditing {
    Unaffected,
    Off,  // switched off while a record is edited, on again after Update
    Only, // on only while a record is edited
};

// One row per menu item of the window, in menu order, separators included. A command with a
// toolbar button runs from its menu item: the button triggers its twin.
struct Command {
    const char *menu;
    const char *name;     // the menu item: "mnuRecordAdd", or a separator "barRecord1"
    const char *caption;  // null for a separator
    const char *shortcut; // null for none
    bool enabled;         // at start
    bool checked;         // at start; the items of the Options menu carry check marks
    ToolbarPlace toolbar;
    bool recordCommand;    // switched with the field boxes by Enable/DisableRecordCommands
    bool hidesCaption;     // a toolbar click hides its caption before the command runs
    bool hiddenByAboutBox; // the about box hides its caption before it opens
    WhileEditing editing;
    bool toolbarFocusesList; // a toolbar click gives the focus to the index list first
    // Null for the Options and Edit items: DisplayOptions and EditCommands run those from their
    // own tables of effects.
    void (MainWindow::*run)();
};

std::span<const Command> commandTable();

} // namespace shelfmark
