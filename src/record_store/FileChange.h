#pragma once

#include "ChangeWatch.h"
#include "IoResult.h"
#include "SystemFile.h"

namespace shelfmark {

// What became of the catalogue's file since the window last read it, as one look tells it:
// the one answer a step, a write and the whole-file commands all go by.
struct FileChange {
    enum class Kind {
        // Nothing can have changed it.
        Unchanged,
        // Written in place, or it may have been where nothing tells: the same file with the
        // same number of records, so what the window holds still has its places; which records
        // changed is what a read of the titles finds.
        InPlace,
        // The same file, holding another number of records.
        Resized,
        // The name now names another file.
        Replaced,
        // The name names nothing.
        Gone,
        // The look itself failed (error).
        Unknown,
    };
    Kind kind = Kind::Unchanged;
    // The records the open file holds now.
    qint32 records = 0;
    int error = 0;

    // From one look: the open file against its name, the count the window holds, and whether
    // anything (the watch's events, the file's stamp) says it was written.
    static FileChange of(const SystemFile::PathState &state, qint32 count, bool written);
    // From what the watch saw, for the count the window holds.
    static FileChange of(const ChangeWatch::Sighting &seen, qint32 count);
    static FileChange failed(int error);

    // Whether the count and the places of the records the window holds still fit the file.
    bool fits() const { return kind == Kind::Unchanged || kind == Kind::InPlace; }
    // When it does not fit, a failure that says what another program did to the file name,
    // whose window holds count records; success when it fits.
    IoResult asResult(const QString &name, qint32 count) const;
    // "BOOK.DAT was changed outside ShelfMark", for the file name.
    static QString changedOutside(const QString &name);
};

} // namespace shelfmark
