#pragma once

#include "IoResult.h"

#include <QByteArrayView>

#include <functional>

namespace shelfmark {

// The printable list's order of a catalogue of any size in a bounded memory: the titles are
// keyed and sorted a part at a time into unnamed temporary files (gone with the process,
// however it ends), which are then merged. The order is titleOrder()'s: by title in the
// dictionary order, equal titles in file order.
class ListOrder
{
public:
    // Visits every record's title (its 70 bytes as the file holds them), numbered from 1, in
    // file order; a visit returning false ends the walk.
    using TitleVisit = std::function<bool(qint32 number, QByteArrayView title)>;
    using TitleWalk = std::function<IoResult(const TitleVisit &visit)>;
    // Receives each record number in the list's order; false stops.
    using Place = std::function<bool(qint32 number)>;

    // The titles of a part, at most; a million titles make eight parts.
    static constexpr qsizetype PartTitles = 131072;

    static IoResult run(const TitleWalk &walk, const Place &place,
                        qsizetype partTitles = PartTitles);
};

} // namespace shelfmark
