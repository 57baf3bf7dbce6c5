#pragma once

#include <QPlainTextEdit>

namespace shelfmark {

// A multi-line text box that holds at most maxLength bytes of its field, a line break
// counting two, and reports every key that produces a character before the box takes it.
class FieldBox : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit FieldBox(int maxLength, QWidget *parent = nullptr);

    int maxLength() const { return m_maxLength; }
    // Every character as it was set, typed or pasted; a line break reads "\n". Unlike
    // toPlainText(), which turns a no-break space into a space and U+2028 into "\n".
    QString text() const;
    // The selected text with every character kept and its line breaks as "\n".
    QString selectedText() const;
    // A change made by the program: not limited, not reported as a key, and with no undo
    // history left behind.
    void setText(const QString &text);

    // The window's own Ctrl+letter shortcuts that the box must let through. A key whose menu
    // item is off still reaches the box as its own key.
    void setPassThroughShortcuts(QList<QKeySequence> shortcuts)
    {
        m_passThrough = std::move(shortcuts);
    }

    static bool isCharacterKey(const QKeyEvent &event);

signals:
    void characterKeyPressed();

public:
    // Inserts a paste or a drop, cut to the room left in the field.
    void insertFromMimeData(const QMimeData *source) override;

protected:
    bool event(QEvent *event) override;
    QMimeData *createMimeDataFromSelection() const override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    int roomFor(QStringView replacingSelection) const;

    int m_maxLength;
    QList<QKeySequence> m_passThrough;
};

} // namespace shelfmark
