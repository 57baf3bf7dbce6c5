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
    // The error a file operation gives for a file that is not a regular file (a FIFO, a
    // device, a socket), which errno has no name for.
    static constexpr int NotRegularFile = 0x10000;
    // ... and for a name that another program took over while the operation ran.
    static constexpr int NameTaken = 0x10001;
    // errno (or NotRegularFile) as the reason.
    static IoResult fromErrno(QString what, int error);
    static QString reasonFor(int error);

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
