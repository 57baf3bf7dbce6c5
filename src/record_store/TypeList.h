#pragma once

#include <QStringList>

namespace shelfmark {

// The book types a record can be given, in the order the dialogs offer them. Two places are
// not alphabetical ("General" before "Gardening", "Medicine" before "Management"); users know
// the list by position, so it stays as it always was.
const QStringList &TypeList();

// The years the add dialog offers, 1980 to 2000 ascending, as text.
const QStringList &YearList();

} // namespace shelfmark
