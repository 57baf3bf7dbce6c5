#include "TitleOrder.h"

#include "InParts.h"

#include <unicode/ucol.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <type_traits>

namespace shelfmark {
namespace {

// Titles worth a thread of their own when keying them, and the most threads.
constexpr qsizetype kTitlesPerPart = 1024;
constexpr int kMostParts = 8;

// Dictionary order: "Émile" beside "Emile" and "Ärger" among the A's, not after "Zebra".
// Letter case is ignored and accents count only between titles of the same letters. One fixed
// locale keeps the list the same on every machine: English (United States), whose order is the
// Unicode default one, with no tailoring of any one language's alphabet. The keys are ICU's
// own, made as QCollator makes them for a case-insensitive collator (normalization on, accents
// at the second level, punctuation counted), so the order is the one QCollator gives.
class TitleSortKeys
{
public:
    TitleSortKeys()
    {
        UErrorCode status = U_ZERO_ERROR;
        m_collator = ucol_open("en_US", &status);
        if (U_FAILURE(status)) {
            ucol_close(m_collator);
            m_collator = nullptr;
            return;
        }
        ucol_setAttribute(m_collator, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
        ucol_setAttribute(m_collator, UCOL_STRENGTH, UCOL_SECONDARY, &status);
        ucol_setAttribute(m_collator, UCOL_NUMERIC_COLLATION, UCOL_OFF, &status);
        ucol_setAttribute(m_collator, UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &status);
    }
    ~TitleSortKeys() { ucol_close(m_collator); }
    TitleSortKeys(const TitleSortKeys &) = delete;
    TitleSortKeys &operator=(const TitleSortKeys &) = delete;

    // Appends the key of title to keys at used, with its closing zero byte, and moves used past
    // it. The buffer only ever grows (by half again), so most keys are written in one call.
    void append(const QString &title, QByteArray &keys, qsizetype &used) const
    {
        if (!m_collator) {
            // Without ICU's data the titles still come in an order: their letters, case folded.
            const QByteArray folded = title.toCaseFolded().toUtf8();
            if (used + folded.size() + 1 > keys.size())
                keys.resize(std::max(used + folded.size() + 1, keys.size() + keys.size() / 2));
            std::memcpy(keys.data() + used, folded.constData(), size_t(folded.size()));
            keys[used + folded.size()] = '\0';
            used += folded.size() + 1;
            return;
        }
        const auto *text = reinterpret_cast<const UChar *>(title.utf16());
        const auto length = static_cast<int32_t>(title.size());
        for (;;) {
            const qsizetype room = std::min<qsizetype>(keys.size() - used, INT32_MAX);
            const int32_t size = ucol_getSortKey(m_collator, text, length,
                                                 reinterpret_cast<uint8_t *>(keys.data() + used),
                                                 static_cast<int32_t>(room));
            if (size > 0 && size <= room) {
                used += size;
                return;
            }
            if (size <= 0)
                return; // no key (ICU failed): the title sorts first, by file order
            keys.resize(std::max(used + size, keys.size() + keys.size() / 2));
        }
    }

private:
    UCollator *m_collator = nullptr;
};

// A title's place in the sort: the first sixteen bytes of its key inline, big-endian and
// zero-padded, so that most comparisons touch no other memory. Thirty-two bytes, and made
// without zeroing first: a million of them are moved about several times.
struct TitleEntry {
    TitleEntry() = default;
    TitleEntry(const char *keyBytes, qsizetype keyLength, qsizetype place)
        : prefix{0, 0}, key(keyBytes), length(quint32(keyLength)), index(quint32(place))
    {
        for (qsizetype b = 0; b < 16 && b < keyLength; ++b)
            prefix[b / 8] |= quint64(uchar(key[b])) << (56 - 8 * (b % 8));
    }

    // Key order; equal keys in file order.
    friend bool operator<(const TitleEntry &a, const TitleEntry &b)
    {
        if (a.prefix[0] != b.prefix[0])
            return a.prefix[0] < b.prefix[0];
        if (a.prefix[1] != b.prefix[1])
            return a.prefix[1] < b.prefix[1];
        // The same first sixteen bytes: a key (which ends in its only zero byte) ending among
        // them ends the other too.
        if (a.length > 16 && b.length > 16) {
            if (const int order = std::strcmp(a.key + 16, b.key + 16))
                return order < 0;
        }
        return a.index < b.index;
    }

    quint64 prefix[2];
    const char *key; // the whole key, ending in its zero byte
    quint32 length;  // with that zero byte
    quint32 index;   // the title's place in file order
};
static_assert(std::is_trivially_default_constructible_v<TitleEntry>);

} // namespace

std::vector<quint32> titleOrder(qsizetype count, const TitleSource &titleAt)
{
    // A key per title once is far cheaper than collating both sides of every comparison, and
    // making the keys is much of the work, so the titles are cut into parts and each part is
    // keyed on a thread of its own, into one buffer of its own. A comparison then looks at the
    // keys' first sixteen bytes, held beside each entry, and reads further only on a tie.
    const int parts = partCount(count, kTitlesPerPart, kMostParts);
    const auto startOf = [&](int part) { return count * part / parts; };

    std::vector<std::vector<TitleEntry>> partEntries(static_cast<size_t>(parts));
    std::vector<QByteArray> partKeys(static_cast<size_t>(parts));
    runInParts(parts, [&](int part) {
        // A collator of its own: one is not meant to be used by two threads at once.
        const TitleSortKeys keyer;
        QByteArray &keys = partKeys[size_t(part)];
        const qsizetype first = startOf(part);
        const qsizetype titlesHere = startOf(part + 1) - first;
        // About what a title's key takes, so that the buffer seldom has to move.
        keys.resize(titlesHere * 48 + 64);
        std::vector<qsizetype> ends(static_cast<size_t>(titlesHere));
        qsizetype used = 0;
        for (qsizetype i = 0; i < titlesHere; ++i) {
            keyer.append(titleAt(first + i), keys, used);
            ends[size_t(i)] = used;
        }
        // The buffer grows while keying; the entries point into it only once it is whole.
        std::vector<TitleEntry> &entries = partEntries[size_t(part)];
        entries.reserve(size_t(titlesHere));
        qsizetype from = 0;
        for (qsizetype i = 0; i < titlesHere; ++i) {
            const qsizetype to = ends[size_t(i)];
            entries.emplace_back(keys.constData() + from, to - from, first + i);
            from = to;
        }
    });

    // A few entries picked across the list cut the order into as many ranges; each range is
    // sorted on a thread of its own, so no thread waits for one long last merge. The order is
    // total (equal keys go by file order), so it is the same however the work is cut.
    std::vector<TitleEntry> cuts;
    if (parts > 1) {
        constexpr qsizetype perRange = 16;
        std::vector<TitleEntry> sample;
        for (const std::vector<TitleEntry> &entries : partEntries) {
            const qsizetype size = qsizetype(entries.size());
            for (qsizetype i = 0; i < perRange; ++i)
                sample.push_back(entries[size_t(size * i / perRange)]);
        }
        std::sort(sample.begin(), sample.end());
        for (int range = 1; range < parts; ++range)
            cuts.push_back(sample[size_t(range * perRange)]);
    }
    const int ranges = int(cuts.size()) + 1;

    // Each part counts what it holds of each range, then moves its entries straight to their
    // range's stretch of one array: no entry is copied twice.
    std::vector<std::vector<quint8>> rangeOf(static_cast<size_t>(parts));
    std::vector<std::vector<qsizetype>> held(static_cast<size_t>(parts),
                                             std::vector<qsizetype>(size_t(ranges), 0));
    runInParts(parts, [&](int part) {
        const std::vector<TitleEntry> &entries = partEntries[size_t(part)];
        std::vector<quint8> &mine = rangeOf[size_t(part)];
        mine.resize(entries.size());
        for (size_t i = 0; i < entries.size(); ++i) {
            const auto range =
                std::upper_bound(cuts.begin(), cuts.end(), entries[i]) - cuts.begin();
            mine[i] = quint8(range);
            ++held[size_t(part)][size_t(range)];
        }
    });
    // Where each range starts, and where each part's share of it starts.
    std::vector<qsizetype> rangeStart(static_cast<size_t>(ranges) + 1, 0);
    std::vector<std::vector<qsizetype>> writeAt(static_cast<size_t>(parts),
                                                std::vector<qsizetype>(size_t(ranges), 0));
    qsizetype at = 0;
    for (int range = 0; range < ranges; ++range) {
        rangeStart[size_t(range)] = at;
        for (int part = 0; part < parts; ++part) {
            writeAt[size_t(part)][size_t(range)] = at;
            at += held[size_t(part)][size_t(range)];
        }
    }
    rangeStart[size_t(ranges)] = at;
    const auto ordered = std::make_unique_for_overwrite<TitleEntry[]>(size_t(count));
    runInParts(parts, [&](int part) {
        const std::vector<TitleEntry> &entries = partEntries[size_t(part)];
        const std::vector<quint8> &mine = rangeOf[size_t(part)];
        std::vector<qsizetype> &next = writeAt[size_t(part)];
        for (size_t i = 0; i < entries.size(); ++i)
            ordered[size_t(next[mine[i]]++)] = entries[i];
    });

    // Each range is sorted and fills its own stretch of the order, side by side.
    std::vector<quint32> order(static_cast<size_t>(count));
    runInParts(ranges, [&](int range) {
        TitleEntry *const begin = ordered.get() + rangeStart[size_t(range)];
        TitleEntry *const end = ordered.get() + rangeStart[size_t(range) + 1];
        std::sort(begin, end);
        qsizetype place = rangeStart[size_t(range)];
        for (const TitleEntry *entry = begin; entry != end; ++entry)
            order[size_t(place++)] = entry->index;
    });
    return order;
}

namespace {

// A title's whole key (with its closing zero byte) and its place: the order of titleOrder.
struct KeyedTitle {
    QByteArray key;
    quint32 index = 0;

    friend bool operator<(const KeyedTitle &a, const KeyedTitle &b)
    {
        if (const int order = std::strcmp(a.key.constData(), b.key.constData()))
            return order < 0;
        return a.index < b.index;
    }
};

KeyedTitle keyed(const TitleSortKeys &keyer, const TitleSource &titleAt, quint32 place)
{
    KeyedTitle title;
    title.index = place;
    qsizetype used = 0;
    title.key.resize(64);
    keyer.append(titleAt(place), title.key, used);
    // No key at all (ICU failed) sorts first, as in titleOrder.
    if (used == 0)
        title.key[0] = '\0';
    title.key.resize(std::max<qsizetype>(used, 1));
    title.key.squeeze();
    return title;
}

} // namespace

std::vector<quint32> titleOrderInLittleMemory(qsizetype count, const TitleSource &titleAt,
                                              qsizetype stretch, const std::atomic<bool> *stop)
{
    const auto stopped = [stop] { return stop && stop->load(std::memory_order_relaxed); };
    std::vector<quint32> runs(static_cast<size_t>(count));
    if (count == 0)
        return runs;
    stretch = std::max<qsizetype>(stretch, 1);
    const qsizetype stretches = (count + stretch - 1) / stretch;
    const auto startOf = [&](qsizetype run) { return std::min(count, run * stretch); };
    // Half the threads of titleOrder: this order is made in the background, beside the user.
    const int parts = partCount(count, kTitlesPerPart, kMostParts / 2);

    // Each stretch sorted on its own, its order left in its own place of runs: its keys side by
    // side in one buffer, used again for the next stretch.
    runInParts(parts, [&](int part) {
        const TitleSortKeys keyer;
        QByteArray keys;
        struct Entry {
            qsizetype key;
            quint32 index;
        };
        std::vector<Entry> entries;
        for (qsizetype run = part; run < stretches && !stopped(); run += parts) {
            entries.clear();
            qsizetype used = 0;
            for (qsizetype place = startOf(run); place < startOf(run + 1); ++place) {
                const qsizetype from = used;
                keyer.append(titleAt(place), keys, used);
                // No key at all (ICU failed) sorts first, as in titleOrder.
                if (used == from) {
                    if (keys.size() <= used)
                        keys.resize(used + 64);
                    keys[used++] = '\0';
                }
                entries.push_back({from, quint32(place)});
            }
            const char *const base = keys.constData();
            std::sort(entries.begin(), entries.end(), [base](const Entry &a, const Entry &b) {
                if (const int order = std::strcmp(base + a.key, base + b.key))
                    return order < 0;
                return a.index < b.index;
            });
            qsizetype at = startOf(run);
            for (const Entry &entry : entries)
                runs[size_t(at++)] = entry.index;
        }
    });
    if (stopped())
        return {};
    if (stretches == 1)
        return runs;

    // Cut the order into as many ranges as there are parts, at titles sampled from every
    // stretch; each range is merged from all stretches on a thread of its own.
    const TitleSortKeys keyer;
    std::vector<KeyedTitle> cuts;
    {
        constexpr qsizetype perStretch = 8;
        std::vector<KeyedTitle> sample;
        for (qsizetype run = 0; run < stretches; ++run) {
            const qsizetype first = startOf(run);
            const qsizetype size = startOf(run + 1) - first;
            for (qsizetype i = 0; i < std::min(perStretch, size); ++i)
                sample.push_back(
                    keyed(keyer, titleAt, runs[size_t(first + size * i / perStretch)]));
        }
        std::sort(sample.begin(), sample.end());
        for (int range = 1; range < parts; ++range)
            cuts.push_back(sample[sample.size() * size_t(range) / size_t(parts)]);
    }
    // Where each range starts in each stretch: the first title after the cut (a binary search,
    // each title looked at keyed again).
    const int ranges = int(cuts.size()) + 1;
    std::vector<std::vector<qsizetype>> from(size_t(ranges) + 1,
                                             std::vector<qsizetype>(size_t(stretches)));
    for (qsizetype run = 0; run < stretches; ++run) {
        from[0][size_t(run)] = startOf(run);
        from[size_t(ranges)][size_t(run)] = startOf(run + 1);
        for (int range = 1; range < ranges; ++range) {
            qsizetype low = from[size_t(range) - 1][size_t(run)];
            qsizetype high = startOf(run + 1);
            while (low < high) {
                const qsizetype middle = low + (high - low) / 2;
                if (cuts[size_t(range) - 1] < keyed(keyer, titleAt, runs[size_t(middle)]))
                    high = middle;
                else
                    low = middle + 1;
            }
            from[size_t(range)][size_t(run)] = low;
        }
    }
    std::vector<quint32> order(static_cast<size_t>(count));
    runInParts(ranges, [&](int range) {
        const TitleSortKeys ownKeyer;
        qsizetype out = 0;
        for (qsizetype run = 0; run < stretches; ++run)
            out += from[size_t(range)][size_t(run)] - startOf(run);
        // The smallest head of the stretches first; a head holds its stretch's next place.
        struct Head {
            KeyedTitle title;
            qsizetype next;
            qsizetype run;
        };
        const auto later = [](const Head &a, const Head &b) { return b.title < a.title; };
        std::vector<Head> heads;
        const auto push = [&](qsizetype run, qsizetype at) {
            if (at >= from[size_t(range) + 1][size_t(run)])
                return;
            heads.push_back({keyed(ownKeyer, titleAt, runs[size_t(at)]), at + 1, run});
            std::push_heap(heads.begin(), heads.end(), later);
        };
        for (qsizetype run = 0; run < stretches; ++run)
            push(run, from[size_t(range)][size_t(run)]);
        while (!heads.empty() && (out % 4096 != 0 || !stopped())) {
            std::pop_heap(heads.begin(), heads.end(), later);
            const Head head = std::move(heads.back());
            heads.pop_back();
            order[size_t(out++)] = head.title.index;
            push(head.run, head.next);
        }
    });
    if (stopped())
        return {};
    return order;
}

QByteArray titleSortKey(const QString &title)
{
    // A collator for each thread, made once: one is not meant to be used by two at once.
    thread_local const TitleSortKeys keys;
    QByteArray key(64, Qt::Uninitialized);
    qsizetype used = 0;
    keys.append(title, key, used);
    key.resize(used);
    return key;
}

QStringList sortedTitles(const QStringList &titles)
{
    const std::vector<quint32> order =
        titleOrder(titles.size(), [&](qsizetype place) { return titles.at(place); });
    QStringList sorted(titles.size());
    QString *out = sorted.data();
    const qsizetype count = titles.size();
    const int parts = partCount(count, kTitlesPerPart * 16, kMostParts);
    runInParts(parts, [&](int part) {
        for (qsizetype place = count * part / parts; place < count * (part + 1) / parts; ++place)
            out[place] = titles.at(order[size_t(place)]);
    });
    return sorted;
}

} // namespace shelfmark
