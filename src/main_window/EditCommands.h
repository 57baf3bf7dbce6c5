#pragma once

#include <QObject>

namespace shelfmark {

class FieldBox;
class MainWindow;

// The Edit menu: Copy, Cut, Paste and Delete on the selection of the focused field box,
// through the system clipboard as plain text. Each item's steps are a row of a table.
class EditCommands : public QObject
{
    Q_OBJECT

public:
    explicit EditCommands(MainWindow &window);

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

    void run(const Steps &steps);
    FieldBox *focusedBox() const;

    MainWindow &m_window;
};

} // namespace shelfmark
