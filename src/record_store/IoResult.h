#pragma once

#include <QString>

namespace shelfmark {

// The outcome of a file operation: on failure, what was being done and the system's reason.
class IoResult
{
public:
    static IoResult success() { return IoResult(); }
    static IoResult failure(QString what, QString reason)
    {
        IoResult result;
        result.m_ok = false;
        result.m_what = std::move(what);
        result.m_reason = std::move(reason);
        return result;
    }
    // errno as the reason.
    static IoResult fromErrno(QString what, int error);

    bool ok() const { return m_ok; }
    explicit operator bool() const { return m_ok; }
    const QString &what() const { return m_what; }
    const QString &reason() const { return m_reason; }
    // "Cannot write record 3 of BOOK.DAT: No space left on device."
    QString message() const;

private:
    bool m_ok = true;
    QString m_what;
    QString m_reason;
};

} // namespace shelfmark
