#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <sys/types.h>

namespace shelfmark {

// The file system calls the record store makes, one place for all of them, so that a test
// can make any one of them fail as a full disk or a read-only file system would.
enum class FileOp {
    Open,
    Create,
    Read,
    Write,
    Sync,
    Truncate,
    Stat,
    Rename,
    Remove,
    SyncFolder,
    Chmod,
    Lock,
    Signal // kill(2) without a signal: whether a process is there
};

// Returns 0 to let the call run, or the errno it should fail with.
using FaultHook = std::function<int(FileOp op, const QString &path)>;

void setFaultHook(FaultHook hook);

// What a call that changed a file or a name did, for a test that replays the calls into every
// state a power cut could leave. file names the inode the call worked on (0 for a name only).
struct FileEvent {
    FileOp op;
    QString path;
    QString to;     // a rename's new name
    ino_t file = 0; // Create, Write, Truncate, Sync: the file; Rename of an unnamed file: it
    qint64 offset = 0;
    QByteArray data; // Write: the bytes; Truncate: none, offset the new length
};
using TraceHook = std::function<void(const FileEvent &event)>;
// Called after every call that succeeded and changed something on disk, and after each sync.
void setTraceHook(TraceHook hook);

class SystemFile
{
public:
    // Which file this is, to know it again by name.
    struct Identity {
        dev_t device = 0;
        ino_t inode = 0;
        bool operator==(const Identity &) const = default;
    };
    // Which file, how long, and when it last changed in any way (a write, a cut, a chmod):
    // two stamps alike mean nothing was done to the file in between, to the resolution of the
    // file system's clock.
    struct Stamp {
        Identity identity;
        qint64 size = 0;
        qint64 changedSeconds = 0;
        long changedNanoseconds = 0;
        bool operator==(const Stamp &) const = default;
    };

    SystemFile() = default;
    ~SystemFile() { close(); }
    SystemFile(const SystemFile &) = delete;
    SystemFile &operator=(const SystemFile &) = delete;
    SystemFile(SystemFile &&other) noexcept;
    SystemFile &operator=(SystemFile &&other) noexcept;

    enum class Access { ReadOnly, ReadWrite };
    // On failure the return is errno; 0 on success. ReadWrite creates a missing file. Only a
    // regular file opens: anything else (a FIFO, a device, a socket) fails at once with
    // IoResult::NotRegularFile, and the open never waits for a writer.
    int open(const QString &path, Access access);
    // Opens path for reading only when it is itself a regular file: a symbolic link there fails
    // with ELOOP, a folder with EISDIR, anything else with IoResult::NotRegularFile.
    int openNoFollow(const QString &path);
    // Creates path for reading and writing; fails with EEXIST when anything has that name,
    // a link included (it is never followed).
    int createNew(const QString &path);
    // Creates a file with no name (O_TMPFILE) in the folder of path, the name it is to take,
    // for reading and writing: nothing is left if the process dies before linkAs(). Its path
    // is path meanwhile, for messages and the fault hook. EOPNOTSUPP (or EISDIR, EINVAL) where
    // the file system has no such files.
    int createUnnamedFor(const QString &path);
    // Gives the open file the name path; fails with EEXIST when anything has that name.
    int linkAs(const QString &path);
    // Creates a new file named path with a unique ending added, and sets path to its name.
    int createUnique(QString &path);
    // Opens the file again through its path, as a new handle in place of this one, when the
    // path still leads to this same file; otherwise (or on failure) keeps this handle and
    // returns IoResult::NameTaken or errno. On a network or FUSE file system, a read through a
    // handle opened before another client's write may give what was cached then; an open
    // asks the server again.
    int reopenSame();
    void close();
    bool isOpen() const { return m_fd >= 0; }
    const QString &path() const { return m_path; }

    // Reads up to size bytes at offset; a short read only at the end of the file.
    // Returns the number read, or -errno.
    qint64 readAt(qint64 offset, char *data, qint64 size) const;
    // Writes all bytes or fails; returns 0 or errno. written, when given, receives how many
    // bytes reached the file before a failure (the kernel may take part of a write).
    int writeAt(qint64 offset, const char *data, qint64 size, qint64 *written = nullptr);
    int sync();
    int truncate(qint64 size);
    // Returns the size, or -errno.
    qint64 size() const;
    // The permission bits (07777) of the open file, or -errno.
    int permissions() const;

    // Which file this is, to know it again by name.
    int identity(Identity &identity) const;
    // Whether the file's identity lasts: not on file systems that make up inode numbers at each
    // mount (FAT, exFAT, FUSE), where the same file may come back under another one.
    bool hasLastingIdentity() const;
    int stamp(Stamp &stamp) const;
    // A second handle on the same open file: a lock taken through one is held by both, until
    // both are closed.
    int duplicate(SystemFile &into) const;

    // Takes an open-file-description write lock on the whole file: it is held until every
    // handle of this open is closed, or the process ends however it ends, and leaves nothing on
    // disk. Every other open of the same file (another process, another window, a hard link)
    // is refused it. Returns 0, EAGAIN when another open holds it, or errno (ENOLCK,
    // EOPNOTSUPP where the file system keeps no locks). Never waits.
    int lockForWriting();
    // The same lock on a temporary file, to tell another process looking for leftovers that it
    // is in use; not a step of the fault hook. Returns 0 or errno.
    int markInUse();
    // Whether another open of this file holds a lock that lockForWriting() would be refused
    // for; returns 0 with held set, or errno. Works on a handle opened for reading only.
    int lockedElsewhere(bool &held) const;
    // Whether path itself (not where a link leads) is the file identity.
    static bool names(const QString &path, const Identity &identity);

    // The open file against the file its path names now: one fstat and one stat.
    struct PathState {
        // The path names a file at all, and names the open file (same device and inode): a
        // file removed or renamed over is no longer named by it, whatever its link count.
        bool present = false;
        bool named = false;
        // The open file's own stamp.
        Stamp open;
    };
    // One fstat of the open file and one stat of its path. Returns 0 or the errno of a failed
    // fstat; a path that names nothing is not an error.
    int pathState(PathState &state) const;
    // The stamp of the file path names (following links), or errno.
    static int stampOf(const QString &path, Stamp &stamp);
    // The stamp of a file the caller holds open as fd (not through a SystemFile), or errno:
    // the file read, whatever has taken its name since.
    static int stampOfOpen(int fd, Stamp &stamp);
    // Sets the permission bits. On a file system that cannot hold them (refusesModes), a
    // refusal (EPERM, ENOSYS, EOPNOTSUPP) is no error: the file simply has the mode the drive
    // gives every file.
    int setPermissions(int mode);

    // With own given, from is renamed (or removed) only while it is still that file: a name
    // another program took over since is left as it is (the rename fails with
    // IoResult::NameTaken). Checked
    // last, right before the system call.
    static int rename(const QString &from, const QString &to, const Identity *own = nullptr);
    // As rename, but fails with EEXIST instead of replacing anything named to. Where the file
    // system has neither RENAME_NOREPLACE nor hard links (FAT), the name is first taken by an
    // empty file made exclusively and locked, which the rename then replaces.
    static int renameNoReplace(const QString &from, const QString &to,
                               const Identity *own = nullptr);
    static int remove(const QString &path, const Identity *own = nullptr);
    static bool exists(const QString &path);
    // kill(2) of pid without a signal: 0 when the process is there and may be signalled, else
    // errno (ESRCH: there is none; EPERM: it is there, another user's). about names the file
    // the answer is for, for the fault hook.
    static int probeProcess(qint64 pid, const QString &about);
    // The permission bits of the file path names (links followed), or -errno.
    static int permissionsOf(const QString &path);
    // The file a replacement of path must be renamed over: path itself, or where its chain
    // of symbolic links ends (renaming over the link would turn it into a plain file).
    static QString finalPath(const QString &path);
    // Makes a rename or a new file in the folder of path durable.
    static int syncFolderOf(const QString &path);
    // Whether an error from fchmod on the file system of fd means only that it holds no Unix
    // modes: FAT, exFAT, NTFS, in the kernel or through FUSE (statfs tells the type, and for
    // FUSE the mount table which driver).
    static bool refusesModes(int fd, int error);

private:
    // Makes path (a file, or for O_TMPFILE a folder) with flags, and holds it as name.
    int createWith(const QString &path, int flags, const QString &name);

    int m_fd = -1;
    QString m_path;
};

} // namespace shelfmark
