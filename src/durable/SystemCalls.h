#pragma once

#include "SystemFile.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cerrno>
#include <sys/stat.h>

// What every system call of SystemFile shares: the fault hook, the trace, the retry after a
// signal. For the durable layer's own files only.
namespace shelfmark::systemcall {

// 0 to let the call run, or the errno the fault hook makes it fail with.
int injected(FileOp op, const QString &path);
bool tracing();
void trace(FileEvent event);

// What a system call that changes a file or a name returned (0, or -1 with errno set), as the
// call's own result: traced only when it succeeded, so the trace of a test that replays the
// calls follows what really ran, and a call left out is missing from it too. event makes the
// trace's entry, only when something is tracing. Returns 0 or errno.
template <typename Event> int traced(int result, Event &&event)
{
    if (result != 0)
        return errno;
    if (tracing())
        trace(event());
    return 0;
}

// Runs call again while a signal cuts it short; its result, negative with errno set on failure.
template <typename Call> auto retrying(Call &&call)
{
    auto result = call();
    while (result < 0 && errno == EINTR)
        result = call();
    return result;
}

ino_t inodeOf(int fd);
inline QByteArray nativePath(const QString &path) { return QFile::encodeName(path); }
SystemFile::Stamp stampFrom(const struct stat &info);

} // namespace shelfmark::systemcall
