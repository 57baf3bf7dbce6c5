#pragma once

#include "BookRecord.h"

#include <QFlags>
#include <QString>
#include <QStringView>

#include <optional>

namespace shelfmark {

// What a CSV column's header name says of it: the field it fills, or none for a column that a
// known book-list export writes but a catalogue has no field for (a rating, a date read),
// which is skipped without a word. Where two columns of one file give the same field (a
// Goodreads file has "Year Published" and "Original Publication Year"), each record takes the
// first that is not empty in the order of their ranks (lower first), and of their places in
// the header for equal ranks.
// Whose exports write a column of that name.
enum class Exporter {
    Goodreads = 0x1,
    LibraryThing = 0x2,
    Calibre = 0x4,
    Tellico = 0x8,
    Spreadsheet = 0x10,
};
Q_DECLARE_FLAGS(Exporters, Exporter)
Q_DECLARE_OPERATORS_FOR_FLAGS(Exporters)
// "Goodreads", "a spreadsheet".
QLatin1String exporterName(Exporter exporter);

// What an exporter writes into a column beyond the value itself, undone as the value is read.
enum class ValueRule {
    None,
    // Goodreads' reviews: each line break written as <br/>.
    BreakTags,
    // LibraryThing's "Publication": the publisher, then "(year)" and more of the edition
    // ("Galahad Books (1998), Hardcover, 128 pages").
    PublisherOnly,
    // A binding or a medium ("Hardcover", "Kindle Edition"): a Type only when it is one of the
    // book types, which the window's lists offer.
    BookTypeOnly,
};

struct KnownColumn {
    std::optional<Field> field;
    int rank = 0;
    // Whose exports name a column so, or none for the field's own name.
    Exporters source;
    ValueRule rule = ValueRule::None;
};

// The column a header name is known as; none for a name no table holds. Letter case, blanks
// around the name and runs of blanks inside it do not matter.
std::optional<KnownColumn> knownColumn(QStringView header);

// Where a value of field is written as people's files hold it: a spreadsheet's text guard
// (="0439023483", and ="" for an empty value) around any value, and LibraryThing's brackets
// around an ISBN ([0439023483]), are taken off; a Year given as a date (2008-09-14, or with a
// time after it, as calibre writes it) is its year. Nothing else of a value is changed.
QString asStored(Field field, const QString &value);

// value with rule undone; for BookTypeOnly, the book type as the list spells it, or a null
// QString for a value that is none.
QString withRule(ValueRule rule, const QString &value);

} // namespace shelfmark
