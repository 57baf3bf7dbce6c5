#pragma once

#include "IoResult.h"
#include "SystemFile.h"

#include <QByteArray>
#include <QString>

namespace shelfmark {

// A rewrite in place of the catalogue made safe against a power cut, which may keep any part of
// a write not yet synced, torn at a sector. Before the catalogue is touched, what will be
// written (the place, the bytes, the catalogue's length before) goes into a hidden journal
// beside it, with a checksum over it all, synced with its folder; then the catalogue is written
// and synced; then the journal is removed. A whole journal found at the next open is applied
// again (the write is the same however often it is made); a torn one belongs to a write that
// never began, and is dropped. Only the holder of the catalogue's lock writes or applies one.
//
// The file, .NAME.journal beside the file NAME the catalogue's path leads to:
//   8 bytes  "SMJRNL01"
//   8 bytes  the offset of the write, little-endian
//   8 bytes  the catalogue's length before it
//   8 bytes  n, the number of bytes written
//   n bytes  the bytes
//   32 bytes SHA-256 of everything before
class Journal
{
public:
    explicit Journal(const QString &catalogue);

    static QString pathFor(const QString &catalogue);
    const QString &path() const { return m_path; }

    // Writes and syncs the journal of a write of data at offset into a catalogue of
    // lengthBefore bytes. Returns 0 or errno; on failure nothing of it is left.
    int begin(qint64 offset, const QByteArray &data, qint64 lengthBefore);
    // The write is durable in the catalogue: the journal goes. Returns 0 or errno.
    int end();

    enum class Found { Nothing, Applied, Dropped };
    // Finishes what a journal left by a dead run says, on file (the catalogue, open for
    // changes, its lock held): applies a whole one, drops a torn one, then removes it.
    static IoResult recover(const QString &catalogue, SystemFile &file, Found &found);

    // The same for a program that only reads the catalogue: done when nobody holds it (the lock
    // is taken for it and let go), else left to the holder. found says what was done.
    static IoResult recoverIfFree(const QString &catalogue, Found &found);
    // Removes a journal left beside the catalogue (one whose removal failed after its write was
    // durable), before the catalogue is replaced by a file it does not belong to. 0 or errno.
    static int clearStale(const QString &catalogue);

    // The journal's bytes for a write, and what a journal's bytes say; false when torn.
    static QByteArray encode(qint64 offset, const QByteArray &data, qint64 lengthBefore);
    static bool decode(const QByteArray &bytes, qint64 &offset, QByteArray &data,
                       qint64 &lengthBefore);

private:
    QString m_path;
    SystemFile::Identity m_identity;
    bool m_written = false;
};

} // namespace shelfmark
