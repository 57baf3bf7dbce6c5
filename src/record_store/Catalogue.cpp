#include "Catalogue.h"

#include <QDir>
#include <QFileInfo>

#include "Journal.h"
#include "ReplacementFile.h"
#include "SystemFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace shelfmark {

Catalogue::Catalogue(QString path) : m_file(path), m_watch(path) {}

QString Catalogue::pathIn(const QString &folder)
{
    return pathIn(folder, QStringLiteral("BOOK.DAT"), QStringLiteral("book.dat"));
}

QString Catalogue::pathIn(const QString &folder, const QString &name, const QString &otherName)
{
    const QDir dir(folder);
    const QString path = dir.filePath(name);
    const QString other = dir.filePath(otherName);
    // QFileInfo::exists follows links; a dangling link still names the file.
    const auto present = [](const QString &candidate) {
        const QFileInfo info(candidate);
        return info.exists() || info.isSymLink();
    };
    if (!present(path) && present(other))
        return other;
    return path;
}

IoResult Catalogue::recount()
{
    qint64 counted = 0;
    const IoResult result = m_file.countAllRecords(counted);
    if (counted <= MaxRecords) {
        m_count = static_cast<qint32>(counted);
        return result;
    }
    // Closed, not shown for reading: past the limit nothing of it is shown.
    const IoResult tooLarge = IoResult::failure(
        QStringLiteral("%1 is too large for ShelfMark").arg(m_file.name()),
        QStringLiteral("It is %1 bytes long, %2 records; ShelfMark holds at most %3 records")
            .arg(m_file.length())
            .arg(counted)
            .arg(MaxRecords));
    m_file.closeRefusing(tooLarge.reason());
    m_count = 0;
    return tooLarge;
}

IoResult Catalogue::startAtFirst(const IoResult &opened)
{
    const IoResult counted = recount();
    m_current = m_count >= 1 ? 1 : 0;
    return opened ? counted : opened;
}

IoResult Catalogue::openLocked()
{
    // A file put in the catalogue's place between the open and the lock is opened again, so
    // that the lock is on the file the name names; a few tries, then the last one stands.
    constexpr int kTries = 4;
    IoResult result = IoResult::success();
    for (int attempt = 1; attempt <= kTries; ++attempt) {
        result = m_file.OpenDataFile();
        // A file that cannot be written needs no lock: nothing is written to it from here.
        if (!m_file.isWritable()) {
            m_lock.release();
            return result;
        }
        // The one writer's first step: what a dead run left half made is finished or dropped
        // before anything is read, where the lock is taken and where none can be.
        const Journal::Taking taken = m_file.takeForChanges(m_lock, attempt < kTries);
        if (taken.renamed)
            continue;
        if (taken.recovered)
            noteRecovery(taken.recovery);
        switch (taken.lock) {
        case CatalogueLock::Outcome::Taken:
            // What a dead import left beside the catalogue goes; its process is known gone.
            ReplacementFile::removeStaleTemporaries(SystemFile::finalPath(m_file.path()));
            return result;
        case CatalogueLock::Outcome::HeldElsewhere:
            m_lock.release();
            m_file.refuseWrites(m_lock.why());
            return IoResult::failure(
                QStringLiteral("Cannot open %1 for changes").arg(m_file.name()), m_lock.why());
        case CatalogueLock::Outcome::NotSupported:
        case CatalogueLock::Outcome::Failed:
            // Refusing every change where locks are not kept would make a catalogue on such a
            // drive read-only for good; it stays open for changes, and the user is told once.
            // It is then the one writer it can be, so takeForChanges finished what a dead run
            // left too.
            m_lock.release();
            return IoResult::failure(
                QStringLiteral("%1 cannot be locked; a second ShelfMark window could change it "
                               "at the same time")
                    .arg(m_file.name()),
                m_lock.why());
        }
    }
    return result;
}

void Catalogue::noteRecovery(const Journal::Recovery &recovery)
{
    // What it did, or why it could not, is said once; a journal it could not finish stays, and
    // refuses every write until it can.
    if (const IoResult said = recovery.note(QFileInfo(SystemFile::finalPath(path())).fileName());
        !said)
        m_note = said;
}

IoResult Catalogue::open()
{
    m_watch.restart();
    return startAtFirst(openLocked());
}

IoResult Catalogue::takeNote()
{
    if (!m_note)
        return std::exchange(m_note, IoResult::success());
    return m_file.takeNote();
}

IoResult Catalogue::reopen()
{
    const qint32 wasCurrent = m_current;
    m_watch.restart();
    const IoResult opened = openLocked();
    const IoResult counted = recount();
    m_current = std::clamp(wasCurrent, std::min(m_count, 1), m_count);
    return opened ? counted : opened;
}

void Catalogue::close()
{
    m_file.CloseDataFile();
    m_count = 0;
    m_current = 0;
}

FileChange Catalogue::look()
{
    if (!m_file.isOpen())
        return FileChange();
    if (!m_watch.seesOtherWriters())
        m_file.refreshHandle();
    return FileChange::of(m_watch.look(m_file.handle()), m_count);
}

IoResult Catalogue::checkUnchanged(qint32 number, const BookRecord &asRead)
{
    if (const IoResult unchanged = checkUnchanged(); !unchanged)
        return unchanged;
    return m_file.recordUnchanged(number, asRead);
}

IoResult Catalogue::read(qint32 number, BookRecord &record) const
{
    return m_file.ReadRecord(number, record);
}

IoResult Catalogue::appendable() const
{
    const QString what =
        QStringLiteral("Cannot add record %1 to %2").arg(qint64(m_count) + 1).arg(m_file.name());
    if (!m_file.isWritable())
        return IoResult::failure(what, m_file.refusal());
    if (m_count >= MaxRecords)
        return IoResult::failure(
            what, QStringLiteral("ShelfMark holds at most %1 records").arg(MaxRecords));
    return IoResult::success();
}

IoResult Catalogue::changeable(const QString &what) const
{
    // A file that could not be opened at all (a folder of its name, no right to make it) is
    // refused as one open for reading only is, with the reason its open gave.
    if (!m_file.isWritable())
        return IoResult::failure(what, m_file.refusal());
    return IoResult::success();
}

IoResult Catalogue::append(const BookRecord &record)
{
    if (m_count >= MaxRecords)
        return appendable();
    const IoResult written = m_file.appendRecord(m_count, record);
    if (!written)
        return written;
    ++m_count;
    m_current = m_count;
    return written;
}

IoResult Catalogue::overwrite(qint32 number, const BookRecord &record)
{
    if (const IoResult written = m_file.WriteRecord(number, record); !written)
        return written;
    // Another program may have put a file in the catalogue's place while the record was written:
    // then it went into a file that no longer has the name, and is not in the catalogue.
    if (const IoResult unchanged = checkUnchanged(); !unchanged)
        return IoResult::failure(
            unchanged.what(),
            unchanged.reason()
                + QStringLiteral(" while record %1 was written, so the record went into the file "
                                 "that was set aside and is not stored in %2")
                      .arg(number)
                      .arg(m_file.name()));
    return IoResult::success();
}

AppendedCopy::Outcome Catalogue::appendAll(const AppendedCopy::Source &more,
                                           const AppendedCopy::Proceed &proceed, qint64 limit,
                                           const QString &tempPath)
{
    AppendedCopy::Outcome outcome = AppendedCopy::run(
        m_file, m_count, std::min<qint64>(limit, MaxRecords), more, proceed, &m_lock, tempPath);
    if (outcome.appended && outcome.added > 0) {
        m_current = m_count + 1;
        m_count += static_cast<qint32>(outcome.added);
    }
    return outcome;
}

RemoveResult Catalogue::remove()
{
    RemoveResult result = m_file.removeRecord(m_current, m_count, &m_lock);
    if (result.state == Removal::Removed) {
        --m_count;
        m_current = std::min(m_current, m_count);
    }
    return result;
}

IoResult Catalogue::scan(qint32 first, const RecordVisitor &visit) const
{
    BookRecord record;
    return m_file.visitRecords(first, m_count, [&](qint32 number, QByteArrayView bytes) {
        record.clear();
        std::memcpy(record.data(), bytes.data(), static_cast<size_t>(bytes.size()));
        return visit(number, record);
    });
}

IoResult Catalogue::readTitles(QStringList &titles) const
{
    return m_file.readTitles(m_count, titles);
}

IoResult Catalogue::readTitleSlots(TitleSlots &packed, QList<qsizetype> *changed) const
{
    return m_file.readTitleSlots(m_count, packed, changed);
}

IoResult Catalogue::findFirstTitle(QByteArrayView title, qint32 &found) const
{
    return m_file.findTitle(m_count, title, found);
}

IoResult Catalogue::backUpTo(const QString &backup)
{
    close();
    // The catalogue's own lock stays held: the copy reads the file through a handle of its own.
    // Held by another window, it is still backed up: a backup changes nothing of it.
    return copyFile(m_file.path(), backup, nullptr, SourceCheck::None);
}

IoResult Catalogue::restoreFrom(const QString &backup)
{
    // A journal left beside the old file would be applied to the restored one at the next open.
    if (const int error = Journal::clearStale(m_file.path()))
        return IoResult::fromErrno(QStringLiteral("Cannot remove %1")
                                       .arg(QFileInfo(Journal::pathFor(m_file.path())).fileName()),
                                   error);
    close();
    // The restored file is locked before it takes the catalogue's name, so no second window can
    // take the catalogue in between.
    return copyFile(backup, m_file.path(), m_lock.isHeld() ? &m_lock : nullptr);
}

IoResult Catalogue::copyFile(const QString &from, const QString &to, CatalogueLock *targetLock,
                             SourceCheck sourceCheck)
{
    const QString what = QStringLiteral("Cannot copy %1 to %2").arg(from, to);
    ReplacementFile copy(to);
    const QString temp = ReplacementFile::temporaryBeside(to);

    SystemFile source;
    if (const int error = source.open(from, SystemFile::Access::ReadOnly))
        return IoResult::fromErrno(what, error);
    // Copied onto itself, the file would be replaced by a copy of itself and no second copy
    // would exist: drive A: may be the catalogue's own folder.
    SystemFile::Identity sourceFile;
    if (const int error = source.identity(sourceFile))
        return IoResult::fromErrno(what, error);
    if (SystemFile::names(copy.finalPath(), sourceFile))
        return IoResult::failure(what, QStringLiteral("They are the same file"));
    // A catalogue open for changes in another window may be half way through a change: it is
    // neither restored from nor replaced.
    if (sourceCheck == SourceCheck::NotHeldElsewhere) {
        if (const QString holder = CatalogueLock::holderOf(source); !holder.isEmpty())
            return IoResult::failure(
                what, QStringLiteral("%1 is open for changes in %2").arg(from, holder));
    }
    CatalogueLock heldTarget;
    if (!targetLock && SystemFile::exists(copy.finalPath())) {
        // Held for the copy, so that no window opens the old file for changes meanwhile.
        switch (heldTarget.take(copy.finalPath())) {
        case CatalogueLock::Outcome::Taken:
        case CatalogueLock::Outcome::NotSupported: break;
        case CatalogueLock::Outcome::HeldElsewhere:
            return IoResult::failure(
                what, QStringLiteral("%1 is not replaced: %2").arg(to, heldTarget.why()));
        case CatalogueLock::Outcome::Failed:
            return IoResult::failure(
                what,
                QStringLiteral("%1 cannot be opened for changes: %2").arg(to, heldTarget.why()));
        }
    }
    copy.setLock(targetLock ? targetLock : &heldTarget);
    // A target that is not there yet takes the source's mode; any other failure to read the
    // target's mode stops the copy, rather than silently changing who may read the file.
    int mode = SystemFile::permissionsOf(copy.finalPath());
    if (mode == -ENOENT)
        mode = source.permissions();
    if (mode < 0)
        return IoResult::fromErrno(what, -mode);
    if (const int error = copy.createUnnamedOrNamed(temp))
        return IoResult::fromErrno(what, error);

    constexpr qint64 blockSize = qint64(1) << 20;
    QByteArray block(blockSize, Qt::Uninitialized);
    for (qint64 offset = 0;;) {
        const qint64 got = source.readAt(offset, block.data(), blockSize);
        if (got < 0)
            return IoResult::fromErrno(what, static_cast<int>(-got));
        if (got == 0)
            break;
        if (const int error = copy.write(block.constData(), got))
            return IoResult::fromErrno(what, error);
        offset += got;
        if (got < blockSize)
            break;
    }
    if (const int error = copy.commit(mode)) {
        if (copy.failedStep() == ReplacementFile::Step::Lock)
            return IoResult::failure(
                what, QStringLiteral("The copy cannot be locked before it takes the name %1: %2")
                          .arg(to, IoResult::reasonFor(error)));
        if (copy.failedStep() != ReplacementFile::Step::SyncFolder)
            return IoResult::fromErrno(what, error);
        return IoResult::fromErrno(
            QStringLiteral("%1 was copied to %2, but the folder could not be synced; a power cut "
                           "now could undo the copy")
                .arg(from, to),
            error);
    }
    return IoResult::success();
}

} // namespace shelfmark
