#include "FieldBox.h"

#include "FieldRule.h"
#include "Windows1252.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>

namespace shelfmark {
namespace {

// The document takes U+FDD0 and U+FDD1 for the edges of a frame and would split the paragraph
// there, making one character a line break of two bytes. They show as the replacement character,
// which the file holds as '?', the same as it would hold them.
QString withoutFrameMarkers(QString text)
{
    for (QChar &c : text) {
        if (c.unicode() == 0xFDD0 || c.unicode() == 0xFDD1)
            c = QChar::ReplacementCharacter;
    }
    return text;
}

} // namespace

FieldBox::FieldBox(int maxLength, QWidget *parent) : QPlainTextEdit(parent), m_maxLength(maxLength)
{
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    // Qt's own menu would paste and delete behind the program's back.
    setContextMenuPolicy(Qt::NoContextMenu);
    setLineWidth(1);
    document()->setDocumentMargin(2);
}

QString FieldBox::text() const
{
    // Each block's own text keeps the characters that toPlainText() rewrites.
    QString text;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        if (block != document()->begin())
            text += u'\n';
        text += block.text();
    }
    return text;
}

void FieldBox::setText(const QString &text)
{
    const QString shown = withoutFrameMarkers(text);
    if (shown != this->text()) {
        setPlainText(shown);
        return;
    }
    // The same text shown again starts afresh as well: an undo must never bring back what the
    // box held for another record.
    document()->clearUndoRedoStacks();
    document()->setModified(false);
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

QString FieldBox::selectedText() const
{
    return textCursor().selectedText().replace(QChar::ParagraphSeparator, u'\n');
}

QMimeData *FieldBox::createMimeDataFromSelection() const
{
    // Plain text from the selection itself: Qt's copy turns a no-break space into a space.
    auto *mime = new QMimeData;
    mime->setText(selectedText());
    return mime;
}

int FieldBox::roomFor(QStringView replacingSelection) const
{
    return m_maxLength - storedLength(text()) + storedLength(replacingSelection);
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
    if (lineBreak && (event->modifiers() & Qt::ShiftModifier)) {
        // Qt would put U+2028 inside the paragraph; a typed line break is always "\n".
        QKeyEvent plain(event->type(), event->key(), event->modifiers() & ~Qt::ShiftModifier,
                        event->nativeScanCode(), event->nativeVirtualKey(),
                        event->nativeModifiers(), event->text(), event->isAutoRepeat(),
                        event->count());
        QPlainTextEdit::keyPressEvent(&plain);
        event->setAccepted(plain.isAccepted());
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void FieldBox::insertFromMimeData(const QMimeData *source)
{
    if (!source || !source->hasText())
        return;
    int room = roomFor(textCursor().selectedText());
    const QString pasted = FieldRule::pastedText(withoutFrameMarkers(source->text()));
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
