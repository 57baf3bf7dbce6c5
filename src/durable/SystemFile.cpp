/*
 * Holds one descriptor and its path, through which bytes are read and written at given offsets,
 * synced, locked and measured. Opening and creating first close whatever is held and store the new
 * descriptor only on success, so a failure leaves nothing open; reopenSame() instead keeps the old
 * one until its successor is checked. Changes to names, bytes and length are traced as far as they
 * took effect. Failures come back as a positive errno or IoResult code, but as a negative errno
 * from readAt(), size() and permissions(), whose other results are values.
 */
#include "SystemFile.h"

#include "FileSystemKind.h"
#include "IoResult.h"
#include "SystemCalls.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// SystemFile's operations on an open file: opening, reading, writing, syncing, locking.
namespace shelfmark {

using namespace systemcall;

namespace {

// open(2), again when a signal cut it short; the descriptor, or -1 with errno set.
int openRetrying(const QString &path, int flags)
{
    return retrying([&] { return ::open(nativePath(path).constData(), flags, 0666); });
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
    // The checks go through the descriptor, not the path, so they describe the very file that was
    // opened even if the name is given to another one meanwhile.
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

SystemFile::SystemFile(SystemFile &&other) noexcept : m_fd(other.m_fd), m_path(other.m_path)
{
    // Only one object may own the descriptor; left in both, closing one would pull the file from
    // under the other.
    other.m_fd = -1;
}

SystemFile &SystemFile::operator=(SystemFile &&other) noexcept
{
    // Without this test a self-assignment would close the descriptor and then keep -1.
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
    // O_CREAT does not tell whether the file was made or was there already, so both are traced as
    // Create.
    if (writing && tracing())
        trace({FileOp::Create, path, {}, info.st_ino, 0, {}});
    return 0;
}

// A link as the last part of path fails with ELOOP; links among the folders before it are still
// followed. removeLeftover() relies on this to leave a link alone.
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

// path is what open(2) gets, name is what the object, the fault hook and later traces go by. They
// differ only for an unnamed file, where path is the folder.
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
    // O_EXCL turns an existing name into EEXIST, on which ReplacementFile::create() falls back to
    // another name.
    return createWith(path, O_CLOEXEC | O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, path);
}

int SystemFile::createUnnamedFor(const QString &path)
{
    // O_TMPFILE takes the folder to make the file in. O_EXCL must stay out here: together with
    // O_TMPFILE it would forbid the later linkAs().
    return createWith(QFileInfo(path).absolutePath(), O_CLOEXEC | O_RDWR | O_TMPFILE, path);
}

// Gives the open file a name. A link never replaces an existing file: a taken name fails with
// EEXIST, which place() handles. m_path is not changed.
int SystemFile::linkAs(const QString &path)
{
    if (int error = injected(FileOp::Rename, path))
        return error;
    const QByteArray target = nativePath(path);
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_fd);
    const auto linked = [&] {
        return FileEvent{FileOp::Rename, QString(), path, inodeOf(m_fd), 0, {}};
    };
    // The /proc entry is itself a symbolic link, so AT_SYMLINK_FOLLOW is needed to link the file
    // behind it.
    const int result =
        ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, target.constData(), AT_SYMLINK_FOLLOW);
    if (result == 0 || errno != ENOENT)
        return traced(result, linked);
    // No /proc: the descriptor itself, which needs CAP_DAC_READ_SEARCH.
    return traced(::linkat(m_fd, "", AT_FDCWD, target.constData(), AT_EMPTY_PATH), linked);
}

// path is both input and result: BOOK.TMP comes back as BOOK.TMP. and six characters chosen by
// mkostemp, which writes them into name's buffer. On failure path is unchanged.
int SystemFile::createUnique(QString &path)
{
    close();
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
    // Inode numbers are unique only within one file system, so the device belongs to the identity.
    identity = {info.st_dev, info.st_ino};
    return 0;
}

int SystemFile::stamp(Stamp &stamp) const { return stampOfOpen(m_fd, stamp); }

int SystemFile::stampOfOpen(int fd, Stamp &stamp)
{
    struct stat info {
    };
    if (::fstat(fd, &info) != 0)
        return errno;
    stamp = stampFrom(info);
    return 0;
}

int SystemFile::duplicate(SystemFile &into) const
{
    into.close();
    // Both descriptors share one open file description and so its locks: closing one keeps a lock
    // as long as the other is open.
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
    // The empty braces also leave l_pid at 0, which the F_OFD commands require.
    struct flock lock {
    };
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0; // to the end, however long the file grows
    return lock;
}

} // namespace

// Does not wait: EAGAIN means another holder has the lock. It belongs to the open file
// description, so closing another descriptor opened separately on the same file does not drop it,
// as it would a classic POSIX lock.
int SystemFile::lockForWriting()
{
    if (int error = injected(FileOp::Lock, m_path))
        return error;
    struct flock lock = wholeFile(F_WRLCK);
    if (retrying([&] { return ::fcntl(m_fd, F_OFD_SETLK, &lock); }) == 0)
        return 0;
    // POSIX allows either for a lock held elsewhere.
    return errno == EACCES ? EAGAIN : errno;
}

int SystemFile::markInUse()
{
    struct flock lock = wholeFile(F_WRLCK);
    return retrying([&] { return ::fcntl(m_fd, F_OFD_SETLK, &lock); }) == 0 ? 0 : errno;
}

int SystemFile::lockedElsewhere(bool &held) const
{
    held = false;
    struct flock lock = wholeFile(F_WRLCK);
    // Asks whether a write lock could be placed, without placing it: the kernel sets l_type to
    // F_UNLCK if so, else describes the lock in the way. Locks of this same description do not
    // count.
    if (::fcntl(m_fd, F_OFD_GETLK, &lock) != 0)
        return errno;
    held = lock.l_type != F_UNLCK;
    return 0;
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
    // Keeps the access mode but not O_CREAT, so a missing path fails instead of making an empty
    // file.
    const int flags = O_CLOEXEC | O_NONBLOCK | (::fcntl(m_fd, F_GETFL) & O_ACCMODE);
    int fd = -1;
    struct stat info {
    };
    if (int error = openRegular(m_path, flags, fd, info))
        return error;
    // The old descriptor is still open, so its inode cannot have been reused, and equal numbers
    // mean the same file.
    if (info.st_dev != own.st_dev || info.st_ino != own.st_ino) {
        ::close(fd);
        return IoResult::NameTaken;
    }
    ::close(m_fd);
    m_fd = fd;
    return 0;
}

void SystemFile::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

// Returns fewer bytes than size only at the end of the file: 512 asked at offset 1024 of a
// 1300-byte file gives 276, then a read of 0 ends the loop. An error after some bytes returns only
// the error.
qint64 SystemFile::readAt(qint64 offset, char *data, qint64 size) const
{
    if (int error = injected(FileOp::Read, m_path))
        return -error;
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = retrying([&] {
            return ::pread(m_fd, data + done, static_cast<size_t>(size - done),
                           static_cast<off_t>(offset + done));
        });
        if (n < 0)
            return -errno;
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

int SystemFile::writeAt(qint64 offset, const char *data, qint64 size, qint64 *written)
{
    qint64 done = 0;
    // Every way out passes here, so written is right on failure too: if 1000 of 4096 bytes fit
    // before the disk is full, it is 1000 beside ENOSPC, and ReplacementFile::write() moves its
    // end by that much.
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
        const ssize_t n = retrying([&] {
            return ::pwrite(m_fd, data + done, static_cast<size_t>(size - done),
                            static_cast<off_t>(offset + done));
        });
        if (n < 0)
            return finish(errno);
        // A write that takes nothing would repeat forever, so it ends as a full disk.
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
    // fdatasync covers the bytes and the length needed to read them back, not the file's name;
    // that is why place() syncs the folder as well.
    return traced(::fdatasync(m_fd),
                  [this] { return FileEvent{FileOp::Sync, m_path, {}, inodeOf(m_fd), 0, {}}; });
}

int SystemFile::truncate(qint64 size)
{
    if (int error = injected(FileOp::Truncate, m_path))
        return error;
    const int result = retrying([&] { return ::ftruncate(m_fd, static_cast<off_t>(size)); });
    // The trace carries the new length in the place where a write has its offset.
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
    // Drops the file type bits: 0100644 becomes 0644.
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
    // stat follows links, so a path that is a link to the open file still counts as naming it.
    state.present = ::stat(nativePath(m_path).constData(), &named) == 0;
    if (state.present)
        state.named = named.st_dev == open.st_dev && named.st_ino == open.st_ino;
    return 0;
}

bool SystemFile::refusesModes(int fd, int error)
{
    return lacks(DriveFeature::Modes, error) && FileSystemKind::hasNoModes(fd);
}

bool SystemFile::hasLastingIdentity() const { return !FileSystemKind::of(m_fd).madeUpInodes; }

int SystemFile::setPermissions(int mode)
{
    int error = injected(FileOp::Chmod, m_path);
    if (error == 0) {
        const int result = retrying([&] { return ::fchmod(m_fd, static_cast<mode_t>(mode)); });
        error = result == 0 ? 0 : errno;
    }
    // Where the drive keeps no modes, the refusal counts as success, so that prepare() goes on to
    // the sync. An injected error passes through the same test.
    return error != 0 && refusesModes(m_fd, error) ? 0 : error;
}

} // namespace shelfmark
