#pragma once

#include <QList>

namespace shelfmark {

class RecordWindow;

// The Edit menu: Copy, Cut, Paste and Delete on the selection of the focused field box,
// through the system clipboard as plain text. Each item's steps are a row of a table.
class EditCommands
{
public:
    explicit EditCommands(RecordWindow &window);

    // The menu items it runs ("mnuEditCopy", ...).
    static QList<const char *> items();
    // Runs the item of that name; nothing happens outside a field box.
    void run(const char *item);

private:
    enum class Replacement { None, Empty, Clipboard };
    struct Steps {
        const char *item;
        bool entersEditing;
        bool clearsClipboard;
        bool copiesSelection;
        Replacement replacement;
    };
    static const Steps kSteps[];

    RecordWindow &m_window;
};

} // namespace shelfmark
