#include "SystemCalls.h"

#include <mutex>
#include <sys/stat.h>

namespace shelfmark {
namespace {

FaultHook &faultHook()
{
    static FaultHook hook;
    return hook;
}

TraceHook &traceHook()
{
    static TraceHook hook;
    return hook;
}

} // namespace

void setFaultHook(FaultHook hook) { faultHook() = std::move(hook); }

void setTraceHook(TraceHook hook) { traceHook() = std::move(hook); }

namespace systemcall {

int injected(FileOp op, const QString &path)
{
    const FaultHook &hook = faultHook();
    if (!hook)
        return 0;
    // The titles of a large catalogue are read by several threads at once.
    static std::mutex calling;
    const std::lock_guard<std::mutex> one(calling);
    return hook(op, path);
}

bool tracing() { return bool(traceHook()); }

void trace(FileEvent event)
{
    static std::mutex calling;
    const std::lock_guard<std::mutex> one(calling);
    if (const TraceHook &hook = traceHook())
        hook(event);
}

ino_t inodeOf(int fd)
{
    struct stat info {
    };
    return ::fstat(fd, &info) == 0 ? info.st_ino : 0;
}

SystemFile::Stamp stampFrom(const struct stat &info)
{
    SystemFile::Stamp stamp;
    stamp.identity = {info.st_dev, info.st_ino};
    stamp.size = info.st_size;
    stamp.changedSeconds = info.st_ctim.tv_sec;
    stamp.changedNanoseconds = info.st_ctim.tv_nsec;
    return stamp;
}

} // namespace systemcall
} // namespace shelfmark
