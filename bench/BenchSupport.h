#pragma once

#include "BookRecord.h"

#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QRandomGenerator>

#include <algorithm>
#include <functional>
#include <iterator>
#include <vector>

namespace shelfmark::bench {

// A title as a real catalogue has them: a few words, lengths spread up to 70 characters, and
// now and then one that repeats an earlier title.
inline QByteArray realisticTitle(QRandomGenerator &random, const QList<QByteArray> &earlier)
{
    static const char *const words[] = {
        "The",     "of",      "and",      "Garden",   "History", "Night",   "River",
        "Letters", "Modern",  "Complete", "Guide",    "Winter",  "Journey", "Secret",
        "House",   "Science", "a",        "Mountain", "Short",   "Stories", "Collected",
        "Poems",   "Life",    "in",       "Kitchen",  "World",   "Atlas",   "Birds",
    };
    if (!earlier.isEmpty() && random.bounded(20) == 0)
        return earlier.at(random.bounded(int(earlier.size())));
    const int length = 8 + random.bounded(63);
    QByteArray title;
    while (title.size() < length) {
        if (!title.isEmpty())
            title += ' ';
        title += words[random.bounded(int(std::size(words)))];
    }
    return title.left(length).trimmed();
}

// Writes a catalogue of N records with realistic titles (the same ones on every run), an author
// and a two-line description; adjust may change each record before it is written.
inline void makeCatalogue(const QString &path, int records,
                          const std::function<void(int number, BookRecord &record)> &adjust = {})
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    QRandomGenerator random(1996);
    QList<QByteArray> earlier;
    QByteArray block;
    for (int i = 1; i <= records; ++i) {
        BookRecord record;
        const QByteArray title = realisticTitle(random, earlier);
        if (earlier.size() < 500)
            earlier.append(title);
        record.SetField(Field::Title, title);
        record.SetField(Field::Author, "An Author");
        record.SetField(Field::Description, "A description of some length.\r\nSecond line.");
        if (adjust)
            adjust(i, record);
        block.append(record.data(), BookRecord::Size);
        if (block.size() > (1 << 22)) {
            file.write(block);
            block.clear();
        }
    }
    file.write(block);
}

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

inline double elapsedMs(const QElapsedTimer &timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

} // namespace shelfmark::bench
