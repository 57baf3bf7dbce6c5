#pragma once

#include "CatalogueLock.h"
#include "SystemFile.h"

#include <QString>

namespace shelfmark {

// A new version of a file, written under a temporary name in the folder of the file it will
// replace and put there in one rename once it is complete and synced, then the folder synced,
// so the target is at every moment either its old self or the whole new file. The temporary
// file is made exclusively and never through a link; only that file, while it still has its
// name, is ever renamed or removed. Dropped without commit(), it is removed.
class ReplacementFile
{
public:
    // target may be a symbolic link: the file it leads to is replaced, and the link stays.
    explicit ReplacementFile(const QString &target);
    ~ReplacementFile() { abandon(); }
    ReplacementFile(const ReplacementFile &) = delete;
    ReplacementFile &operator=(const ReplacementFile &) = delete;

    // The file the rename will replace (the end of target's links).
    const QString &finalPath() const { return m_final; }
    // The temporary file's name: the one asked for, or, when something already has that name
    // (another program's file, a leftover, a planted link), a unique one beside it.
    const QString &tempPath() const { return m_temp; }

    // What becomes of a file already at the temporary name: kept (it may be the user's own), or,
    // for the delete's BOOK.TMP, which is the program's own name, removed when it is a leftover:
    // a plain file that no other process holds locked (each temporary is locked while it is
    // written). A link, a folder or a file in use is kept either way.
    enum class Leftover { Keep, Remove };
    // Creates the temporary file, locked as in use. Returns 0 or errno.
    int create(const QString &preferredTempPath, Leftover leftover = Leftover::Keep);
    // createUnnamed() where the file system has unnamed files, else create(): a kill or a power
    // cut then leaves nothing behind, but for the moment between its name and the rename.
    int createUnnamedOrNamed(const QString &tempPath, Leftover leftover = Leftover::Keep);
    // As create(), but the file has no name until commit() (O_TMPFILE), so that a process killed
    // before then leaves nothing. tempPath is the name it takes on the way to a replace, just
    // before the rename. Fails with EOPNOTSUPP (or EISDIR, EINVAL) where the file system has no
    // unnamed files: use create() there.
    int createUnnamed(const QString &tempPath);
    // Appends bytes; returns 0 or errno.
    int write(const char *data, qint64 size);
    // The lock held on the target (or to be held on the new file): the new file is locked
    // through it before it takes the name, and is then the one it holds.
    void setLock(CatalogueLock *lock) { m_lock = lock; }

    // The steps of commit(), to say which one failed.
    enum class Step { Permissions, Sync, Lock, Rename, SyncFolder };
    // Gives the new file the permission bits mode (07777; none when negative), syncs it, renames
    // it over the final path and syncs the folder; with replace false, an existing file there
    // is kept and EEXIST returned. Returns 0 or errno, with failedStep() the step that failed;
    // after a failure before the rename, abandon() or the destructor removes the temporary
    // file. After a failed folder sync the replacement has happened but may not survive a
    // power cut.
    int commit(int mode, bool replace = true);
    // commit() in two halves, for a caller that looks at the target once more in between, as
    // late as it can: prepare() sets the mode and syncs, place() renames and syncs the folder.
    int prepare(int mode);
    int place(bool replace = true);
    Step failedStep() const { return m_failedStep; }
    // Removes the temporary file if it is still there under its name. Returns 0 or errno.
    int abandon();

    // The temporary's name a replacement of target asks for: stem.TMP beside the file target
    // leads to, stem being the final file's base name unless given (the delete's own BOOK).
    static QString temporaryBeside(const QString &target, const QString &stem = QString());
    // The name a replacement of target by shelfmark-export gives its new file where it cannot
    // be made without one: hidden, and saying whose it is (the tool and its process).
    static QString namedTemporaryFor(const QString &target);
    // Removes what a replacement killed before its end, or cut short by a power cut, may have
    // left beside target under such a name, once its process is gone; only for the holder of
    // target's lock, and never any other file.
    static void removeStaleTemporaries(const QString &target);

private:
    // The temporary just made (or the error making it): its identity taken and marked in use,
    // or closed again on a failure.
    int takeCreated(int error);
    // Removes what is at path when it is a leftover (Leftover::Remove); true when it went.
    static bool removeLeftover(const QString &path);

    QString m_final;
    QString m_temp;
    SystemFile m_file;
    SystemFile::Identity m_identity;
    qint64 m_size = 0;
    bool m_pending = false;
    bool m_unnamed = false;
    Leftover m_leftover = Leftover::Keep;
    CatalogueLock *m_lock = nullptr;
    Step m_failedStep = Step::Permissions;
};

} // namespace shelfmark
