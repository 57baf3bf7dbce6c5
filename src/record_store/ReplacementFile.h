#pragma once

#include "SystemFile.h"

#include <QString>

namespace shelfmark {

// A new version of a file, written under a temporary name in the folder of the file it will
// replace and put there in one rename once it is complete and synced, so the target is at
// every moment either its old self or the whole new file. Dropped without commit(), the
// temporary file is removed.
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

    // Creates the temporary file tempPath, which must not exist yet. Returns 0 or errno.
    int create(const QString &tempPath);
    // As create(), but the file has no name until commit() (O_TMPFILE), so that a process killed
    // before then leaves nothing. tempPath is the name it takes on the way to a replace, just
    // before the rename. Fails with EOPNOTSUPP (or EISDIR, EINVAL) where the file system has no
    // unnamed files: use create() there.
    int createUnnamed(const QString &tempPath);
    // Appends bytes; returns 0 or errno.
    int write(const char *data, qint64 size);
    // Gives the new file the permission bits mode (07777), syncs it and renames it over the
    // final path; with replace false, an existing file there is kept and EEXIST returned. On
    // failure the temporary file is gone. Returns 0 or errno.
    int commit(int mode, bool replace = true);
    // Removes the temporary file, if it is still there.
    void abandon();

private:
    QString m_final;
    QString m_temp;
    SystemFile m_file;
    qint64 m_size = 0;
    bool m_pending = false;
    bool m_unnamed = false;
};

} // namespace shelfmark
