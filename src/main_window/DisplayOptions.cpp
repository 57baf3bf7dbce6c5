#include "DisplayOptions.h"

#include "Colors.h"
#include "EventLabel.h"
#include "MainWindowUi.h"
#include "ShapeOutline.h"

#include <QAction>
#include <QApplication>

namespace shelfmark {

DisplayOptions::DisplayOptions(MainWindowUi &ui) : m_ui(ui) {}

bool DisplayOptions::toolbarShown() const
{
    return m_ui.action(QStringLiteral("mnuOptionToolbar"))->isChecked();
}

bool DisplayOptions::statusLineShown() const
{
    return m_ui.action(QStringLiteral("mnuOptionStatus"))->isChecked();
}

void DisplayOptions::showToolbarArea()
{
    if (toolbarShown()) {
        m_ui.picToolbar->show();
        m_ui.Shape10->show();
    } else {
        m_ui.Shape11->show();
    }
}

void DisplayOptions::colourClock()
{
    setTextColor(m_ui.lblStatus3, statusLineShown()
                                      ? QApplication::palette().color(QPalette::WindowText)
                                      : colors::lightGray);
}

} // namespace shelfmark
