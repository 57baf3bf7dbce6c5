/*
 * Fills a table with one hash for each record and answers title lookups from it. read() sizes the
 * table, then fills it from a pass over the data file, and leaves it empty if that pass fails or
 * is stopped. find() pads the wanted title into a slot, hashes it the same way and reads a record
 * only to confirm a matching hash. The table shows the file as it was at the last read().
 */
#include "TitleHashes.h"

#include "DataFile.h"
#include "TitleSlots.h"

#include <cstring>
#include <new>

namespace shelfmark {

quint32 TitleHashes::hashOf(const char *slot)
{
    // FNV-1a: quick on seventy bytes, and with 32 bits two different titles of a million share
    // a hash seldom enough that a lookup reads almost never more than the one it finds.
    quint32 hash = 2166136261u;
    for (qsizetype i = 0; i < TitleSlots::Width; ++i)
        hash = (hash ^ static_cast<unsigned char>(slot[i])) * 16777619u;
    return hash;
}

IoResult TitleHashes::read(const DataFile &file, qint32 count, const std::atomic<bool> *stop)
{
    // hashOf() takes the title from the first byte of the record, which is right only while the
    // title is the first field.
    static_assert(fieldLayout(Field::Title).offset == 0);
    try {
        m_hashes.assign(size_t(std::max(count, 0)), 0);
    } catch (const std::bad_alloc &) {
        clear();
        return IoResult::failure(QStringLiteral("Cannot read the titles of %1").arg(file.name()),
                                 QStringLiteral("There is not enough memory"));
    }
    qint32 stopped = 0;
    const IoResult result = file.findRecord(
        1, count,
        [&](int, qint32 number, QByteArrayView bytes) {
            // Record 1 goes to element 0. The vector already has its full size, so parts read side
            // by side each write their own elements and nothing moves.
            m_hashes[size_t(number - 1)] = hashOf(bytes.data());
            return stop && stop->load(std::memory_order_relaxed);
        },
        stopped);
    if (result && stopped == 0)
        return result;
    // A half-filled table would make find() miss titles that the file holds.
    clear();
    return result ? IoResult::failure(QStringLiteral("Stopped"), QString()) : result;
}

IoResult TitleHashes::find(QByteArrayView title, qint32 hint, const SlotReader &readSlot,
                           qint32 &found) const
{
    // With 3 records this is 4. It stays so for a title without a slot, for no match and after a
    // failed read, so look at the result before found.
    found = qint32(count()) + 1;
    const auto padded = TitleSlots::slotFor(title);
    if (!padded)
        return IoResult::success();
    const quint32 wanted = hashOf(padded->data());
    IoResult result = IoResult::success();
    QByteArray slot;
    const qsizetype place =
        firstWithHash(m_hashes.data(), m_hashes.size(), wanted, [&](qsizetype at) {
            const qint32 number = qint32(at) + 1;
            // The hint saves a read but does not jump the queue: an earlier record with the same
            // title is met first and wins.
            if (number == hint)
                return 1;
            result = readSlot(number, slot);
            if (!result)
                return -1;
            return slot.size() == TitleSlots::Width
                           && std::memcmp(slot.constData(), padded->data(), TitleSlots::Width) == 0
                       ? 1
                       : 0;
        });
    if (place >= 0)
        found = qint32(place) + 1;
    return result;
}

} // namespace shelfmark
