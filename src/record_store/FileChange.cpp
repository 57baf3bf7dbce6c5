/*
 * Boils one look at the catalogue's file down to a single verdict, then words that verdict as a
 * result. Both of() overloads share one ordered set of tests, which a failed look bypasses.
 */
#include "FileChange.h"

#include "DataFile.h"

namespace shelfmark {

FileChange FileChange::of(const SystemFile::PathState &state, qint32 count, bool written)
{
    FileChange change;
    change.records = DataFile::recordsForLength(state.open.size);
    // The first match wins, so the name counts before the length: with count 10 and an open file
    // now of 9 records whose name is gone, the answer is Gone, not Resized.
    if (!state.present)
        change.kind = Kind::Gone;
    else if (!state.named)
        change.kind = Kind::Replaced;
    else if (change.records != count)
        change.kind = Kind::Resized;
    else
        change.kind = written ? Kind::InPlace : Kind::Unchanged;
    return change;
}

FileChange FileChange::of(const ChangeWatch::Sighting &seen, qint32 count)
{
    return seen.error ? failed(seen.error) : of(seen.state, count, seen.written);
}

QString FileChange::changedOutside(const QString &name)
{
    return QStringLiteral("%1 was changed outside ShelfMark").arg(name);
}

FileChange FileChange::failed(int error)
{
    FileChange change;
    change.kind = Kind::Unknown;
    change.error = error;
    return change;
}

IoResult FileChange::asResult(const QString &name, qint32 count) const
{
    const QString what = changedOutside(name);
    switch (kind) {
    case Kind::Unchanged:
    // Success here means only that count and places still fit; a caller that cares about rewritten
    // bytes must look at kind itself.
    case Kind::InPlace: return IoResult::success();
    case Kind::Resized:
        return IoResult::failure(
            what, QStringLiteral("It now holds %1 records, not %2").arg(records).arg(count));
    case Kind::Replaced:
        return IoResult::failure(what, QStringLiteral("Another file has taken its name"));
    case Kind::Gone: return IoResult::failure(what, QStringLiteral("It was removed"));
    case Kind::Unknown:
        return IoResult::fromErrno(
            QStringLiteral("Cannot tell whether %1 was changed outside ShelfMark").arg(name),
            error);
    }
    return IoResult::success();
}

} // namespace shelfmark
