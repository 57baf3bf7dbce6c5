#include "InPlaceWrite.h"

#include "Journal.h"

#include <algorithm>
#include <cerrno>

namespace shelfmark {
namespace {

// A journal that cannot be made for want of room or of rights: the write may go ahead without.
bool mayGoWithoutJournal(int error)
{
    return error == ENOSPC || error == EDQUOT || error == EROFS || error == EACCES
           || error == EPERM;
}

// Puts old back over the written bytes from start and the length back to oldLength, synced.
int undo(SystemFile &file, qint64 start, qint64 written, const QByteArray &old, qint64 oldLength)
{
    if (written <= 0)
        return 0;
    int error = 0;
    const qint64 overwritten = std::min<qint64>(written, old.size());
    if (overwritten > 0)
        error = file.writeAt(start, old.constData(), overwritten);
    if (error == 0 && start + written > oldLength)
        error = file.truncate(oldLength);
    if (error == 0)
        error = file.sync();
    return error;
}

} // namespace

InPlaceWrite InPlaceWrite::run(const QString &path, SystemFile &file, qint64 start,
                               const QByteArray &bytes, qint64 oldLength)
{
    InPlaceWrite result;
    const auto stop = [&](Failed step, int code) {
        result.failed = step;
        result.error = code;
        return result;
    };
    // The bytes this write covers, to put back should it fail.
    QByteArray old(std::clamp<qint64>(oldLength - start, 0, bytes.size()), Qt::Uninitialized);
    if (!old.isEmpty()) {
        const qint64 got = file.readAt(start, old.data(), old.size());
        if (got < 0)
            return stop(Failed::ReadOld, static_cast<int>(-got));
        old.truncate(got);
    }

    // Where no journal can be made for want of room or rights (a read-only folder holding a
    // writable file, a full disk, where a write in place needs no new space) the write goes
    // ahead without one. Any other failure (an I/O error) says the disk is failing: nothing is
    // written then.
    Journal journal(path);
    result.journal = journal.path();
    const int unjournaled = journal.begin(file, start, bytes, old, oldLength);
    if (unjournaled != 0 && !mayGoWithoutJournal(unjournaled))
        return stop(Failed::Journal, unjournaled);
    result.unjournaled = unjournaled;

    qint64 written = 0;
    if (const int code = file.writeAt(start, bytes.constData(), bytes.size(), &written)) {
        // The old bytes are back: the journal must not put the new ones in at the next open.
        // Where they could not be put back, it stays, to make the place whole then.
        result.undoError = undo(file, start, written, old, oldLength);
        if (result.undoError == 0)
            result.dropError = journal.drop();
        return stop(Failed::Write, code);
    }
    if (const int code = file.sync()) {
        // Whether the disk holds the new bytes, the old ones or a mixture is unknown.
        result.undoError = undo(file, start, bytes.size(), old, oldLength);
        if (result.undoError == 0)
            result.dropError = journal.drop();
        return stop(Failed::Sync, code);
    }
    result.endError = journal.end();
    return result;
}

} // namespace shelfmark
