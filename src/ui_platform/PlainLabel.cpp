#include "PlainLabel.h"

#include <QComboBox>
#include <QLineEdit>

namespace shelfmark {

PlainLabel::PlainLabel(QWidget *parent) : QLabel(parent) { setTextFormat(Qt::PlainText); }

PlainLabel::PlainLabel(const QString &text, QWidget *parent) : PlainLabel(parent) { setText(text); }

QString spokenCaption(const QString &caption)
{
    QString spoken;
    spoken.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        // "&&" shows one '&'; a single one marks the access key and is not shown.
        if (caption[i] == u'&' && ++i == caption.size())
            break;
        spoken += caption[i];
    }
    spoken = spoken.trimmed();
    if (spoken.endsWith(u':'))
        spoken.chop(1);
    return spoken.trimmed();
}

void nameByCaption(QLabel &caption, QWidget &control)
{
    // The buddy gives the label relation; Qt would read the caption with its colon, and a list
    // or a combo box not at all, so the name is set as well.
    caption.setBuddy(&control);
    const QString name = spokenCaption(caption.text());
    control.setAccessibleName(name);
    // An editable combo box's text box is a control of its own to a screen reader.
    if (auto *combo = qobject_cast<QComboBox *>(&control); combo && combo->lineEdit())
        combo->lineEdit()->setAccessibleName(name);
}

} // namespace shelfmark
