#pragma once

#include <QByteArray>
#include <QString>

#include <sys/types.h>

namespace shelfmark {

// Tells cheaply whether the file a path names may have changed since the last look, so that a
// step need not read a whole catalogue that nobody touched. The kernel queues an inotify event
// while another program writes, renames or removes the file, so a look that reads the queue
// without waiting sees every change made before it; the file's times and size, taken with each
// look, back that up. Where inotify cannot see other writers (network and FUSE file systems,
// whose other clients the kernel never hears of), or could not be set up, every look says the
// file may have changed.
class ChangeWatch
{
public:
    explicit ChangeWatch(QString path);
    ~ChangeWatch();
    ChangeWatch(const ChangeWatch &) = delete;
    ChangeWatch &operator=(const ChangeWatch &) = delete;

    // Starts again from the file as the path names it now. Call it before reading the file:
    // a change after it is then either in what is read or told by the next look, or both.
    void restart();
    // False only when nothing can have changed the file since restart().
    bool mayHaveChanged();

    // Whether restart() could set up a watch that sees other programs' writes.
    bool seesOtherWriters() const { return m_fd >= 0; }
    // Whether inotify on a file system of this type (statfs f_type) sees every writer.
    static bool seesOtherWriters(long fileSystemType);

private:
    struct Times {
        bool present = false;
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        long modified = 0;
        long modifiedNs = 0;
        long changed = 0;
        long changedNs = 0;
        bool operator==(const Times &) const = default;
    };
    Times timesNow() const;
    void stop();

    QString m_path;
    QByteArray m_name;
    int m_fd = -1;
    int m_fileWatch = -1;
    int m_folderWatch = -1;
    bool m_changed = true;
    Times m_times;
};

} // namespace shelfmark
