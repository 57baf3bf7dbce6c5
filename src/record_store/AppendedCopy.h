#pragma once

#include "CatalogueLock.h"
#include "DataFile.h"
#include "IoResult.h"

#include <QByteArray>

#include <functional>

namespace shelfmark {

// Records added at the end of a catalogue all at once or not at all: the catalogue's records
// and the new ones are written into a temporary file beside it, which is synced, given the
// catalogue's lock and renamed over it (ReplacementFile), as a delete's rewrite is. A kill or a
// power cut at any moment leaves the catalogue as it was or with every record added.
struct AppendedCopy {
    // Appends whole records (999 bytes each) to piece, a piece at a time; false when there are
    // no more. Called until then, after the catalogue's own records are copied.
    using Source = std::function<bool(QByteArray &piece)>;
    // Asked with the records copied so far (the catalogue's, then the new ones), between
    // pieces, and once more before the rename: false stops, and nothing is added.
    using Proceed = std::function<bool(qint64 copied)>;

    struct Outcome {
        bool appended = false;       // the catalogue holds the new records (even with io a failure)
        bool stopped = false;        // proceed said no: nothing is added, and io is a success
        bool changedOutside = false; // another program changed the file: nothing is added
        qint64 added = 0;
        IoResult io;
    };

    // Adds what more gives to the count records of file, refusing to make more than limit
    // records in all; lock (held) moves to the new file before it takes the name. file is
    // opened again on the new file; when that fails, it is left open for reading only. Where
    // the file system has no unnamed files, the new file is made as tempPath (by default
    // BOOK.TMP beside the catalogue, as a delete's).
    static Outcome run(DataFile &file, qint32 count, qint64 limit, const Source &more,
                       const Proceed &proceed, CatalogueLock *lock,
                       const QString &tempPath = QString());
};

} // namespace shelfmark
