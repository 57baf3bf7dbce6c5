#include "BookRecord.h"

#include "FieldRule.h"

#include <algorithm>
#include <cstring>

namespace shelfmark {

QByteArrayView trimTrailingSpaces(QByteArrayView bytes)
{
    qsizetype end = bytes.size();
    while (end > 0 && bytes[end - 1] == ' ')
        --end;
    return bytes.first(end);
}

void BookRecord::SetField(Field field, QByteArrayView bytes)
{
    const FieldLayout layout = fieldLayout(field);
    const qsizetype copied = FieldRule::fittingLength(bytes, layout.width);
    char *target = m_bytes.data() + layout.offset;
    if (copied > 0)
        std::memcpy(target, bytes.data(), static_cast<size_t>(copied));
    std::fill(target + copied, target + layout.width, ' ');
}

QByteArrayView BookRecord::rawField(Field field) const
{
    const FieldLayout layout = fieldLayout(field);
    return QByteArrayView(m_bytes.data() + layout.offset, layout.width);
}

QByteArray BookRecord::FieldText(Field field) const
{
    return trimTrailingSpaces(rawField(field)).toByteArray();
}

} // namespace shelfmark
