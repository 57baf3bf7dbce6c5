#include "TitleSlots.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace shelfmark {
namespace {

// FNV-1a folded to 16 bits: quick on seventy bytes, and two bytes a record keep the scan of a
// million of them short; the few titles that share a hash cost a comparison of the slots each.
quint16 hashOf(const char *slot)
{
    quint32 hash = 2166136261u;
    for (qsizetype i = 0; i < TitleSlots::Width; ++i)
        hash = (hash ^ static_cast<unsigned char>(slot[i])) * 16777619u;
    return static_cast<quint16>(hash ^ (hash >> 16));
}

} // namespace

void TitleSlots::clear()
{
    m_bytes.clear();
    m_hashes.clear();
}

void TitleSlots::resize(qsizetype count)
{
    const qsizetype before = this->count();
    m_bytes.resize(count * Width);
    m_hashes.resize(static_cast<size_t>(count));
    if (count > before) {
        std::fill(m_bytes.begin() + before * Width, m_bytes.end(), ' ');
        const quint16 blank = hashOf(m_bytes.constData() + before * Width);
        std::fill(m_hashes.begin() + before, m_hashes.end(), blank);
    }
}

bool TitleSlots::set(qsizetype place, const char *title)
{
    char *slot = m_bytes.data() + place * Width;
    if (std::memcmp(slot, title, Width) == 0)
        return false;
    std::memcpy(slot, title, Width);
    m_hashes[static_cast<size_t>(place)] = hashOf(slot);
    return true;
}

std::optional<std::array<char, TitleSlots::Width>> TitleSlots::slotFor(QByteArrayView title)
{
    if (title.size() > Width || (!title.isEmpty() && title.back() == ' '))
        return std::nullopt;
    std::array<char, Width> padded;
    padded.fill(' ');
    std::memcpy(padded.data(), title.data(), static_cast<size_t>(title.size()));
    return padded;
}

void TitleSlots::append(QByteArrayView title)
{
    const qsizetype place = count();
    resize(place + 1);
    // Cut and trimmed again, a title always has a slot: the same bytes as cut and padded.
    const auto padded = slotFor(trimTrailingSpaces(title.first(std::min(title.size(), Width))));
    set(place, padded->data());
}

qsizetype TitleSlots::find(QByteArrayView title) const
{
    const auto padded = slotFor(title);
    if (!padded)
        return -1;
    const quint16 wanted = hashOf(padded->data());
    return firstWithHash(m_hashes.data(), m_hashes.size(), wanted, [&](qsizetype place) {
        return std::memcmp(m_bytes.constData() + place * Width, padded->data(), Width) == 0 ? 1 : 0;
    });
}

} // namespace shelfmark
