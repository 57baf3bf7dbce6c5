/*
 * Turns errno into a reason and words the failure.
 */
#include "IoResult.h"

#include <cstring>

namespace shelfmark {

IoResult IoResult::fromErrno(QString what, int error)
{
    return failure(std::move(what), QString::fromLocal8Bit(std::strerror(error)));
}

QString IoResult::message() const
{
    if (m_ok)
        return QString();
    QString reason = m_reason;
    // Neither an empty reason nor one already ending in a stop gains one.
    if (!reason.isEmpty() && !reason.endsWith(u'.'))
        reason += u'.';
    return m_what + QStringLiteral(":\n") + reason;
}

} // namespace shelfmark
