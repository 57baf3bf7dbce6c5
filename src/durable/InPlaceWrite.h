#pragma once

#include "SystemFile.h"

#include <QByteArray>
#include <QString>

namespace shelfmark {

// The one way to write into a file in place, durably: the bytes it covers are read (to put
// back), the journal written and synced with its folder (Journal::begin), the bytes written
// and synced, the journal removed. A write or a sync that fails puts the old bytes back, cuts
// the file to its old length and syncs it; the journal then goes, durably, so that no power
// cut brings back a change said not to be made. Where they cannot be put back, it stays, to
// make the place whole at the next open. What each step returned is kept, for the caller to
// say in its own words.
struct InPlaceWrite {
    enum class Failed {
        Nothing,
        // Reading the bytes to put back.
        ReadOld,
        // The journal could not be made, for another reason than room or rights: nothing is
        // written.
        Journal,
        Write,
        Sync,
    };
    Failed failed = Failed::Nothing;
    // The failed step's errno.
    int error = 0;
    // Write, Sync: putting the old bytes back (0: they are back and synced).
    int undoError = 0;
    // Write, Sync with the old bytes back: removing the journal durably.
    int dropError = 0;
    // The journal could not be made for want of room or rights (ENOSPC, EDQUOT, EROFS, EACCES,
    // EPERM: a read-only folder, a full disk): the write went ahead without one.
    int unjournaled = 0;
    // Nothing failed, but the journal could not be removed after.
    int endError = 0;
    // The journal's path.
    QString journal;

    // Writes bytes at start into file, the file at path (oldLength bytes long before).
    static InPlaceWrite run(const QString &path, SystemFile &file, qint64 start,
                            const QByteArray &bytes, qint64 oldLength);
};

} // namespace shelfmark
