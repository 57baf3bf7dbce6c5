#pragma once

#include "AppendedCopy.h"
#include "CatalogueLock.h"
#include "ChangeWatch.h"
#include "DataFile.h"
#include "FileChange.h"

#include <QByteArrayView>
#include <QStringList>

#include <functional>

namespace shelfmark {

// The open catalogue and where the window stands in it: the record count and the current
// record. Every change goes to the file first; the count and the current record follow only
// what the file now holds, so a failed step leaves both as they were.
class Catalogue
{
public:
    // The most records a catalogue may hold: the file then stays below 2 GiB. A larger file is
    // not opened: the window starts empty and says why.
    static constexpr qint32 MaxRecords = 2'000'000;

    explicit Catalogue(QString path);

    // BOOK.DAT in folder. A catalogue copied from a FAT medium may be named book.dat: when
    // only that one is there, it is the catalogue.
    static QString pathIn(const QString &folder);
    // name in folder, or otherName when only that one is there.
    static QString pathIn(const QString &folder, const QString &name, const QString &otherName);

    // Opens the file (creating it when missing) and takes its lock, counts its records and makes
    // record 1 current, 0 for an empty catalogue. A file that cannot be opened for changes, or
    // whose lock another window or program holds, is opened for reading; the failure is
    // returned either way, for the caller to report once. Where the file system keeps no locks
    // the file is open for changes all the same, and the result says so. The lock is kept
    // until the catalogue is destroyed, through close(), reopen() and every replacement.
    IoResult open();
    // What an open or a write that succeeded has to say besides, once: a change cut short by a
    // power cut that was dropped, a write made without its journal.
    IoResult takeNote();
    // Opens the file again (after a copy or another program replaced it), keeping the current
    // record where it still exists; a lock not held before is tried again.
    IoResult reopen();
    void close();

    bool isOpen() const { return m_file.isOpen(); }
    bool isWritable() const { return m_file.isWritable(); }
    // Why a change cannot be made now (open for reading only, or not open at all), with what as
    // its first part; success when it can. Asked before a command takes any typing.
    IoResult changeable(const QString &what) const;
    // The same for an Add, which the record limit refuses too.
    IoResult appendable() const;
    const QString &path() const { return m_file.path(); }
    QString name() const { return m_file.name(); }

    qint32 count() const { return m_count; }
    // 1 to count; 0 only for an empty catalogue.
    qint32 current() const { return m_current; }
    void setCurrent(qint32 number) { m_current = number; }

    // What another program did to the file since the titles were last read (restartWatch), as
    // one look tells it (ChangeWatch::look): the answer a step and a write go by. Until the
    // next restartWatch(), every look says at least as much as the one before. Where the watch
    // cannot see other programs' writes (a network or FUSE file system), the handle is opened
    // afresh first, since the open one may read what was cached before them.
    FileChange look();
    // Before the titles are read again: a change from here on is told by the next look.
    void restartWatch() { m_watch.restart(); }
    // Whether the open file is still the one the path names (not removed, not renamed over)
    // and still holds count() records; when not, the failure says what another program did.
    // Cheap enough for every write.
    IoResult checkUnchanged() { return look().asResult(name(), m_count); }
    // The same, and that record number still holds what was read of it (asRead): before a
    // write to that one record, which another program may have changed in place.
    IoResult checkUnchanged(qint32 number, const BookRecord &asRead);

    IoResult read(qint32 number, BookRecord &record) const;
    // Adds record as record count + 1 in one write and one sync, and makes it current. A
    // partial last record is first completed with spaces, as it reads; a failure leaves the
    // file, the count and the current record as they were. Refused at MaxRecords.
    IoResult append(const BookRecord &record);
    // A failure leaves the record's old bytes in the file. Checked again after the sync: when
    // another program put a file in the catalogue's place meanwhile, the record is not in the
    // catalogue and the result says so.
    IoResult overwrite(qint32 number, const BookRecord &record);
    // Adds the records more gives after the last one, all of them or none (AppendedCopy), within
    // limit records in all; when they are added, the first of them is current.
    AppendedCopy::Outcome appendAll(const AppendedCopy::Source &more,
                                    const AppendedCopy::Proceed &proceed, qint64 limit = MaxRecords,
                                    const QString &tempPath = QString());
    // Deletes the current record. When the result is Removed, the count is one less and the
    // current record is the one that followed it (or the new last one).
    RemoveResult remove();

    // Visits the records from first to count in file order, read in large blocks, as the
    // titles are; a visit that returns true ends the walk.
    using RecordVisitor = std::function<bool(qint32 number, const BookRecord &record)>;
    IoResult scan(qint32 first, const RecordVisitor &visit) const;
    // The first record from first on for which visit returns true (found, 0 for none), a
    // large file read in parts side by side (DataFile::findRecord): visit must be safe to run
    // on several threads at once, each with its own part.
    IoResult findRecord(qint32 first, const DataFile::PartVisitor &visit, qint32 &found) const
    {
        return m_file.findRecord(first, m_count, visit, found);
    }
    // How many parts findRecord(first, ...) gives visit.
    int partsFrom(qint32 first) const { return DataFile::partsFor(first, m_count); }

    // The title slot of record number as the file holds it (DataFile::readTitleSlot).
    IoResult readTitleSlot(qint32 number, QByteArray &slot) const
    {
        return m_file.readTitleSlot(number, slot);
    }
    // A handle of its own on the open file, for a read on another thread.
    IoResult duplicateForReading(DataFile &copy) const { return m_file.duplicateForReading(copy); }
    // Whether a look hears of other programs' writes (ChangeWatch::seesOtherWriters): where it
    // cannot, every look says the file may have changed.
    bool watchSeesOtherWriters() const { return m_watch.seesOtherWriters(); }
    // The trimmed titles of all records, in file order.
    IoResult readTitles(QStringList &titles) const;
    // The titles of all records as the file holds them (DataFile::readTitleSlots).
    IoResult readTitleSlots(TitleSlots &packed, QList<qsizetype> *changed = nullptr) const;
    // The first record whose trimmed title equals title; count + 1 when none does.
    IoResult findFirstTitle(QByteArrayView title, qint32 &found) const;

    // Backup and restore: the catalogue is closed, and copied to backup or replaced by a copy of
    // it (copyFile); reopen() opens it again. The lock stays held throughout.
    IoResult backUpTo(const QString &backup);
    IoResult restoreFrom(const QString &backup);

    // Copies the file from to the file to as a whole: into a temporary file beside to, synced
    // and then renamed over it, so to is at every moment either its old self or a full copy.
    // A link named to stays a link; the file it leads to is replaced and keeps its mode. A
    // target that another window or program holds open for changes is refused, and so is such
    // a source unless sourceCheck says not to look; targetLock, when given, is the lock held on
    // to, which moves to the new file.
    enum class SourceCheck { NotHeldElsewhere, None };
    static IoResult copyFile(const QString &from, const QString &to,
                             CatalogueLock *targetLock = nullptr,
                             SourceCheck sourceCheck = SourceCheck::NotHeldElsewhere);

private:
    // Opens the file for changes when the lock is held (taking it first), else for reading.
    IoResult openLocked();
    IoResult recount();
    // What finishing a change a dead run left half made did, noted to be said once.
    void noteRecovery(const Journal::Recovery &recovery);
    // Counts the records of the file just opened and makes record 1 current.
    IoResult startAtFirst(const IoResult &opened);

    DataFile m_file;
    CatalogueLock m_lock;
    IoResult m_note;
    ChangeWatch m_watch;
    qint32 m_count = 0;
    qint32 m_current = 0;
};

} // namespace shelfmark
