#pragma once

#include "CatalogueLock.h"
#include "IoResult.h"
#include "SystemFile.h"

#include <QByteArray>
#include <QString>

namespace shelfmark {

// A rewrite in place of the catalogue made safe against a power cut, which may keep any part of
// a write not yet synced, torn at a sector. Before the catalogue is touched, what will be
// written (the file, the place, the old and the new bytes, the lengths before and after) goes
// into a hidden journal beside it, with a checksum over it all, synced with its folder; then
// the catalogue is written and synced; then the journal is removed. A whole journal found at
// the next open is applied again only when it fits the file it is beside: the same file, of
// the length before or after (or in between, an append cut short), with the place holding the
// old bytes, the new ones, or the two mixed at sector boundaries. One that does not fit (the file
// was replaced or changed since, or the journal was planted) is removed and said, the file left as
// it is; a torn one belongs to a write that never began, and is dropped. Only the catalogue's one
// writer writes or applies one.
//
// The file, .NAME.journal beside the file NAME the catalogue's path leads to, all numbers 8
// bytes little-endian:
//   "SMJRNL02", the catalogue's device and inode, the offset of the write, the catalogue's
//   length before and after it, n (the bytes written), m (the old bytes: those of the place
//   that were in the file before), the n new bytes, the m old bytes, SHA-256 of all before.
// The journal of the last version, "SMJRNL01", offset, length before, n, the n bytes and the
// hash, has no identity and no old bytes: it is applied only where its place and lengths fit.
class Journal
{
public:
    // What a journal must know of the file it belongs to, to tell a write that fits it from one
    // that does not: every write begins at a unit's start (or at the end of a partial last unit)
    // and ends at a unit's end, no further than limit bytes into the file. The longest write is
    // two units (one, and the completion of a partial one before it).
    struct Units {
        qint64 size = 1;
        qint64 limit = 0;
        qint64 mostData() const { return 2 * size; }
    };

    explicit Journal(const QString &catalogue);

    static QString pathFor(const QString &catalogue);
    const QString &path() const { return m_path; }

    // Writes and syncs the journal of a write of data at offset into file (the catalogue, of
    // lengthBefore bytes), where old is what the file holds there now. Returns 0 or errno; on
    // failure nothing of it is left. A journal already there is never replaced (EEXIST).
    int begin(const SystemFile &file, qint64 offset, const QByteArray &data, const QByteArray &old,
              qint64 lengthBefore);
    // The write is durable in the catalogue: the journal goes. Returns 0 or errno.
    int end();
    // The write was undone, its old bytes durable again: the journal goes, durably, or it could
    // come back after a power cut and make the change the user was told was not made.
    int drop();

    // What a journal says.
    struct Entry {
        SystemFile::Identity file;
        qint64 offset = 0;
        qint64 lengthBefore = 0;
        qint64 lengthAfter = 0;
        QByteArray data;
        QByteArray old;
        // SMJRNL01: no identity, no old bytes.
        bool firstFormat = false;
    };
    static QByteArray encode(const Entry &entry);
    // False when torn (or not a journal at all), or longer than any write into units.
    static bool decode(const QByteArray &bytes, const Units &units, Entry &entry);

    enum class Found {
        Nothing,
        Applied,
        // Torn: its write never began.
        Dropped,
        // Whole, but written for another file or another state of this one: not applied.
        Unfitting,
        // Something else has the journal's name (a link, a folder): left alone.
        Foreign
    };
    struct Recovery {
        Found found = Found::Nothing;
        // A failure to read, apply or remove the journal.
        IoResult io;
        // Unfitting: what does not fit; Foreign: what is there.
        QString why;
        // Applied: whether the file's bytes changed (they may have held the write already).
        bool changed = false;
        // Whether something stays at the journal's name, so that no write may go ahead.
        bool stays() const { return !io || found == Found::Foreign; }
        // What to tell the user, once, about the catalogue called name; success for nothing.
        IoResult note(const QString &name) const;
    };
    // Who writes where the lock cannot be had: the window does all the same (the drive keeps no
    // locks, or the lock failed otherwise), a program that only reads only where none are kept.
    enum class Unlocked { Writes, WritesWhereNoLocks };
    struct Taking {
        CatalogueLock::Outcome lock = CatalogueLock::Outcome::Failed;
        // The path names another file than the one opened: nothing was finished.
        bool renamed = false;
        // Whether the writer will write, so that the journal was looked at, and what came of it.
        bool recovered = false;
        Recovery recovery;
    };
    // The one way into a file for changes: takes lock on file (the file at path, open for
    // changes) and, when the path still names it (looked at only with checkName) and the writer
    // will write, finishes what a journal beside it says (recover), before anything is read.
    static Taking takeForChanges(const QString &path, SystemFile &file, CatalogueLock &lock,
                                 const Units &units, Unlocked unlocked, bool checkName);

    // Finishes what a journal left by a dead run says, on file (the catalogue, open for
    // changes, with nobody else writing it): applies a whole one that fits, drops a torn one,
    // removes one that does not fit unapplied, each synced: the file before the journal goes,
    // the folder after.
    static Recovery recover(const QString &catalogue, SystemFile &file, const Units &units);

    // The same for a program that only reads the catalogue: done when nobody holds it (the lock
    // is taken for it and let go, or the file system keeps no locks), else left to the holder.
    static Recovery recoverIfFree(const QString &catalogue, const Units &units);
    // Removes a journal left beside the catalogue (one whose removal failed after its write was
    // durable), before the catalogue is replaced by a file it does not belong to. 0 or errno.
    static int clearStale(const QString &catalogue);

private:
    // Why entry does not fit file (now length bytes long), or empty when it does.
    static QString misfit(const Entry &entry, const Units &units, const SystemFile &file,
                          qint64 length, int &error);

    QString m_path;
    SystemFile::Identity m_identity;
    bool m_written = false;
};

} // namespace shelfmark
