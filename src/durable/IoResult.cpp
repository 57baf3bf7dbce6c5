/*
 * Turns error codes into reasons in words, and joins a failure's reason to what was being done.
 */
#include "IoResult.h"

#include <cstring>

namespace shelfmark {

IoResult IoResult::fromErrno(QString what, int error)
{
    return failure(std::move(what), reasonFor(error));
}

QString IoResult::reasonFor(int error)
{
    if (error == NotRegularFile)
        return QStringLiteral("It is not a regular file but a FIFO, a device or a socket");
    if (error == NameTaken)
        return QStringLiteral("Another program put a file of its own under that name");
    // strerror may share one buffer between threads; the reader threads report failures too.
    char buffer[256];
    // The GNU strerror_r may return a static string and leave buffer untouched, so its return
    // value is what counts.
    return QString::fromLocal8Bit(::strerror_r(error, buffer, sizeof buffer));
}

QString IoResult::message() const
{
    if (m_ok)
        return QString();
    QString reason = m_reason;
    // With an empty reason the message ends at the colon and line break, without a stray full
    // stop.
    if (!reason.isEmpty() && !reason.endsWith(u'.'))
        reason += u'.';
    return m_what + QStringLiteral(":\n") + reason;
}

} // namespace shelfmark
