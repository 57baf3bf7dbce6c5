#pragma once

#include "SystemFile.h"

#include <QString>

#include <csignal>
#include <sys/resource.h>

namespace shelfmark::test {

// Makes one kind of file operation fail with the given errno, on every file or only on files
// whose path ends with target, until the guard goes.
class InjectedFault
{
public:
    InjectedFault(FileOp op, int error, const QString &target = QString())
    {
        setFaultHook([op, error, target](FileOp called, const QString &path) {
            return called == op && path.endsWith(target) ? error : 0;
        });
    }
    ~InjectedFault() { setFaultHook({}); }
    InjectedFault(const InjectedFault &) = delete;
    InjectedFault &operator=(const InjectedFault &) = delete;
};

// Limits the size any file of this process may grow to, while the guard lives: the kernel
// then takes part of a write and refuses the rest, as a disk that fills up does.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(qint64 bytes)
    {
        m_active = getrlimit(RLIMIT_FSIZE, &m_old) == 0;
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limited = m_old;
        limited.rlim_cur = static_cast<rlim_t>(bytes);
        m_active = m_active && setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    bool isActive() const { return m_active; }

private:
    struct rlimit m_old {
    };
    void (*m_oldHandler)(int) = nullptr;
    bool m_active = false;
};

} // namespace shelfmark::test
