#pragma once

#include <QLabel>

namespace shelfmark {

// A label that shows its text exactly as given. A plain QLabel guesses rich text from the first
// tag it sees, so a title such as "<b>" would vanish or restyle the rest; every label of the
// program that shows words is one of these.
class PlainLabel : public QLabel
{
    Q_OBJECT

public:
    explicit PlainLabel(QWidget *parent = nullptr);
    explicit PlainLabel(const QString &text, QWidget *parent = nullptr);
};

// A caption as a screen reader says it: without the '&' of an access key and without the colon
// that ends it on screen ("&Title:" is "Title").
QString spokenCaption(const QString &caption);

// Ties a caption to the control beside it: assistive technology finds the caption as the
// control's label, and reads the control by the caption's words. Done again when the caption's
// text changes, and after an editable combo box is given its text box. The caption looks the
// same as long as its text has no '&'.
void nameByCaption(QLabel &caption, QWidget &control);

} // namespace shelfmark
