#include "SystemCalls.h"

#include <atomic>
#include <mutex>
#include <sys/stat.h>

namespace shelfmark {
namespace {

FaultHook &faultHook()
{
    static FaultHook hook;
    return hook;
}

// The titles of a large catalogue are read by several threads at once, one of them in the
// background while a test sets or clears its hook: the hook is called and changed under one lock.
std::mutex &faultHookLock()
{
    static std::mutex lock;
    return lock;
}
std::atomic<bool> faultHookSet = false;

TraceHook &traceHook()
{
    static TraceHook hook;
    return hook;
}

} // namespace

void setFaultHook(FaultHook hook)
{
    const std::lock_guard<std::mutex> one(faultHookLock());
    faultHookSet = bool(hook);
    faultHook() = std::move(hook);
}

void setTraceHook(TraceHook hook) { traceHook() = std::move(hook); }

namespace systemcall {

int injected(FileOp op, const QString &path)
{
    if (!faultHookSet.load(std::memory_order_acquire))
        return 0;
    const std::lock_guard<std::mutex> one(faultHookLock());
    const FaultHook &hook = faultHook();
    return hook ? hook(op, path) : 0;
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
