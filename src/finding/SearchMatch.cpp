#include "SearchMatch.h"

#include "FieldNames.h"
#include "Windows1252.h"

#include <QString>

#include <array>

namespace shelfmark {

std::span<const SearchMode> searchModes()
{
    static const SearchMode modes[] = {
        {"chkTitle", fieldNames(Field::Title).caption, Field::Title, true, false, false},
        {"chkAuthor", fieldNames(Field::Author).caption, Field::Author, true, true, false},
        {"chkPublisher", fieldNames(Field::Publisher).caption, Field::Publisher, true, true, false},
        {"chkISBN", fieldNames(Field::ISBN).caption, Field::ISBN, true, false, false},
        {"chkDescription", fieldNames(Field::Description).caption, Field::Description, false, true,
         true},
        {"chkTitleKey", "Title keyword", Field::Title, false, true, true},
        {"chkAuthorKey", "Author keyword", Field::Author, false, true, true},
        {"chkPublisherKey", "Publisher keyword", Field::Publisher, false, true, true},
    };
    return modes;
}

std::optional<qsizetype> findMatch(const SearchMode &mode, QStringView shown, QStringView typed)
{
    // Letters are compared one to one in their folded case, so a match keeps the length and
    // the place it has in the box, where a change of length (German sharp s to SS) would not.
    if (mode.wholeField) {
        if (shown.compare(typed, Qt::CaseInsensitive) == 0)
            return 0;
        return std::nullopt;
    }
    const qsizetype at = shown.indexOf(typed, 0, Qt::CaseInsensitive);
    if (at < 0)
        return std::nullopt;
    return at;
}

namespace {

// The character each byte of the file stands for, at its own place.
const QString &byteCharacters()
{
    static const QString characters = [] {
        QByteArray bytes(256, Qt::Uninitialized);
        for (int byte = 0; byte < 256; ++byte)
            bytes[byte] = char(byte);
        return decodeWindows1252(bytes);
    }();
    return characters;
}

bool sameLetter(QChar a, QChar b)
{
    return QStringView(&a, 1).compare(QStringView(&b, 1), Qt::CaseInsensitive) == 0;
}

// A line break byte is no letter: the box shows it as a break, which a typed text without one
// never matches.
constexpr qint16 kBreak = -1;

// The letter each byte stands for: the smallest byte whose character findMatch's rule takes
// for the same one, so that 'a' and 'A' give one letter.
const std::array<qint16, 256> &byteLetters()
{
    static const std::array<qint16, 256> letters = [] {
        const QString &characters = byteCharacters();
        std::array<qint16, 256> table{};
        for (int byte = 0; byte < 256; ++byte) {
            int other = 0;
            while (!sameLetter(characters[byte], characters[other]))
                ++other;
            table[size_t(byte)] = byte == '\r' || byte == '\n' ? kBreak : qint16(other);
        }
        return table;
    }();
    return letters;
}

// The letter of a typed character, or none when findMatch's rule takes no byte's character for
// it (Greek, say; or the CR a box never shows).
std::optional<qint16> letterOf(QChar typed)
{
    const QString &characters = byteCharacters();
    for (int byte = 0; byte < 256; ++byte) {
        if (sameLetter(typed, characters[byte])) {
            const qint16 letter = byteLetters()[size_t(byte)];
            return letter == kBreak ? std::nullopt : std::optional<qint16>(letter);
        }
    }
    return std::nullopt;
}

} // namespace

FieldBytesMatch::FieldBytesMatch(const SearchMode &mode, QStringView typed)
    : m_wholeField(mode.wholeField)
{
    m_letters.reserve(size_t(typed.size()));
    for (const QChar c : typed) {
        if (c == u'\n') {
            m_usable = false;
            return;
        }
        const std::optional<qint16> letter = letterOf(c);
        if (!letter)
            m_impossible = true;
        else
            m_letters.push_back(*letter);
    }
}

bool FieldBytesMatch::matches(QByteArrayView field) const
{
    if (m_impossible)
        return false;
    const std::array<qint16, 256> &letters = byteLetters();
    const auto same = [&](qsizetype at) {
        for (size_t i = 0; i < m_letters.size(); ++i) {
            if (letters[static_cast<unsigned char>(field[at + qsizetype(i)])] != m_letters[i])
                return false;
        }
        return true;
    };
    const qsizetype length = qsizetype(m_letters.size());
    if (m_wholeField)
        return field.size() == length && same(0);
    if (length == 0)
        return true;
    for (qsizetype at = 0; at + length <= field.size(); ++at) {
        if (letters[static_cast<unsigned char>(field[at])] == m_letters.front() && same(at))
            return true;
    }
    return false;
}

} // namespace shelfmark
