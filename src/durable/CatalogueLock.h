#pragma once

#include "SystemFile.h"

#include <QString>

namespace shelfmark {

// One writer per catalogue: the holder keeps a write lock on the catalogue file itself, an
// open-file-description lock, for as long as it has the catalogue open for changes. The kernel
// ends it with the holder however the holder ends (a kill, a crash, a power cut), so nothing is
// ever left behind to take over, and nothing beside the file can delete or plant it; every
// name of the file (hard links, symbolic links) shares it. A command that puts a new file in
// the catalogue's place locks the new file before it takes the name (lockSuccessor) and lets go
// of the old one after (adoptSuccessor), so the name is never unlocked in between.
class CatalogueLock
{
public:
    CatalogueLock() = default;
    CatalogueLock(const CatalogueLock &) = delete;
    CatalogueLock &operator=(const CatalogueLock &) = delete;

    enum class Outcome {
        Taken,
        HeldElsewhere,
        // The file system keeps no locks (ENOLCK, EOPNOTSUPP: some network and FUSE ones).
        NotSupported,
        Failed
    };
    // Locks the file that file has open, through a handle of its own, so that file may be closed
    // and opened again meanwhile; a lock held before, on another file, is let go. Any outcome
    // but Taken comes with why() saying who holds it, or why it cannot be taken. Never waits.
    Outcome take(const SystemFile &file);
    // Opens path for changes and locks it; Failed (with why()) when it cannot be opened so.
    Outcome take(const QString &path);
    const QString &why() const { return m_why; }

    bool isHeld() const { return m_held.isOpen(); }
    // Whether the lock held is on this file.
    bool holds(const SystemFile::Identity &file) const;
    bool holds(const SystemFile &file) const;
    void release();

    // Locks successor, a new file that is to take the held file's name, before it takes it.
    // Returns 0 or errno; a file system without locks is no error.
    int lockSuccessor(const SystemFile &successor);
    // The successor has the name: its lock is now the one held, and the old file's goes.
    void adoptSuccessor();
    // The successor did not take the name: its lock goes, the held one stays.
    void dropSuccessor();

    // Who holds a lock on the file path names: "ShelfMark (process 4242)",
    // "shelfmark-export (process 77)", "another program"; empty when nobody does, or when path
    // names no file that can be opened.
    static QString heldBy(const QString &path);
    // The same, for the file that file has open.
    static QString holderOf(const SystemFile &file);

private:
    SystemFile m_held;
    SystemFile m_successor;
    QString m_why;
};

} // namespace shelfmark
