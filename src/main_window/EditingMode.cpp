/*
 * Switches the window between browsing and editing a record: enter() hides the list, its caption
 * and the toolbar area and shows the Update button, and leave() reverses this. What returns
 * follows the Options menu's marks through DisplayOptions, not a saved state.
 */
#include "EditingMode.h"

#include "Colors.h"
#include "CommandTable.h"
#include "DisplayOptions.h"
#include "EventLabel.h"
#include "IndexList.h"
#include "MainWindowUi.h"
#include "ShapeOutline.h"

#include <QAction>
#include <QPushButton>

namespace shelfmark {

EditingMode::EditingMode(MainWindowUi &ui, DisplayOptions &options) : m_ui(ui), m_options(options)
{}

void EditingMode::switchCommands(bool editing)
{
    for (const Command &command : commandTable()) {
        if (command.editing == WhileEditing::Unaffected)
            continue;
        // While editing, Off gives false == true, so disabled, and Only gives true == true, so
        // enabled; leaving swaps both.
        const bool on = (command.editing == WhileEditing::Only) == editing;
        m_ui.action(QString::fromLatin1(command.name))->setEnabled(on);
    }
}

void EditingMode::enter()
{
    m_on = true;
    switchCommands(true);
    setTextColor(m_ui.lblStatus3, colors::lightGray);
    m_ui.lblStatus2->setText(QStringLiteral("Editing. Click on Update when done."));
    m_ui.lstContents->hide();
    m_ui.lblLabel[8]->hide();
    m_ui.picToolbar->hide();
    m_ui.imgOK->show();
    // Both outlines go, whichever was showing; showToolbarArea() brings back one.
    m_ui.Shape10->hide();
    m_ui.Shape11->hide();
}

void EditingMode::leave()
{
    m_on = false;
    m_options.colourClock();
    switchCommands(false);
    m_ui.lblStatus2->clear();
    m_ui.lblStatus->clear();
    m_ui.imgOK->repaint();
    m_options.showToolbarArea();
    m_ui.lstContents->show();
    m_ui.lblLabel[8]->show();
    m_ui.imgOK->hide();
}

} // namespace shelfmark
