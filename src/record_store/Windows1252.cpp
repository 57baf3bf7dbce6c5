/*
 * Converts between QString and the bytes of a record field. One table serves both directions:
 * decoding indexes it and encoding searches it, so a changed entry changes both alike. The two
 * field functions add line breaks to this: reading turns them all into "\n", while writing emits a
 * single 10 for each and leaves the final form to FieldRule::normalized().
 */
#include "Windows1252.h"

#include "FieldRule.h"

#include <array>

namespace shelfmark {
namespace {

// Bytes 0x80 to 0x9F; the rest of the code page is the same as Latin-1.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

constexpr char16_t toUnicode(unsigned char byte)
{
    // Byte 0x80 takes entry 0, U+20AC; byte 0x9F takes the last, entry 31.
    if (byte >= 0x80 && byte <= 0x9F)
        return kHighControls[byte - 0x80];
    return byte;
}

char toByte(char32_t codePoint)
{
    // U+0080 to U+009F must not pass straight through, since those byte values mean other
    // characters. The search still finds the few that the table maps to themselves: U+0081 gives
    // 0x81, but U+0080 gives '?'.
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF))
        return static_cast<char>(codePoint);
    for (size_t i = 0; i < kHighControls.size(); ++i) {
        if (kHighControls[i] == codePoint)
            return static_cast<char>(0x80 + i);
    }
    return '?';
}

// Calls visit for each code point; a surrogate pair is one character.
template <typename Visit> void forEachCodePoint(QStringView text, Visit visit)
{
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        char32_t c = text[i].unicode();
        // A surrogate without its partner is visited as it is, and toByte() makes it '?'.
        if (QChar::isHighSurrogate(c) && i + 1 < size && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        visit(c);
    }
}

bool isLineBreak(char32_t c) { return c == u'\n' || c == 0x2028 || c == 0x2029; }

} // namespace

QString decodeWindows1252(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        out[i] = QChar(toUnicode(static_cast<unsigned char>(bytes[i])));
    return text;
}

QByteArray encodeWindows1252(QStringView text)
{
    // One byte per character at most: written in place, cut to what was written.
    QByteArray bytes(text.size(), Qt::Uninitialized);
    char *out = bytes.data();
    qsizetype written = 0;
    forEachCodePoint(text, [out, &written](char32_t c) { out[written++] = toByte(c); });
    bytes.truncate(written);
    return bytes;
}

QString boxTextFromField(QByteArrayView bytes)
{
    QString text = decodeWindows1252(bytes);
    // Pairs go first: replacing single 13s before them would turn 13, 10 into two line breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

QByteArray fieldFromBoxText(QStringView text)
{
    QByteArray bytes;
    bytes.reserve(text.size() + 16);
    forEachCodePoint(text,
                     [&bytes](char32_t c) { bytes.append(isLineBreak(c) ? '\n' : toByte(c)); });
    return FieldRule::normalized(std::move(bytes));
}

// Runs the whole conversion, so the length counts what normalizing adds or drops.
int storedLength(QStringView text) { return int(fieldFromBoxText(text).size()); }

} // namespace shelfmark
