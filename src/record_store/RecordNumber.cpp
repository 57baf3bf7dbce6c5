#include "RecordNumber.h"

#include <QRegularExpression>

#include <charconv>
#include <cmath>

namespace shelfmark {

std::optional<double> numberFromEntry(QStringView entry)
{
    static const QRegularExpression form(
        QStringLiteral("^[ \\t]*([+-]?)([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?[ \\t]*$"));
    const QRegularExpressionMatch match = form.match(entry);
    if (!match.hasMatch())
        return std::nullopt;
    // Only ASCII is left, so the C conversion reads it whatever the locale.
    const QByteArray digits = match.capturedView(2).toLatin1() + match.capturedView(3).toLatin1();
    double value = 0;
    const auto [end, error] =
        std::from_chars(digits.constData(), digits.constData() + digits.size(), value);
    if (error == std::errc::result_out_of_range) {
        // Too large for a double is beyond every catalogue; too small is below record 1.
        const bool tiny = match.capturedView(3).contains(u'-');
        value = tiny ? 0.0 : HUGE_VAL;
    } else if (error != std::errc() || end != digits.constData() + digits.size()) {
        return std::nullopt;
    }
    return match.capturedView(1) == u"-" ? -value : value;
}

RecordNumberEntry readRecordNumber(QStringView entry, qint32 count)
{
    using Kind = RecordNumberEntry::Kind;
    if (entry.isEmpty())
        return {Kind::Empty, 0};
    const std::optional<double> value = numberFromEntry(entry);
    if (!value || *value < 1 || *value > count)
        return {Kind::Refused, 0};
    // The default rounding mode sends a half to the even neighbour.
    return {Kind::Record, static_cast<qint32>(std::nearbyint(*value))};
}

} // namespace shelfmark
