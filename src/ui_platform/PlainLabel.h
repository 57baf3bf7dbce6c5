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

} // namespace shelfmark
