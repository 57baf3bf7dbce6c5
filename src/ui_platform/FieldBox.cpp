#include "FieldBox.h"

#include "Windows1252.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextCursor>

namespace shelfmark {

FieldBox::FieldBox(int maxLength, QWidget *parent) : QPlainTextEdit(parent), m_maxLength(maxLength)
{
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    document()->setDocumentMargin(2);
}

void FieldBox::setText(const QString &text)
{
    if (text != toPlainText())
        setPlainText(text);
}

bool FieldBox::isCharacterKey(const QKeyEvent &event)
{
    const int key = event.key();
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab)
        return false;
    if (key == Qt::Key_Backspace || key == Qt::Key_Return || key == Qt::Key_Enter
        || key == Qt::Key_Escape || key == Qt::Key_Delete)
        return true;
    const Qt::KeyboardModifiers mods =
        event.modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    if (mods == Qt::ControlModifier && key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde)
        return true;
    if (mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QString text = event.text();
    return !text.isEmpty() && text.at(0).isPrint();
}

bool FieldBox::event(QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        auto *keyEvent = static_cast<QKeyEvent *>(event);
        const QKeySequence pressed(keyEvent->keyCombination());
        if (m_passThrough.contains(pressed)) {
            // Leave the key to the window's menu shortcut (Ctrl+A adds rather than selects all).
            keyEvent->ignore();
            return true;
        }
    }
    return QPlainTextEdit::event(event);
}

int FieldBox::roomFor(QStringView replacingSelection) const
{
    return m_maxLength - storedLength(toPlainText()) + storedLength(replacingSelection);
}

void FieldBox::keyPressEvent(QKeyEvent *event)
{
    if (isReadOnly() || !isEnabled()) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    if (isCharacterKey(*event))
        emit characterKeyPressed();

    const bool lineBreak = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const QString text = event->text();
    const bool inserts =
        lineBreak
        || (!text.isEmpty() && text.at(0).isPrint() && !(event->modifiers() & Qt::ControlModifier));
    if (inserts) {
        const int needed = lineBreak ? 2 : storedLength(text);
        if (needed > roomFor(textCursor().selectedText())) {
            event->accept();
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(event);
}

void FieldBox::insertFromMimeData(const QMimeData *source)
{
    if (!source || !source->hasText())
        return;
    int room = roomFor(textCursor().selectedText());
    QString pasted = source->text();
    pasted.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    pasted.replace(u'\r', u'\n');
    QString fitted;
    for (qsizetype i = 0; i < pasted.size(); ++i) {
        // Keep a surrogate pair together: it is one character of the field.
        const qsizetype width = pasted.at(i).isHighSurrogate() && i + 1 < pasted.size() ? 2 : 1;
        const QStringView piece = QStringView(pasted).mid(i, width);
        const int length = storedLength(piece);
        if (length > room)
            break;
        room -= length;
        fitted += piece;
        i += width - 1;
    }
    textCursor().insertText(fitted);
    ensureCursorVisible();
}

} // namespace shelfmark
