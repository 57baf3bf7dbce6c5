#pragma once

#include "BookRecord.h"

#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <functional>
#include <vector>

namespace shelfmark::bench {

// Writes a catalogue of records "Book number 1" to "Book number N" with an author and a
// two-line description; adjust may change each record before it is written.
inline void makeCatalogue(const QString &path, int records,
                          const std::function<void(int number, BookRecord &record)> &adjust = {})
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    QByteArray block;
    for (int i = 1; i <= records; ++i) {
        BookRecord record;
        record.SetField(Field::Title, QByteArray("Book number ") + QByteArray::number(i));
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
