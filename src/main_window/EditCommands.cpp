#include "EditCommands.h"

#include "MainWindow.h"

#include "FieldBox.h"
#include "Platform.h"

#include <QAction>
#include <QMimeData>
#include <QTextCursor>

namespace shelfmark {

const EditCommands::Steps EditCommands::kSteps[] = {
    {"mnuEditCopy", false, true, true, Replacement::None},
    {"mnuEditCut", true, true, true, Replacement::Empty},
    {"mnuEditPaste", true, false, false, Replacement::Clipboard},
    // Delete empties the clipboard too: a Paste after it inserts nothing.
    {"mnuEditDelete", true, true, false, Replacement::Empty},
};

EditCommands::EditCommands(MainWindow &window) : m_window(window)
{
    for (const Steps &steps : kSteps) {
        connect(m_window.ui().action(QString::fromLatin1(steps.item)), &QAction::triggered, this,
                [this, &steps] { run(steps); });
    }
}

FieldBox *EditCommands::focusedBox() const
{
    // The window's own focus, which a menu open over it does not take.
    QWidget *focused = m_window.focusWidget();
    for (FieldBox *box : m_window.ui().boxes) {
        if (box == focused)
            return box;
    }
    return nullptr;
}

void EditCommands::run(const Steps &steps)
{
    // Outside a field box (on the Update button, say) there is no selection to act on.
    FieldBox *box = focusedBox();
    if (!box)
        return;
    Platform &platform = m_window.platform();
    if (steps.entersEditing)
        m_window.EnterEditing();
    const QString selected = box->selectedText();
    if (steps.clearsClipboard)
        platform.clearClipboard();
    if (steps.copiesSelection)
        platform.setClipboardText(selected);
    switch (steps.replacement) {
    case Replacement::None: break;
    case Replacement::Empty: box->textCursor().removeSelectedText(); break;
    case Replacement::Clipboard: {
        // Cut to the room left in the field, as a paste with the keyboard is.
        QMimeData pasted;
        pasted.setText(platform.clipboardText());
        box->insertFromMimeData(&pasted);
        break;
    }
    }
}

} // namespace shelfmark
