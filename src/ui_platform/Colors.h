#pragma once

#include <QColor>

class QWidget;

namespace shelfmark {

// The background of a window, panel, box or list (painted by the control itself).
void setBackgroundColor(QWidget *widget, const QColor &color);
// The text colour of a label, box or list.
void setTextColor(QWidget *widget, const QColor &color);

} // namespace shelfmark
