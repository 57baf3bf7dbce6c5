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
    Chmod
};

// Returns 0 to let the call run, or the errno it should fail with.
using FaultHook = std::function<int(FileOp op, const QString &path)>;

void setFaultHook(FaultHook hook);

class SystemFile
{
public:
    SystemFile() = default;
    ~SystemFile() { close(); }
    SystemFile(const SystemFile &) = delete;
    SystemFile &operator=(const SystemFile &) = delete;
    SystemFile(SystemFile &&other) noexcept;
    SystemFile &operator=(SystemFile &&other) noexcept;

    enum class Access { ReadOnly, ReadWrite };
    // On failure the return is errno; 0 on success. ReadWrite creates a missing file.
    int open(const QString &path, Access access, bool truncate = false);
    // Creates path for reading and writing; fails with EEXIST when anything has that name.
    int createNew(const QString &path);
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

    // The open file against the file its path names now: one fstat and one stat.
    struct PathState {
        // The path names a file at all, and names the open file (same device and inode): a
        // file removed or renamed over is no longer named by it, whatever its link count.
        bool present = false;
        bool named = false;
        qint64 size = 0;
    };
    // Returns 0 or the errno of a failed fstat; a path that names nothing is not an error.
    int pathState(PathState &state) const;
    int setPermissions(int mode);

    static int rename(const QString &from, const QString &to);
    // As rename, but fails with EEXIST instead of replacing anything named to.
    static int renameNoReplace(const QString &from, const QString &to);
    static int remove(const QString &path);
    static bool exists(const QString &path);
    // The permission bits of the file path names (links followed), or -errno.
    static int permissionsOf(const QString &path);
    // The file a replacement of path must be renamed over: path itself, or where its chain
    // of symbolic links ends (renaming over the link would turn it into a plain file).
    static QString finalPath(const QString &path);
    // Makes a rename or a new file in the folder of path durable.
    static int syncFolderOf(const QString &path);

private:
    int m_fd = -1;
    QString m_path;
};

} // namespace shelfmark
