#pragma once

#include <QStringView>

#include <optional>

namespace shelfmark {

// A number typed into an entry box: blanks around it, an optional sign, decimal digits with an
// optional decimal point ("3", " 2.5 ", "-1", "+.5", "7."). Anything else is no number: empty
// text, letters, a comma, an exponent, hexadecimal, digit grouping.
std::optional<double> EntryNumber(QStringView text);

// A half goes to the even neighbour (2.5 -> 2, 3.5 -> 4).
qint64 roundHalfEven(double value);

} // namespace shelfmark
