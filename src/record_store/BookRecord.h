#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <array>

namespace shelfmark {

// The nine fields of a catalogue record, in file order.
enum class Field { Title, Author, Year, Publisher, Description, ISBN, Type, Pages, Price };

constexpr int FieldCount = 9;

struct FieldLayout {
    int offset;
    int width;
};

constexpr FieldLayout fieldLayout(Field field)
{
    switch (field) {
    case Field::Title: return {0, 70};
    case Field::Author: return {70, 100};
    case Field::Year: return {170, 4};
    case Field::Publisher: return {174, 100};
    case Field::Description: return {274, 650};
    case Field::ISBN: return {924, 20};
    case Field::Type: return {944, 30};
    case Field::Pages: return {974, 10};
    case Field::Price: return {984, 15};
    }
    return {0, 0};
}

constexpr int fieldWidth(Field field) { return fieldLayout(field).width; }

// One record of BOOK.DAT: 999 bytes of Windows-1252 text, every field space padded.
class BookRecord
{
public:
    static constexpr int Size = 999;

    BookRecord() { clear(); }

    // Copies bytes into the field from its first byte: pads with spaces, or cuts at the width
    // (one byte short of it rather than between the two bytes of a line break).
    void SetField(Field field, QByteArrayView bytes);
    // The field with its trailing 0x20 bytes removed (nothing else is touched).
    QByteArray FieldText(Field field) const;
    QByteArrayView rawField(Field field) const;

    // All 999 bytes become spaces, so every field reads back empty.
    void clear() { m_bytes.fill(' '); }

    char *data() { return m_bytes.data(); }
    const char *data() const { return m_bytes.data(); }
    QByteArrayView bytes() const { return QByteArrayView(m_bytes.data(), Size); }

    friend bool operator==(const BookRecord &, const BookRecord &) = default;

private:
    std::array<char, Size> m_bytes;
};

// The bytes of a catalogue past its last whole record count as one more record when they are
// at least half of one (500 of 999), its missing bytes read as spaces; fewer are ignored, and
// the next added record overwrites them. Every count of a file's records follows this rule.
constexpr bool lastFragmentCounts(qint64 bytes) { return bytes >= (BookRecord::Size + 1) / 2; }

// The records a catalogue of length bytes holds: the same as rounding length / 999 to the
// nearest whole number (999 is odd, so there are no halves).
constexpr qint64 recordsInLength(qint64 length)
{
    return length / BookRecord::Size + (lastFragmentCounts(length % BookRecord::Size) ? 1 : 0);
}
static_assert(recordsInLength(BookRecord::Size + 499) == 1
              && recordsInLength(BookRecord::Size + 500) == 2);

// Trailing 0x20 removed from a raw field.
QByteArrayView trimTrailingSpaces(QByteArrayView bytes);

} // namespace shelfmark
