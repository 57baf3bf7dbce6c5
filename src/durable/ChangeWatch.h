#pragma once

#include "SystemFile.h"

#include <QByteArray>
#include <QString>

namespace shelfmark {

// The one object that answers "did another program change the catalogue's file, and how",
// cheaply, so that a step need not read a whole catalogue that nobody touched. The kernel queues
// an inotify event while another program writes, renames or removes the file, so a look that
// reads the queue without waiting hears of every change made before it; the file's stamp
// (identity, length, change time) taken at each restart backs that up, for a write the kernel
// reports no event for (one through a shared mapping). Where inotify cannot see other writers
// (network and FUSE file systems, whose other clients the kernel never hears of), or could not
// be set up, every look says the file may have changed.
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
    // What one look saw of open (the file as the window opened it) since restart(): the
    // watch's events, one fstat and one stat. What that means for the records is FileChange's.
    struct Sighting {
        // A failed fstat; the rest is then unset.
        int error = 0;
        SystemFile::PathState state;
        // Whether anything (an event, the file's stamp) says the file was written.
        bool written = true;
    };
    // Until the next restart() every look says at least as much as the one before.
    Sighting look(const SystemFile &open);
    // Whether an event since restart() says the file changed (or events could be lost).
    bool heardOfChange();

    // Whether restart() could set up a watch that sees other programs' writes.
    bool seesOtherWriters() const { return m_fd >= 0; }
    // Whether inotify on a file system of this type (statfs f_type) hears of every writer.
    static bool hearsEveryWriterOn(long fileSystemType);

private:
    void stop();

    QString m_path;
    QByteArray m_name;
    int m_fd = -1;
    int m_fileWatch = -1;
    int m_folderWatch = -1;
    bool m_changed = true;
    // The stamp of the file the path named at restart(); none when it named nothing.
    bool m_stamped = false;
    SystemFile::Stamp m_stamp;
};

} // namespace shelfmark
