#pragma once

#include "BookRecord.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace shelfmark {

// The first place from 0 whose hash equals wanted and for which isIt(place) says yes, or -1.
// The hashes are looked at in runs without an early exit, so that the compiler compares many at
// once (a step onto the last of a million records looks at all of them); isIt runs only where a
// hash matches, and returns 1 for yes, 0 for no, -1 to give up (also -1 then).
template <typename Hash, typename IsIt>
qsizetype firstWithHash(const Hash *hashes, size_t total, Hash wanted, IsIt &&isIt)
{
    constexpr size_t run = 64;
    for (size_t start = 0; start < total; start += run) {
        const size_t end = std::min(total, start + run);
        unsigned any = 0;
        for (size_t i = start; i < end; ++i)
            any |= unsigned(hashes[i] == wanted);
        if (!any)
            continue;
        for (size_t i = start; i < end; ++i) {
            if (hashes[i] != wanted)
                continue;
            if (const int answer = isIt(qsizetype(i)); answer != 0)
                return answer > 0 ? qsizetype(i) : -1;
        }
    }
    return -1;
}

// The titles of a catalogue as its file holds them, Width bytes each, side by side in record
// order, with a short hash of each: finding the first record that holds a title then reads
// two bytes a record instead of seventy, which keeps the lookup of a step cheap at a million
// records.
class TitleSlots
{
public:
    static constexpr qsizetype Width = fieldWidth(Field::Title);

    qsizetype count() const { return m_bytes.size() / Width; }
    bool isEmpty() const { return m_bytes.isEmpty(); }
    QByteArrayView slot(qsizetype place) const
    {
        return QByteArrayView(m_bytes).sliced(place * Width, Width);
    }
    const QByteArray &bytes() const { return m_bytes; }
    void clear();

    // Makes the slots count long; new slots are blank until set.
    void resize(qsizetype count);
    // Copies Width bytes into place; true when they differ from what it held.
    bool set(qsizetype place, const char *title);
    // Adds a trimmed title at the end, padded with blanks (cut to Width).
    void append(QByteArrayView title);

    // The 0-based place of the first slot whose trimmed title equals title, or -1. A title
    // that ends with a blank or is longer than a slot is held by none.
    qsizetype find(QByteArrayView title) const;

    // title padded with blanks to a slot, as a record holding it has it, so that one comparison
    // of the slot finds it; none for a title that no record holds once trimmed (one that ends
    // with a blank, or one longer than a slot).
    static std::optional<std::array<char, Width>> slotFor(QByteArrayView title);

private:
    QByteArray m_bytes;
    std::vector<quint16> m_hashes;
};

} // namespace shelfmark
