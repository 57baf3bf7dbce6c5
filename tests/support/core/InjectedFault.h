#pragma once

#include "SystemFile.h"

#include <QList>
#include <QString>

#include <csignal>
#include <memory>
#include <sys/resource.h>
#include <utility>

namespace shelfmark::test {

// One file operation that fails with errno error: every call of op (nth 0) or only its nth
// call, counting from 1; on every path, or only on paths that end with target.
struct Fault {
    FileOp op;
    int error;
    int nth = 0;
    QString target;
};

// Makes file operations fail as a full disk or a failing device would, and notes every file
// operation made, while the guard lives.
class InjectedFault
{
public:
    // Every call of op fails.
    InjectedFault(FileOp op, int error, const QString &target = QString())
        : InjectedFault(QList<Fault>{Fault{op, error, 0, target}})
    {}
    // Only the nth call of op (on paths ending with target) fails.
    InjectedFault(FileOp op, int error, int nth, const QString &target = QString())
        : InjectedFault(QList<Fault>{Fault{op, error, nth, target}})
    {}
    // Several faults at once, for a failure whose clean-up fails as well.
    explicit InjectedFault(QList<Fault> faults) : m_state(std::make_shared<State>())
    {
        m_state->faults = std::move(faults);
        m_state->seen.fill(0, m_state->faults.size());
        setFaultHook([state = m_state](FileOp op, const QString &path) {
            state->calls.append({op, path});
            int error = 0;
            for (qsizetype i = 0; i < state->faults.size(); ++i) {
                const Fault &fault = state->faults.at(i);
                if (fault.op != op || !path.endsWith(fault.target))
                    continue;
                const int call = ++state->seen[i];
                if (error == 0 && (fault.nth == 0 || fault.nth == call))
                    error = fault.error;
            }
            return error;
        });
    }
    // Fails nothing; only counts.
    static InjectedFault none() { return InjectedFault(QList<Fault>()); }

    ~InjectedFault() { setFaultHook({}); }
    InjectedFault(const InjectedFault &) = delete;
    InjectedFault &operator=(const InjectedFault &) = delete;

    // How many calls of op were made on paths ending with target so far.
    int calls(FileOp op, const QString &target = QString()) const
    {
        int count = 0;
        for (const auto &[called, path] : std::as_const(m_state->calls))
            count += called == op && path.endsWith(target);
        return count;
    }

private:
    struct State {
        QList<Fault> faults;
        QList<int> seen;
        QList<std::pair<FileOp, QString>> calls;
    };
    std::shared_ptr<State> m_state;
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
