#pragma once

#include "SystemFile.h"

#include <QList>
#include <QString>

#include <cerrno>
#include <functional>
#include <memory>

namespace shelfmark::test {

inline QString fileOpName(FileOp op)
{
    switch (op) {
    case FileOp::Open: return QStringLiteral("open");
    case FileOp::Create: return QStringLiteral("create");
    case FileOp::Read: return QStringLiteral("read");
    case FileOp::Write: return QStringLiteral("write");
    case FileOp::Sync: return QStringLiteral("sync");
    case FileOp::Truncate: return QStringLiteral("truncate");
    case FileOp::Stat: return QStringLiteral("stat");
    case FileOp::Rename: return QStringLiteral("rename");
    case FileOp::Remove: return QStringLiteral("remove");
    case FileOp::SyncFolder: return QStringLiteral("sync folder");
    case FileOp::Chmod: return QStringLiteral("chmod");
    case FileOp::Lock: return QStringLiteral("lock");
    case FileOp::Signal: return QStringLiteral("signal");
    }
    return QStringLiteral("?");
}

// The error a step of each kind is failed with: what a full disk, a failing device, a refused
// permission or a refused rename would answer.
inline int faultErrorFor(FileOp op)
{
    switch (op) {
    case FileOp::Open:
    case FileOp::Create: return EACCES;
    case FileOp::Write: return ENOSPC;
    case FileOp::Rename:
    case FileOp::Chmod: return EPERM;
    case FileOp::Remove: return EBUSY;
    default: return EIO;
    }
}

struct FileStep {
    FileOp op;
    QString path;
};

// Numbers every file system call of the record store from 1 while it lives, and hands call
// number `at` to the action, whose return is the errno that call fails with (0: it runs).
// The action may also never return (a kill at that step).
class FileSteps
{
public:
    using Action = std::function<int(const FileStep &step)>;

    explicit FileSteps(int at = 0, Action action = {}) : m_state(std::make_shared<State>())
    {
        setFaultHook(
            [state = m_state, at, action = std::move(action)](FileOp op, const QString &path) {
                state->steps.append({op, path});
                if (at == state->steps.size() && action)
                    return action(state->steps.last());
                return 0;
            });
    }
    ~FileSteps() { setFaultHook({}); }
    FileSteps(const FileSteps &) = delete;
    FileSteps &operator=(const FileSteps &) = delete;

    // Fails call number at with the error for its kind.
    static Action failing()
    {
        return [](const FileStep &step) { return faultErrorFor(step.op); };
    }

    const QList<FileStep> &steps() const { return m_state->steps; }

private:
    struct State {
        QList<FileStep> steps;
    };
    std::shared_ptr<State> m_state;
};

} // namespace shelfmark::test
