#include "SystemFile.h"

#include "IoResult.h"

#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace shelfmark {
namespace {

// Built on first use, so the hook exists even when it is set from another file's static
// initialiser.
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

int injected(FileOp op, const QString &path)
{
    if (!faultHookSet.load(std::memory_order_acquire))
        return 0;
    const std::lock_guard<std::mutex> one(faultHookLock());
    const FaultHook &hook = faultHook();
    return hook ? hook(op, path) : 0;
}

TraceHook &traceHook()
{
    static TraceHook hook;
    return hook;
}

// Callers test this before they build an event, so that the extra fstat and the copy of written
// bytes cost nothing when nobody listens.
bool tracing() { return bool(traceHook()); }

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

void trace(FileEvent event)
{
    static std::mutex calling;
    const std::lock_guard<std::mutex> one(calling);
    if (const TraceHook &hook = traceHook())
        hook(event);
}

// Gives 0 when fstat fails, the same value an event carries when it concerns only a name.
ino_t inodeOf(int fd)
{
    struct stat info {
    };
    return ::fstat(fd, &info) == 0 ? info.st_ino : 0;
}

QByteArray nativePath(const QString &path) { return QFile::encodeName(path); }

// open(2), again when a signal cut it short; the descriptor, or -1 with errno set.
int openRetrying(const QString &path, int flags)
{
    // The mode 0666 counts only when flags create a file, and the process's umask then takes bits
    // away from it.
    int fd;
    do {
        fd = ::open(nativePath(path).constData(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Opens path with flags (which hold O_NONBLOCK, so that a FIFO never waits for a writer), and
// keeps it only when it is a regular file, with O_NONBLOCK then cleared. Returns 0 or errno,
// fd and info set on success.
int openRegular(const QString &path, int flags, int &fd, struct stat &info)
{
    fd = openRetrying(path, flags);
    if (fd < 0)
        return errno;
    int error = 0;
    if (::fstat(fd, &info) != 0)
        error = errno;
    else if (!S_ISREG(info.st_mode))
        error = S_ISDIR(info.st_mode) ? EISDIR : IoResult::NotRegularFile;
    else if (const int status = ::fcntl(fd, F_GETFL); status < 0)
        error = errno;
    else if (::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0)
        error = errno;
    if (error != 0) {
        ::close(fd);
        fd = -1;
    }
    return error;
}

} // namespace

void setFaultHook(FaultHook hook)
{
    const std::lock_guard<std::mutex> one(faultHookLock());
    faultHookSet = bool(hook);
    faultHook() = std::move(hook);
}

void setTraceHook(TraceHook hook) { traceHook() = std::move(hook); }

// Only the descriptor changes owner. Setting the other's to -1 keeps its destructor from closing
// the file this object now holds.
SystemFile::SystemFile(SystemFile &&other) noexcept : m_fd(other.m_fd), m_path(other.m_path)
{
    other.m_fd = -1;
}

SystemFile &SystemFile::operator=(SystemFile &&other) noexcept
{
    // Without this test, assigning an object to itself would close its file and then keep the dead
    // descriptor number.
    if (this != &other) {
        close();
        m_fd = other.m_fd;
        m_path = other.m_path;
        other.m_fd = -1;
    }
    return *this;
}

int SystemFile::open(const QString &path, Access access)
{
    // The old file is let go before anything can fail, so after a failed open() the object holds
    // no file, not the previous one.
    close();
    const bool writing = access == Access::ReadWrite;
    if (int error = injected(writing ? FileOp::Create : FileOp::Open, path))
        return error;
    // Without O_NONBLOCK, opening a FIFO would wait for a writer that may never come.
    const int flags = O_CLOEXEC | O_NONBLOCK | (writing ? (O_RDWR | O_CREAT) : O_RDONLY);
    int fd = -1;
    struct stat info {
    };
    if (int error = openRegular(path, flags, fd, info))
        return error;
    m_fd = fd;
    m_path = path;
    if (writing && tracing())
        trace({FileOp::Create, path, {}, info.st_ino, 0, {}});
    return 0;
}

int SystemFile::openNoFollow(const QString &path)
{
    close();
    if (int error = injected(FileOp::Open, path))
        return error;
    int fd = -1;
    struct stat info {
    };
    if (int error = openRegular(path, O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW | O_RDONLY, fd, info))
        return error;
    m_fd = fd;
    m_path = path;
    return 0;
}

// For an ordinary file path and name are the same. For an unnamed one path is the folder handed to
// open(2), while name is what the hooks and later messages see.
int SystemFile::createWith(const QString &path, int flags, const QString &name)
{
    close();
    if (int error = injected(FileOp::Create, name))
        return error;
    const int fd = openRetrying(path, flags);
    if (fd < 0)
        return errno;
    m_fd = fd;
    m_path = name;
    // An unnamed file (O_TMPFILE) has no name until it is linked.
    if (tracing())
        trace({FileOp::Create,
               (flags & O_TMPFILE) == O_TMPFILE ? QString() : name,
               {},
               inodeOf(fd),
               0,
               {}});
    return 0;
}

int SystemFile::createNew(const QString &path)
{
    return createWith(path, O_CLOEXEC | O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, path);
}

int SystemFile::createUnnamedFor(const QString &path)
{
    // open(2) wants the folder here: for /a/b.db it gets /a. O_EXCL is left out on purpose, since
    // with O_TMPFILE it would forbid linkAs() from ever giving the file a name.
    return createWith(QFileInfo(path).absolutePath(), O_CLOEXEC | O_RDWR | O_TMPFILE, path);
}

int SystemFile::linkAs(const QString &path)
{
    if (int error = injected(FileOp::Rename, path))
        return error;
    const QByteArray target = nativePath(path);
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_fd);
    const auto linked = [&] {
        return FileEvent{FileOp::Rename, QString(), path, inodeOf(m_fd), 0, {}};
    };
    const int result =
        ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, target.constData(), AT_SYMLINK_FOLLOW);
    if (result == 0 || errno != ENOENT)
        return traced(result, linked);
    // No /proc: the descriptor itself, which needs CAP_DAC_READ_SEARCH.
    return traced(::linkat(m_fd, "", AT_FDCWD, target.constData(), AT_EMPTY_PATH), linked);
}

int SystemFile::createUnique(QString &path)
{
    close();
    // mkostemp writes the ending into this buffer, so books.db becomes books.db.XXXXXX and then
    // something like books.db.a1B2c3. The caller's path changes only on success. The file starts
    // with mode 0600, whatever the umask would allow.
    QByteArray name = nativePath(path + QStringLiteral(".XXXXXX"));
    if (int error = injected(FileOp::Create, QFile::decodeName(name)))
        return error;
    // mkostemp opens with O_EXCL, so it neither follows a link nor takes an existing file.
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return errno;
    m_fd = fd;
    m_path = path = QFile::decodeName(name);
    if (tracing())
        trace({FileOp::Create, path, {}, inodeOf(fd), 0, {}});
    return 0;
}

int SystemFile::identity(Identity &identity) const
{
    struct stat info {
    };
    if (::fstat(m_fd, &info) != 0)
        return errno;
    identity = {info.st_dev, info.st_ino};
    return 0;
}

namespace {

// Uses the inode change time, not the modification time, because programs can set the latter back
// after a write.
SystemFile::Stamp stampFrom(const struct stat &info)
{
    SystemFile::Stamp stamp;
    stamp.identity = {info.st_dev, info.st_ino};
    stamp.size = info.st_size;
    stamp.changedSeconds = info.st_ctim.tv_sec;
    stamp.changedNanoseconds = info.st_ctim.tv_nsec;
    return stamp;
}

} // namespace

int SystemFile::stamp(Stamp &stamp) const
{
    struct stat info {
    };
    if (::fstat(m_fd, &info) != 0)
        return errno;
    stamp = stampFrom(info);
    return 0;
}

int SystemFile::stampOf(const QString &path, Stamp &stamp)
{
    // stat follows links, so the result can be compared with stamp() of a handle opened through
    // the same link.
    struct stat info {
    };
    if (::stat(nativePath(path).constData(), &info) != 0)
        return errno;
    stamp = stampFrom(info);
    return 0;
}

// Both descriptors share one open file description, which is what a lock belongs to. into must be
// another object, since it is closed first.
int SystemFile::duplicate(SystemFile &into) const
{
    into.close();
    const int fd = ::fcntl(m_fd, F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        return errno;
    into.m_fd = fd;
    into.m_path = m_path;
    return 0;
}

namespace {

struct flock wholeFile(short type)
{
    // The braces zero the fields not set below. The F_OFD commands need l_pid to be 0 and fail
    // with EINVAL otherwise.
    struct flock lock {
    };
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0; // to the end, however long the file grows
    return lock;
}

} // namespace

int SystemFile::lockForWriting()
{
    if (int error = injected(FileOp::Lock, m_path))
        return error;
    struct flock lock = wholeFile(F_WRLCK);
    int result;
    do {
        // A classic F_SETLK lock would be lost as soon as the process closed any descriptor of the
        // file; this kind stays with its own open. It needs a handle opened for writing.
        result = ::fcntl(m_fd, F_OFD_SETLK, &lock);
    } while (result < 0 && errno == EINTR);
    if (result == 0)
        return 0;
    // POSIX allows either for a lock held elsewhere.
    return errno == EACCES ? EAGAIN : errno;
}

int SystemFile::markInUse()
{
    struct flock lock = wholeFile(F_WRLCK);
    int result;
    do {
        result = ::fcntl(m_fd, F_OFD_SETLK, &lock);
    } while (result < 0 && errno == EINTR);
    return result == 0 ? 0 : errno;
}

int SystemFile::lockedElsewhere(bool &held) const
{
    held = false;
    // Asks about a write lock because that conflicts with read locks as well. The kernel
    // overwrites the struct with the lock in the way, or sets l_type to F_UNLCK when there is
    // none. A lock held through this same open does not count.
    struct flock lock = wholeFile(F_WRLCK);
    if (::fcntl(m_fd, F_OFD_GETLK, &lock) != 0)
        return errno;
    held = lock.l_type != F_UNLCK;
    return 0;
}

// False also when path cannot be looked up. An inode number may be reused once its file is gone,
// so an identity is firm only while the file is held open or still exists.
bool SystemFile::names(const QString &path, const Identity &identity)
{
    struct stat info {
    };
    return ::lstat(nativePath(path).constData(), &info) == 0 && info.st_dev == identity.device
           && info.st_ino == identity.inode;
}

int SystemFile::reopenSame()
{
    if (m_fd < 0)
        return EBADF;
    if (int error = injected(FileOp::Open, m_path))
        return error;
    struct stat own {
    };
    if (::fstat(m_fd, &own) != 0)
        return errno;
    // Keeps the access mode of the old handle but never adds O_CREAT, so a path that has vanished
    // gives ENOENT and not a new empty file.
    const int flags = O_CLOEXEC | O_NONBLOCK | (::fcntl(m_fd, F_GETFL) & O_ACCMODE);
    int fd = -1;
    struct stat info {
    };
    if (int error = openRegular(m_path, flags, fd, info))
        return error;
    if (info.st_dev != own.st_dev || info.st_ino != own.st_ino) {
        ::close(fd);
        return IoResult::NameTaken;
    }
    ::close(m_fd);
    // A lock stays with the old open and does not pass to this one: closing the old descriptor
    // drops it, unless a duplicate() still holds that open.
    m_fd = fd;
    return 0;
}

// May be called again at no cost. It keeps m_path, and gives up a lock when this was the last
// descriptor of its open.
void SystemFile::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

// Reads at explicit offsets and so shares no file position with other readers. Asking for 100
// bytes at 950 in a file of 1000 gets 50, then 0, and returns 50. An error after a partial read
// returns only the negative errno, not the count.
qint64 SystemFile::readAt(qint64 offset, char *data, qint64 size) const
{
    if (int error = injected(FileOp::Read, m_path))
        return -error;
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::pread(m_fd, data + done, static_cast<size_t>(size - done),
                                  static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -errno;
        }
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

int SystemFile::writeAt(qint64 offset, const char *data, qint64 size, qint64 *written)
{
    qint64 done = 0;
    const auto finish = [&](int error) {
        if (written)
            *written = done;
        // The bytes the calls took, as they returned: a write the disk took only part of
        // changed the file all the same.
        if (done > 0 && tracing())
            trace({FileOp::Write, m_path, {}, inodeOf(m_fd), offset, QByteArray(data, done)});
        return error;
    };
    if (int error = injected(FileOp::Write, m_path))
        return finish(error);
    while (done < size) {
        const ssize_t n = ::pwrite(m_fd, data + done, static_cast<size_t>(size - done),
                                   static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return finish(errno);
        }
        if (n == 0)
            return finish(ENOSPC);
        done += n;
    }
    return finish(0);
}

int SystemFile::sync()
{
    if (int error = injected(FileOp::Sync, m_path))
        return error;
    return traced(::fdatasync(m_fd),
                  [this] { return FileEvent{FileOp::Sync, m_path, {}, inodeOf(m_fd), 0, {}}; });
}

int SystemFile::truncate(qint64 size)
{
    if (int error = injected(FileOp::Truncate, m_path))
        return error;
    int result;
    do {
        result = ::ftruncate(m_fd, static_cast<off_t>(size));
    } while (result < 0 && errno == EINTR);
    return traced(result,
                  [&] { return FileEvent{FileOp::Truncate, m_path, {}, inodeOf(m_fd), size, {}}; });
}

qint64 SystemFile::size() const
{
    if (int error = injected(FileOp::Stat, m_path))
        return -error;
    struct stat info {
    };
    if (::fstat(m_fd, &info) != 0)
        return -errno;
    return info.st_size;
}

int SystemFile::permissions() const
{
    if (int error = injected(FileOp::Stat, m_path))
        return -error;
    struct stat info {
    };
    if (::fstat(m_fd, &info) != 0)
        return -errno;
    // Drops the file type bits: a regular file with st_mode 0100644 gives 0644.
    return static_cast<int>(info.st_mode & 07777);
}

int SystemFile::pathState(PathState &state) const
{
    // Not a fault-hook step: it only looks, and every step it guards is one.
    state = PathState();
    struct stat open {
    };
    if (::fstat(m_fd, &open) != 0)
        return errno;
    state.open = stampFrom(open);
    struct stat named {
    };
    // stat follows links, as the open did. Any failure counts as not present, and named then stays
    // false from the reset above.
    state.present = ::stat(nativePath(m_path).constData(), &named) == 0;
    if (state.present)
        state.named = named.st_dev == open.st_dev && named.st_ino == open.st_ino;
    return 0;
}

namespace {

// The type /proc/self/mountinfo gives the mount that holds fd ("fuse.fusefat", "fuseblk"), or
// empty. statfs says only "FUSE", which bindfs and sshfs are too.
QByteArray mountTypeOf(int fd)
{
    struct stat info {
    };
    if (::fstat(fd, &info) != 0)
        return QByteArray();
    // Device major 0, minor 52 becomes "0:52", the form of the third field in mountinfo.
    const QByteArray device =
        QByteArray::number(major(info.st_dev)) + ':' + QByteArray::number(minor(info.st_dev));
    QFile mounts(QStringLiteral("/proc/self/mountinfo"));
    if (!mounts.open(QIODevice::ReadOnly))
        return QByteArray();
    // A /proc file has no size to read up to: read until the read comes back empty.
    const QList<QByteArray> lines = mounts.readAll().split('\n');
    for (const QByteArray &line : lines) {
        const QList<QByteArray> fields = line.split(' ');
        // The number of optional fields before " - " varies, so the type is found from this
        // separator and not by index. In "36 25 0:52 / /mnt rw - fuse.fusefat /dev/sdb1 rw" the
        // text three characters on starts with fuse.fusefat.
        const qsizetype separator = line.indexOf(" - ");
        if (fields.size() > 2 && fields.at(2) == device && separator > 0)
            return line.mid(separator + 3).split(' ').value(0);
    }
    return QByteArray();
}

} // namespace

bool SystemFile::refusesModes(int fd, int error)
{
    // Other errors, such as EROFS or EIO, are real failures on any file system and must reach the
    // caller.
    if (error != EPERM && error != ENOSYS && error != EOPNOTSUPP)
        return false;
    struct statfs info {
    };
    if (::fstatfs(fd, &info) != 0)
        return false;
    switch (static_cast<unsigned long>(info.f_type)) {
    case 0x4d44UL:     // vfat, msdos
    case 0x2011bab0UL: // exfat
    case 0x5346544eUL: // ntfs
    case 0x7366746eUL: // ntfs3
        return true;
    case 0x65735546UL: { // FUSE: only the drivers of such file systems, not bindfs or sshfs
        const QByteArray type = mountTypeOf(fd);
        if (type == "fuseblk")
            return true;
        static const QList<QByteArray> drivers = {"fusefat", "exfat", "exfat-fuse", "ntfs",
                                                  "ntfs-3g", "ntfs3", "vfat",       "msdos"};
        // "fuse.fusefat" is cut to "fusefat" and found; "fuse.sshfs" gives "sshfs", which is not
        // in the list, so the error stands. An empty type, when the mount was not found, gives
        // false too.
        return type.startsWith("fuse.") && drivers.contains(type.mid(5));
    }
    default: return false;
    }
}

bool SystemFile::hasLastingIdentity() const
{
    struct statfs info {
    };
    if (::fstatfs(m_fd, &info) != 0)
        return true;
    switch (static_cast<unsigned long>(info.f_type)) {
    case 0x4d44UL:     // vfat, msdos: inode numbers made up as a file is first looked at
    case 0x2011bab0UL: // exfat
    case 0x65735546UL: // FUSE: whatever the driver gives
        return false;
    default: return true;
    }
}

int SystemFile::setPermissions(int mode)
{
    int error = injected(FileOp::Chmod, m_path);
    if (error == 0) {
        int result;
        do {
            result = ::fchmod(m_fd, static_cast<mode_t>(mode));
        } while (result < 0 && errno == EINTR);
        error = result == 0 ? 0 : errno;
    }
    // An injected error is judged like a real one, so a test sees it swallowed only on a file
    // system that holds no modes.
    return error != 0 && refusesModes(m_fd, error) ? 0 : error;
}

int SystemFile::rename(const QString &from, const QString &to, const Identity *own)
{
    if (int error = injected(FileOp::Rename, to))
        return error;
    if (own && !names(from, *own))
        return IoResult::NameTaken;
    return traced(::rename(nativePath(from).constData(), nativePath(to).constData()),
                  [&] { return FileEvent{FileOp::Rename, from, to, 0, 0, {}}; });
}

int SystemFile::renameNoReplace(const QString &from, const QString &to, const Identity *own)
{
    if (int error = injected(FileOp::Rename, to))
        return error;
    if (own && !names(from, *own))
        return IoResult::NameTaken;
    const QByteArray source = nativePath(from);
    const QByteArray target = nativePath(to);
    const auto renamed = [&] { return FileEvent{FileOp::Rename, from, to, 0, 0, {}}; };
    const int moved =
        ::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE);
    if (moved == 0 || (errno != EINVAL && errno != ENOSYS))
        return traced(moved, renamed);
    // A file system without the flag: a hard link never replaces either, then drop the old name.
    if (::link(source.constData(), target.constData()) == 0) {
        // As the replay sees it: the name moves, as a rename would. A source name that cannot
        // be dropped would leave the file with two names: the new one goes again.
        const int dropped = ::unlink(source.constData());
        if (dropped != 0) {
            const int error = errno;
            ::unlink(target.constData());
            return error;
        }
        return traced(dropped, renamed);
    }
    if (errno != EPERM && errno != ENOSYS && errno != EOPNOTSUPP)
        return errno;
    // Nor hard links (FAT): the name is taken first by an empty file of our own, made only
    // where nothing is, and locked so that no window starts writing into it; the rename then
    // replaces only that file.
    SystemFile placeholder;
    if (int error = placeholder.createNew(to))
        return error;
    Identity held;
    int error = placeholder.identity(held);
    if (error == 0) {
        const int locked = placeholder.lockForWriting();
        if (locked == EAGAIN)
            error = IoResult::NameTaken;
    }
    if (error == 0 && !names(to, held))
        return IoResult::NameTaken;
    if (error == 0) {
        error = traced(::rename(source.constData(), target.constData()), renamed);
        if (error == 0)
            return 0;
    }
    remove(to, &held);
    return error;
}

int SystemFile::remove(const QString &path, const Identity *own)
{
    if (int error = injected(FileOp::Remove, path))
        return error;
    if (own && !names(path, *own))
        return 0;
    return traced(::unlink(nativePath(path).constData()),
                  [&] { return FileEvent{FileOp::Remove, path, {}, 0, 0, {}}; });
}

// pid must be positive and fit pid_t: kill(2) takes 0 and negative numbers as process groups.
int SystemFile::probeProcess(qint64 pid, const QString &about)
{
    if (int error = injected(FileOp::Signal, about))
        return error;
    return ::kill(static_cast<pid_t>(pid), 0) == 0 ? 0 : errno;
}

// lstat does not follow links, so a link that leads nowhere still counts as existing.
bool SystemFile::exists(const QString &path)
{
    struct stat info {
    };
    return ::lstat(nativePath(path).constData(), &info) == 0;
}

int SystemFile::permissionsOf(const QString &path)
{
    if (int error = injected(FileOp::Stat, path))
        return -error;
    struct stat info {
    };
    if (::stat(nativePath(path).constData(), &info) != 0)
        return -errno;
    return static_cast<int>(info.st_mode & 07777);
}

QString SystemFile::finalPath(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isSymLink())
        return path;
    // Empty when the end of the chain does not exist. If current.db links to /data/new.db, not yet
    // made, the loop below takes one hop and returns /data/new.db.
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    // A link to a file not yet made: follow the chain by hand to where the file would be.
    // The hop limit is the kernel's own, so a loop of links ends here as it would there.
    QString target = path;
    for (int hops = 0; hops < 40 && QFileInfo(target).isSymLink(); ++hops)
        target = QFileInfo(target).symLinkTarget();
    return target;
}

int SystemFile::syncFolderOf(const QString &path)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (int error = injected(FileOp::SyncFolder, folder))
        return error;
    const int fd = ::open(nativePath(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int result =
        traced(::fsync(fd), [&] { return FileEvent{FileOp::SyncFolder, folder, {}, 0, 0, {}}; });
    ::close(fd);
    // Some file systems cannot sync a folder; the rename itself has still happened.
    return (result == EINVAL || result == EROFS) ? 0 : result;
}

} // namespace shelfmark
