/*
 * Keeps text in fixed-width fields of one record: writing fills a field's whole width, so reading
 * finds the end of the text by stripping spaces.
 */
#include "BookRecord.h"

#include "FieldRule.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace shelfmark {

QByteArrayView trimTrailingSpaces(QByteArrayView bytes)
{
    qsizetype end = bytes.size();
    // Eight spaces at a time first: most of a field is padding, and every export reads it.
    constexpr std::uint64_t kEightSpaces = 0x2020202020202020ULL;
    std::uint64_t word = 0;
    // memcpy because this position may be unaligned. "Emma" in the 70-byte title goes from 70 down
    // to 6 here; the loop below ends at 4.
    while (end >= 8 && (std::memcpy(&word, bytes.data() + end - 8, 8), word == kEightSpaces))
        end -= 8;
    while (end > 0 && bytes[end - 1] == ' ')
        --end;
    return bytes.first(end);
}

void BookRecord::SetField(Field field, QByteArrayView bytes)
{
    const FieldLayout layout = fieldLayout(field);
    const qsizetype copied = FieldRule::fittingLength(bytes, layout.width);
    char *target = m_bytes.data() + layout.offset;
    // An empty view may hold a null pointer, which memcpy must not get even for zero bytes.
    if (copied > 0)
        std::memcpy(target, bytes.data(), static_cast<size_t>(copied));
    // Also wipes what a longer earlier value left behind.
    std::fill(target + copied, target + layout.width, ' ');
}

QByteArrayView BookRecord::rawField(Field field) const
{
    const FieldLayout layout = fieldLayout(field);
    // Points into this record, so it must not outlive it.
    return QByteArrayView(m_bytes.data() + layout.offset, layout.width);
}

QByteArray BookRecord::FieldText(Field field) const
{
    return trimTrailingSpaces(rawField(field)).toByteArray();
}

} // namespace shelfmark
