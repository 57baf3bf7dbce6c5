#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <sys/types.h>

namespace shelfmark {

// The file system calls the record store makes, one place for all of them, so that a test
// can make any one of them fail as a full disk or a read-only file system would.
enum class FileOp { Open, Create, Read, Write, Sync, Truncate, Stat, Rename, Remove, SyncFolder };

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
    void close();
    bool isOpen() const { return m_fd >= 0; }
    const QString &path() const { return m_path; }

    // Reads up to size bytes at offset; a short read only at the end of the file.
    // Returns the number read, or -errno.
    qint64 readAt(qint64 offset, char *data, qint64 size) const;
    // Writes all bytes or fails; returns 0 or errno.
    int writeAt(qint64 offset, const char *data, qint64 size);
    int sync();
    int truncate(qint64 size);
    // Returns the size, or -errno.
    qint64 size() const;

    static int rename(const QString &from, const QString &to);
    static int remove(const QString &path);
    static bool exists(const QString &path);
    // Makes a rename or a new file in the folder of path durable.
    static int syncFolderOf(const QString &path);

private:
    int m_fd = -1;
    QString m_path;
};

} // namespace shelfmark
