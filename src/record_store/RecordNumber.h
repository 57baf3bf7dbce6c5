#pragma once

#include <QStringView>

#include <optional>

namespace shelfmark {

// A record number as the user types it. Counted as a number: an optional sign, decimal
// digits 0-9 with at most one decimal point (".5" and "5." included), an optional exponent
// (e or E, optional sign, digits), with spaces or tabs around it. Not counted: thousands
// separators, a decimal comma, hexadecimal, "inf" or "nan", or blanks alone.
std::optional<double> numberFromEntry(QStringView entry);

// What an entry of record number asks for in a catalogue of count records.
struct RecordNumberEntry {
    enum class Kind {
        Empty,   // nothing was typed: no record and no complaint
        Refused, // not a number, or outside 1 to count
        Record,  // number holds the record
    };
    Kind kind = Kind::Empty;
    qint32 number = 0;
};

// The range is checked on the number as typed, before it is rounded: 0.5 and count + 0.3 are
// refused. An entry within the range is rounded to the nearest record, a half to the even one.
RecordNumberEntry readRecordNumber(QStringView entry, qint32 count);

} // namespace shelfmark
