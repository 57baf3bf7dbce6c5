#include "SystemFile.h"

#include "SystemCalls.h"

#include <csignal>

// SystemFile's one look at another process: whether it is still there.
namespace shelfmark {

int SystemFile::probeProcess(qint64 pid, const QString &about)
{
    if (int error = systemcall::injected(FileOp::Signal, about))
        return error;
    return ::kill(static_cast<pid_t>(pid), 0) == 0 ? 0 : errno;
}

} // namespace shelfmark
