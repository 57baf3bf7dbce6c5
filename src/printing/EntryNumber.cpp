/*
 * Turns typed text into a finite double, and a double into a whole number that fits qint64.
 */
#include "EntryNumber.h"

#include <QRegularExpression>
#include <QString>

#include <cmath>
#include <limits>

namespace shelfmark {

std::optional<double> EntryNumber(QStringView text)
{
    static const QRegularExpression number(
        QStringLiteral("\\A *[+-]?(?:[0-9]+\\.?[0-9]*|\\.[0-9]+) *\\z"));
    if (!number.match(text).hasMatch())
        return std::nullopt;
    QString digits = text.toString();
    digits.remove(u' ');
    bool ok = false;
    const double value = digits.toDouble(&ok);
    // A run of digits too long for a double's range counts as no number.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

qint64 roundHalfEven(double value)
{
    // About 2^62. Larger values are cut to it, and NaN, which fails the comparison, gives the
    // positive limit.
    constexpr double limit = double(std::numeric_limits<qint64>::max() / 2);
    if (!(std::fabs(value) < limit))
        return value < 0 ? -qint64(limit) : qint64(limit);
    // For -2.5 the fraction above the floor is 0.5, and 2 * round(-1.25) gives -2.
    const double rounded =
        value - std::floor(value) == 0.5 ? 2 * std::round(value / 2) : std::round(value);
    return qint64(rounded);
}

} // namespace shelfmark
