// Whatever is typed or pasted into the field boxes, Update stores a valid record: 999 bytes,
// every field at its width, the other records and fields untouched, a line break never cut in
// half, and every character the file cannot hold stored as '?'.
#include "WindowHarness.h"

#include "Windows1252.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QTest>

#include <cstring>

using namespace shelfmark;
using namespace shelfmark::test;

namespace {

// How the field reads back in its box after a round trip through the file: a character the
// code page lacks becomes '?', every line break one "\n", trailing spaces dropped.
QString expectedReadBack(const QString &boxText)
{
    QString text;
    for (qsizetype i = 0; i < boxText.size(); ++i) {
        char32_t c = boxText.at(i).unicode();
        if (boxText.at(i).isHighSurrogate() && i + 1 < boxText.size()
            && boxText.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(boxText.at(i), boxText.at(i + 1));
            ++i;
        }
        if (c == u'\n' || c == 0x2028 || c == 0x2029)
            text += u'\n';
        else if (c <= 0xFFFF && encodeWindows1252(QString(QChar(char16_t(c)))) != "?")
            text += QChar(char16_t(c));
        else
            text += u'?';
    }
    while (text.endsWith(u' '))
        text.chop(1);
    return text;
}

// Empty when field bytes hold every CR as the start of a CR LF and every LF as its end.
QString splitLineBreak(QByteArrayView bytes)
{
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n'))
            return QStringLiteral("lone CR at %1").arg(i);
        if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r'))
            return QStringLiteral("lone LF at %1").arg(i);
    }
    return QString();
}

// Types text key by key: each character (a surrogate pair as one) as the text of a key press,
// as a keyboard or an input method delivers it; a line break as Enter.
void typeText(QWidget *box, const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == u'\n') {
            QTest::keyClick(box, Qt::Key_Return);
            continue;
        }
        const qsizetype width = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString piece = text.mid(i, width);
        i += width - 1;
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, piece);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, piece);
        QApplication::sendEvent(box, &press);
        QApplication::sendEvent(box, &release);
    }
}

struct InputHarness : WindowHarness {
    InputHarness()
    {
        fixture.writeTitles({"One", "Two"});
        platform.setAnswerOkByDefault(true);
        start();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }

    // Updates the record on display after input put text into one box, and checks what the
    // file now holds against what it held.
    void updateAndCheck(Field field, const QString &what)
    {
        const QByteArray before = fixture.bytes();
        const qint32 number = window->shownRecordNumber();
        QVERIFY(number >= 1);
        FieldBox *edited = window->fieldBox(field);
        const QString text = edited->text();
        QVERIFY2(storedLength(text) <= fieldWidth(field), qPrintable(what));
        QTest::mouseClick(find<QPushButton>(QStringLiteral("imgOK")), Qt::LeftButton);

        const QByteArray after = fixture.bytes();
        QCOMPARE(after.size(), before.size());
        const qsizetype start = qsizetype(number - 1) * BookRecord::Size;
        QCOMPARE(after.left(start), before.left(start));
        QCOMPARE(after.mid(start + BookRecord::Size), before.mid(start + BookRecord::Size));
        BookRecord old;
        BookRecord stored;
        std::memcpy(old.data(), before.constData() + start, BookRecord::Size);
        std::memcpy(stored.data(), after.constData() + start, BookRecord::Size);
        for (int i = 0; i < FieldCount; ++i) {
            const Field other = static_cast<Field>(i);
            if (other != field)
                QCOMPARE(stored.rawField(other), old.rawField(other));
        }
        const QByteArray bytes = stored.FieldText(field);
        QVERIFY2(splitLineBreak(bytes).isEmpty(), qPrintable(what + u' ' + splitLineBreak(bytes)));
        QVERIFY2(boxTextFromField(bytes) == expectedReadBack(text), qPrintable(what));
    }

    // Replaces the whole text of a box with a paste from the keyboard.
    void paste(Field field, const QString &text)
    {
        FieldBox *target = window->fieldBox(field);
        target->setFocus();
        QCOMPARE(window->focusWidget(), target);
        target->selectAll();
        platform.setClipboardText(text);
        QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
        QVERIFY(window->isEditing());
    }
};

} // namespace

class TestTypedInput : public QObject
{
    Q_OBJECT

private slots:
    void typed_data();
    void typed();
    void everyCharacterPasted();
    void longPastes_data();
    void longPastes();
};

void TestTypedInput::typed_data()
{
    QTest::addColumn<Field>("field");
    QTest::addColumn<QString>("keys");
    QTest::newRow("plain") << Field::Title << QStringLiteral("Plain words");
    QTest::newRow("Latin-1 letters") << Field::Author << QStringLiteral("Ærøskøbing Ñandú ßü");
    QTest::newRow("Windows-1252 only")
        << Field::Publisher << QStringLiteral("€ ‚ „ … † ‡ ‰ Š ‹ Œ Ž ‘ ’ “ ” • – — ˜ ™ š › œ ž Ÿ");
    QTest::newRow("not in the code page") << Field::Title << QStringLiteral("日本語 Ωμέγα Привет");
    QTest::newRow("beyond the BMP") << Field::Description << QStringLiteral("a😀b𝄞c");
    QTest::newRow("control characters") << Field::ISBN << QStringLiteral("\t\x01\x1f\x7f x");
    QTest::newRow("more than the width") << Field::Year << QStringLiteral("1995519955");
    QTest::newRow("line breaks") << Field::Description << QStringLiteral("one\ntwo\n\nthree\n");
    QTest::newRow("trailing spaces") << Field::Price << QStringLiteral("12.50   ");
    QTest::newRow("a line break that does not fit")
        << Field::Pages << QStringLiteral("123456789\n");
}

void TestTypedInput::typed()
{
    QFETCH(Field, field);
    QFETCH(QString, keys);
    InputHarness h;
    FieldBox *box = h.window->fieldBox(field);
    box->setFocus();
    QTest::keyClick(box, Qt::Key_End, Qt::ControlModifier);
    typeText(box, keys);
    QVERIFY(h.window->isEditing());
    h.updateAndCheck(field, QString::fromLatin1(QTest::currentDataTag()));
}

void TestTypedInput::everyCharacterPasted()
{
    // Every UTF-16 code unit, surrogates and the box's own markers included, pasted in
    // pieces as wide as the field they go into, field after field.
    InputHarness h;
    char16_t next = 0;
    int field = 0;
    bool wrapped = false;
    while (!wrapped) {
        const Field target = static_cast<Field>(field);
        if (target != Field::Type) {
            QString piece;
            for (int i = 0; i < fieldWidth(target) && !wrapped; ++i) {
                piece += QChar(next);
                wrapped = ++next == 0;
            }
            h.paste(target, piece);
            h.updateAndCheck(target, QStringLiteral("pasted from U+%1")
                                         .arg(uint(piece.at(0).unicode()), 4, 16, QChar(u'0')));
            if (QTest::currentTestFailed())
                return;
        }
        field = (field + 1) % FieldCount;
    }
    QCOMPARE(h.platform.messages().filter(QStringLiteral("Cannot")), QStringList());
}

void TestTypedInput::longPastes_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("100 000 letters") << QString(100000, u'x');
    QTest::newRow("100 000 line breaks") << QString(100000, u'\n');
    QTest::newRow("CR LF pairs") << QStringLiteral("ab\r\n").repeated(20000);
    QTest::newRow("lone CRs") << QStringLiteral("a\r").repeated(20000);
    QTest::newRow("emoji") << QStringLiteral("😀").repeated(20000);
    QTest::newRow("odd length before a line break") << QStringLiteral("x").repeated(649) + u'\n';
}

void TestTypedInput::longPastes()
{
    QFETCH(QString, text);
    InputHarness h;
    h.paste(Field::Description, text);
    QVERIFY(h.window->isEditing());
    h.updateAndCheck(Field::Description, QString::fromLatin1(QTest::currentDataTag()));
}

QTEST_MAIN(TestTypedInput)
#include "tst_typed_input.moc"
