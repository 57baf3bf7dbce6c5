#pragma once

#include <QColor>

class QWidget;

namespace shelfmark {

// The program's colours, by the names its windows use for them.
namespace colors {
inline const QColor lightGray(192, 192, 192); // window and dialog backgrounds
inline const QColor darkGray(128, 128, 128);  // outlines and rules
inline const QColor cyan(0, 255, 255);        // field boxes and the index list
inline const QColor white(255, 255, 255);
inline const QColor paleYellow(255, 255, 128); // toolbar captions, the Yes/No question
inline const QColor darkRed(128, 0, 0);        // captions in dialogs
inline const QColor red(255, 0, 0);
inline const QColor blue(0, 0, 255);
} // namespace colors

// The background of a window, panel, box or list (painted by the control itself).
void setBackgroundColor(QWidget *widget, const QColor &color);
// The text colour of a label, box or list while it is enabled; disabled, its text is grey.
void setTextColor(QWidget *widget, const QColor &color);

} // namespace shelfmark
