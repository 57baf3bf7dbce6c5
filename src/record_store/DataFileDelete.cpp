#include "DataFile.h"

#include "ReplacementFile.h"

#include <QFileInfo>

#include <algorithm>

// The delete: the catalogue rewritten without one record, through the one replace routine.
namespace shelfmark {
namespace {

RemoveResult untouched(IoResult io) { return {Removal::Untouched, std::move(io)}; }
RemoveResult removed(IoResult io) { return {Removal::Removed, std::move(io)}; }

} // namespace

RemoveResult DataFile::removeRecord(qint32 number, qint32 count, CatalogueLock *lock)
{
    // A read-only catalogue stays as it is, even where its folder would allow the rename.
    if (!isWritable() || number < 1 || number > count)
        return untouched(IoResult::failure(
            QStringLiteral("Cannot delete record %1 from %2").arg(number).arg(name()), refusal()));
    const QString what =
        QStringLiteral("Record %1 is not deleted; %2 is unchanged.").arg(number).arg(name());

    const int mode = m_file.permissions();
    if (mode < 0)
        return untouched(IoResult::fromErrno(
            QStringLiteral("%1 Cannot read the permissions of %2").arg(what, name()), -mode));
    // A journal left beside the old file is finished first, so that the copy holds the record
    // it makes whole; left beside the new file, it would be applied to that one at the next open.
    if (const IoResult finished = finishBeforeWrite(what.chopped(1)); !finished)
        return untouched(finished);
    // The file as the copy begins: a change made by another program from here on shows in it.
    SystemFile::Stamp before;
    if (const int error = m_file.stamp(before))
        return untouched(IoResult::fromErrno(
            QStringLiteral("%1 Cannot tell whether %2 was changed outside ShelfMark")
                .arg(what, name()),
            error));

    // With BOOK.DAT a link, the file it leads to is the one replaced; the link stays a link.
    ReplacementFile copy(m_path);
    if (lock && lock->isHeld())
        copy.setLock(lock);
    const QString targetName = QFileInfo(copy.finalPath()).fileName();
    // A BOOK.TMP left by an earlier run goes first; one in use by another window stays.
    if (const int error = copy.createUnnamedOrNamed(tempPath(), ReplacementFile::Leftover::Remove))
        return untouched(IoResult::fromErrno(
            QStringLiteral("%1 Cannot create %2").arg(what, QFileInfo(tempPath()).fileName()),
            error));
    const QString tempName = QFileInfo(copy.tempPath()).fileName();

    auto abandon = [&](const QString &step, const IoResult &cause) {
        IoResult failure =
            IoResult::failure(QStringLiteral("%1 %2").arg(what, step), cause.reason());
        if (const int removeError = copy.abandon()) {
            failure = IoResult::failure(
                failure.what(), failure.reason()
                                    + QStringLiteral(". The incomplete %1 could not be removed: %2")
                                          .arg(tempName, IoResult::reasonFor(removeError)));
        }
        return untouched(failure);
    };
    const auto failedWith = [](int error) { return IoResult::fromErrno(QString(), error); };

    QByteArray block;
    for (qint64 first = 1; first <= count; first += BlockRecords) {
        const qint64 records = std::min<qint64>(BlockRecords, qint64(count) - first + 1);
        block.resize(records * RecordLength);
        const qint64 got = m_file.readAt((first - 1) * RecordLength, block.data(), block.size());
        if (got < 0)
            return abandon(QStringLiteral("Cannot read %1").arg(name()),
                           failedWith(static_cast<int>(-got)));
        // A last record that is only partly in the file is completed with spaces, as it reads.
        std::fill(block.begin() + got, block.end(), ' ');
        if (number >= first && number < first + records) {
            const qint64 at = (number - first) * RecordLength;
            block.remove(at, RecordLength);
        }
        if (const int error = copy.write(block.constData(), block.size()))
            return abandon(QStringLiteral("Cannot write %1").arg(tempName), failedWith(error));
    }
    // The new file takes the old one's permission bits, so a catalogue kept private stays so.
    int committed = copy.prepare(mode);
    if (committed == 0) {
        // The copy and its sync took a while: what it was made from must still be the catalogue,
        // untouched since the copy began. Checked last before the rename, which follows at once.
        if (const IoResult unchanged = unchangedSince(before, count); !unchanged) {
            RemoveResult result = abandon(unchanged.what(), unchanged);
            result.changedOutside = true;
            return result;
        }
        committed = copy.place();
    }
    if (committed) {
        const IoResult cause = failedWith(committed);
        switch (copy.failedStep()) {
        case ReplacementFile::Step::Permissions:
            return abandon(QStringLiteral("Cannot set the permissions of %1").arg(tempName), cause);
        case ReplacementFile::Step::Sync:
            return abandon(QStringLiteral("Cannot write %1").arg(tempName), cause);
        case ReplacementFile::Step::Lock:
            return abandon(QStringLiteral("Cannot lock %1 before it takes the name %2")
                               .arg(tempName, targetName),
                           cause);
        case ReplacementFile::Step::Rename:
            return abandon(QStringLiteral("Cannot rename %1 to %2").arg(tempName, targetName),
                           cause);
        case ReplacementFile::Step::SyncFolder: break;
        }
    }
    IoResult result = IoResult::success();
    if (committed)
        result = IoResult::fromErrno(
            QStringLiteral(
                "Record %1 is deleted, but the folder of %2 could not be synced; a power cut now "
                "could bring the record back")
                .arg(number)
                .arg(name()),
            committed);

    SystemFile reopened;
    if (const int error = reopened.open(m_path, SystemFile::Access::ReadWrite)) {
        // The old handle now names the replaced file: no write may go there.
        m_file.close();
        m_writable = false;
        m_refusal = IoResult::reasonFor(error);
        if (m_file.open(m_path, SystemFile::Access::ReadOnly) == 0)
            m_refusal = QStringLiteral("%1 could not be reopened for changes: %2")
                            .arg(name(), IoResult::reasonFor(error));
        return removed(IoResult::fromErrno(
            QStringLiteral("Record %1 is deleted, but %2 cannot be reopened for changes")
                .arg(number)
                .arg(name()),
            error));
    }
    m_file = std::move(reopened);
    return removed(result);
}

} // namespace shelfmark
