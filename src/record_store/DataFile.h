#pragma once

#include "BookRecord.h"
#include "CatalogueLock.h"
#include "IoResult.h"
#include "Journal.h"
#include "SystemFile.h"
#include "TitleSlots.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <utility>

namespace shelfmark {

// Whether a delete replaced the catalogue. A failure after the rename (syncing the folder,
// reopening) comes with Removed: the record is gone all the same.
enum class Removal { Untouched, Removed };
struct RemoveResult {
    Removal state = Removal::Untouched;
    IoResult io;
    // Untouched because another program changed the file while it was copied.
    bool changedOutside = false;
};

// BOOK.DAT: headerless 999-byte records, numbered from 1 in file order.
// Every write goes straight to the file and is synced before the call returns.
class DataFile
{
public:
    static constexpr int RecordLength = BookRecord::Size;
    // Records read per system call when walking the whole file (about 1 MB).
    static constexpr qint64 BlockRecords = 1024;

    explicit DataFile(QString path);

    // Opens the file for reading and writing, creating it when missing. When it cannot be
    // opened for writing, it is opened for reading (if it exists) and every later write is
    // refused with the reason; the failure is returned so the caller can say so once.
    IoResult OpenDataFile();
    void CloseDataFile();
    // Opens an existing file for reading only, for tools that look at a catalogue without
    // changing it; a missing file is an error, not created. Every write is then refused with
    // refusal as its reason.
    IoResult openForReading(const QString &refusal = QString());
    bool exists() const { return SystemFile::exists(m_path); }

    bool isOpen() const { return m_file.isOpen(); }
    bool isWritable() const { return m_file.isOpen() && m_writable; }
    // The open file, for the lock to be taken on.
    const SystemFile &handle() const { return m_file; }
    // Keeps the file open, for reading only: every write is refused with reason.
    void refuseWrites(const QString &reason);
    // Why writes are refused.
    QString refusal() const;
    // The same file through a handle opened now (SystemFile::reopenSame); false keeps the old.
    bool refreshHandle() { return m_file.reopenSame() == 0; }
    const QString &path() const { return m_path; }
    QString name() const;

    // Whether the open file is still the one named by the path and still holds count records
    // (FileChange, without the watch): a failure says how another program changed it. One
    // fstat and one stat.
    IoResult checkUnchanged(qint32 count) const;
    // Whether record number still holds asRead: a change made in place, which neither the name
    // nor the length shows. One read.
    IoResult recordUnchanged(qint32 number, const BookRecord &asRead) const;
    // checkUnchanged(count), and that nothing was done to the open file since before was taken
    // of it (its change time and length are the same).
    IoResult unchangedSince(const SystemFile::Stamp &before, qint32 count) const;

    // The records the file holds (recordsInLength), at most the largest qint32.
    IoResult CountRecords(qint32 &count) const;
    // The same without the cap, for a file of any length: the caller tells one too large.
    IoResult countAllRecords(qint64 &count) const;
    // The file's length in bytes, -errno on failure, 0 when closed.
    qint64 length() const { return m_file.isOpen() ? m_file.size() : 0; }
    // Closes the file; every write is then refused with reason.
    void closeRefusing(const QString &reason);
    // recordsInLength, at most the largest qint32.
    static qint32 recordsForLength(qint64 length);

    // A record that is only partly in the file reads with spaces for its missing bytes.
    IoResult ReadRecord(qint32 number, BookRecord &buffer) const;
    // What the last write that succeeded has to say besides, once: that it went ahead without
    // its journal (which could not be made), or that the journal could not be removed after.
    IoResult takeNote() { return std::exchange(m_note, IoResult::success()); }
    // Finishes or drops a change that a dead run left in the journal (Journal::recover), before
    // anything is read; only for the catalogue's one writer. Returns what to tell the user once
    // (success for nothing); done, when given, receives what was done.
    IoResult finishCutShortChange(Journal::Recovery *done = nullptr);
    // Takes lock for the file just opened for changes and finishes a change a dead run left
    // (Journal::takeForChanges); checkName looks whether the path still names the file.
    Journal::Taking takeForChanges(CatalogueLock &lock, bool checkName);
    // What the journal knows of a catalogue: 999-byte records, at most Catalogue::MaxRecords.
    static Journal::Units journalUnits();
    // Journal::recoverIfFree for the catalogue at path, for a program that only reads it.
    static Journal::Recovery recoverIfFree(const QString &path);

    // Writes the record with one write and one sync, after its journal (Journal): a power cut at
    // any moment leaves either the old record or, at the next open, the new one. A write past the
    // end first completes a partial last record with spaces, as it reads; bytes at the end too few
    // to count as a record are overwritten. When the write or the sync fails, the bytes it covered
    // are put back and the file cut to its old length, so it reads as before.
    IoResult WriteRecord(qint32 number, const BookRecord &buffer);
    // Writes record count + 1, refusing when the file's length no longer gives count records
    // (another program changed it), since the new record would then land in the wrong place.
    IoResult appendRecord(qint32 count, const BookRecord &buffer);
    // Rewrites the catalogue without record number of count. The other records are copied in
    // order into BOOK.TMP beside it, which is synced and then renamed over the catalogue in one
    // step, so the file is at every moment either wholly old or wholly new. When the catalogue
    // is a symbolic link, BOOK.TMP goes beside the file it leads to and replaces that file, so
    // the link stays; the new file keeps the old one's permission bits. When the result is
    // Untouched, the catalogue is as it was and no BOOK.TMP is left behind (unless even its
    // removal failed, which the result then says). Another program's change to the file during
    // the copy (a write in place, a new length, a file in its place) is looked for after the
    // copy is synced, right before the rename, and leaves the catalogue untouched. lock, when
    // given and held, moves to the new file before it takes the name.
    RemoveResult removeRecord(qint32 number, qint32 count, CatalogueLock *lock = nullptr);
    // BOOK.TMP beside the file the catalogue's path leads to.
    QString tempPath() const;

    // A second handle on the open file, for reading only, in copy (made with this one's path):
    // for a read on another thread that a reopen or close of this one must not cut short.
    IoResult duplicateForReading(DataFile &copy) const;

    // The title slot of record number as the file holds it, TitleSlot bytes (those missing at
    // the end of the file as the spaces they read as): one read.
    IoResult readTitleSlot(qint32 number, QByteArray &slot) const;
    // The trimmed titles of records 1 to count, decoded, read in large sequential blocks (a
    // large file in up to four parts side by side).
    IoResult readTitles(qint32 count, QStringList &titles) const;
    // The titles of records 1 to count as the file holds them, the bytes missing at the end of
    // the file as the spaces they read as. packed comes in holding the titles read before and is
    // brought up to date in place; changed receives the 0-based places, below both the old and
    // the new count, whose bytes differ from before (places beyond the old count are new, not
    // changed). After a read failure, packed holds the records read before it.
    static constexpr qsizetype TitleSlot = TitleSlots::Width;
    IoResult readTitleSlots(qint32 count, TitleSlots &packed,
                            QList<qsizetype> *changed = nullptr) const;
    // The first record from 1 to count whose trimmed title equals title; found holds its
    // number, or count + 1 when none matches (the walk ran to its end).
    IoResult findTitle(qint32 count, QByteArrayView title, qint32 &found) const;

    // Visits records first to count in file order, read in large sequential blocks. Each visit
    // gets the record's bytes as the file holds them: fewer than 999 for a partial last record
    // (the rest reads as spaces). A visit that returns true ends the walk.
    using RecordVisitor = std::function<bool(qint32 number, QByteArrayView bytes)>;
    IoResult visitRecords(qint32 first, qint32 count, const RecordVisitor &visit) const;
    // The same walk, a large file read in up to four parts side by side. visit runs on the
    // part's own thread, in file order within the part, and gets the part (0 to parts - 1)
    // and the record's 999 bytes (the missing ones of a partial last record as spaces). A part
    // ends at its first visit that returns true, and stops early once an earlier part has
    // ended so. The result is that of one walk from first on: found is the first record in
    // file order whose visit returned true, or 0; a read failure before it is returned.
    using PartVisitor = std::function<bool(int part, qint32 number, QByteArrayView bytes)>;
    IoResult findRecord(qint32 first, qint32 count, const PartVisitor &visit, qint32 &found) const;
    // How many parts findRecord() reads records first to count in.
    static int partsFor(qint32 first, qint32 count);
    // Before a write, or a copy that takes the file's name: a journal found beside the file is
    // finished or dropped; a failure (with what first) when something stays at its name.
    IoResult finishBeforeWrite(const QString &what);

private:
    // Reads records first to count in blocks; visit(number of the block's first record, bytes,
    // records in the block) returns true to end the walk.
    template <typename Visit>
    IoResult forEachBlock(qint32 first, qint32 count, Visit &&visit) const;
    // Runs readPart(part, first, last) for records first to count cut into parts pieces, the
    // first piece on this thread and the others each on a thread of its own.
    template <typename ReadPart>
    static void inParts(qint32 first, qint32 count, int parts, ReadPart &&readPart);
    IoResult refusedWrite(qint64 number) const;
    IoResult writeRecordAt(qint64 number, const BookRecord &buffer, qint64 oldLength,
                           const QString &what);

    QString m_path;
    SystemFile m_file;
    bool m_writable = false;
    QString m_refusal;
    // Something a write that succeeded has to say (takeNote()).
    IoResult m_note;
    bool m_toldUnjournaled = false;
};

} // namespace shelfmark
