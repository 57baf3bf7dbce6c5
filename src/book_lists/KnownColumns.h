#pragma once

#include "BookRecord.h"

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
struct KnownColumn {
    std::optional<Field> field;
    int rank = 0;
    // Whose export names a column so ("Goodreads"), or empty for the field's own name.
    const char *source = "";
};

// The column a header name is known as; none for a name no table holds. Letter case, blanks
// around the name and runs of blanks inside it do not matter.
std::optional<KnownColumn> knownColumn(QStringView header);

// Where a value of field is written as people's files hold it: a spreadsheet's text guard
// (="0439023483", and ="" for an empty value) around any value, and LibraryThing's brackets
// around an ISBN ([0439023483]), are taken off; a Year given as a date (2008-09-14, or with a
// time after it, as calibre writes it) is its year. Nothing else of a value is changed.
QString asStored(Field field, const QString &value);

} // namespace shelfmark
