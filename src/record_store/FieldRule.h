#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace shelfmark {

// What a field may hold, one rule for every way text gets into a record: the field boxes,
// the CSV import and the check of a file all follow it.
// - A line break is the two bytes 13 10, in any field (every box takes several lines). A lone
//   13 or 10 is taken as a line break and stored as 13 10, so it counts two bytes.
// - A NUL (0) is never stored: the old boxes could not hold one.
// - Every other byte is stored as it came, TAB and the other control bytes included: the old
//   boxes held them when pasted, and each is one byte of Windows-1252 that reads back unchanged.
class FieldRule
{
public:
    // bytes as a field holds them: line breaks as 13 10, NULs left out. nulsDropped, when
    // given, receives how many NULs were left out.
    static QByteArray normalized(QByteArray bytes, qsizetype *nulsDropped = nullptr);
    // A paste as a box takes it: every line break "\n", NULs left out.
    static QString pastedText(QStringView text);
    // How many of the bytes fit into width without cutting a 13 10 pair in half.
    static qsizetype fittingLength(QByteArrayView bytes, qsizetype width);
    // Why the byte at index of a stored field is one the program never writes, or a null
    // QString when it may be there.
    static QString faultAt(QByteArrayView field, qsizetype index);
};

} // namespace shelfmark
