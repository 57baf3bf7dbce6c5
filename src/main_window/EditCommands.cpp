#include "EditCommands.h"

#include "FieldBox.h"
#include "Platform.h"
#include "RecordWindow.h"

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

EditCommands::EditCommands(RecordWindow &window) : m_window(window) {}

QList<const char *> EditCommands::items()
{
    QList<const char *> names;
    for (const Steps &steps : kSteps)
        names.append(steps.item);
    return names;
}

void EditCommands::run(const char *item)
{
    const Steps *found = nullptr;
    for (const Steps &steps : kSteps) {
        if (qstrcmp(steps.item, item) == 0)
            found = &steps;
    }
    if (!found)
        return;
    const Steps &steps = *found;
    // Outside a field box (on the Update button, say) there is no selection to act on.
    FieldBox *box = m_window.focusedFieldBox();
    if (!box)
        return;
    Platform &platform = m_window.platform();
    if (steps.entersEditing && !m_window.isEditing())
        m_window.enterEditing();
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
