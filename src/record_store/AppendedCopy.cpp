#include "AppendedCopy.h"

#include "ReplacementFile.h"
#include "SystemFile.h"

#include <QFileInfo>

#include <algorithm>

namespace shelfmark {
namespace {

// The catalogue is copied in blocks of about 4 MB.
constexpr qint64 kCopyRecords = 4096;

} // namespace

AppendedCopy::Outcome AppendedCopy::run(DataFile &file, qint32 count, qint64 limit,
                                        const Source &more, const Proceed &proceed,
                                        CatalogueLock *lock, const QString &tempPath)
{
    Outcome outcome;
    const QString name = file.name();
    const QString what = QStringLiteral("No record is added to %1; it is unchanged.").arg(name);
    const auto fail = [&](const QString &step, int error) {
        outcome.io = IoResult::fromErrno(QStringLiteral("%1 %2").arg(what, step), error);
        return outcome;
    };
    if (!file.isWritable()) {
        outcome.io = IoResult::failure(what, file.refusal());
        return outcome;
    }
    const SystemFile &old = file.handle();
    const int mode = old.permissions();
    if (mode < 0)
        return fail(QStringLiteral("Cannot read the permissions of %1").arg(name), -mode);
    // A journal left beside the old file is finished first: it may hold what makes a torn
    // record whole, which the copy would otherwise keep torn. Left beside the new file, it
    // would be applied to that one at the next open.
    if (const IoResult finished = file.finishBeforeWrite(what.chopped(1)); !finished) {
        outcome.io = finished;
        return outcome;
    }
    // The file as the copy begins: a change made by another program from here on shows in it.
    SystemFile::Stamp before;
    if (const int error = old.stamp(before))
        return fail(
            QStringLiteral("Cannot tell whether %1 was changed outside ShelfMark").arg(name),
            error);
    ReplacementFile copy(file.path());
    if (lock && lock->isHeld())
        copy.setLock(lock);
    const QString named = tempPath.isEmpty() ? file.tempPath() : tempPath;
    // A BOOK.TMP left by an earlier run goes first, as for the delete; one in use stays.
    const auto leftover =
        tempPath.isEmpty() ? ReplacementFile::Leftover::Remove : ReplacementFile::Leftover::Keep;
    if (const int error = copy.createUnnamedOrNamed(named, leftover))
        return fail(QStringLiteral("Cannot create %1").arg(QFileInfo(named).fileName()), error);
    const QString tempName = QFileInfo(copy.tempPath()).fileName();
    // Dropped without a commit, copy removes its temporary file.
    const auto abandon = [&](const QString &step, int error) {
        if (const int removeError = copy.abandon())
            return fail(QStringLiteral("%1. The incomplete %2 could not be removed: %3")
                            .arg(step, tempName, IoResult::reasonFor(error)),
                        removeError);
        return fail(step, error);
    };
    const auto stop = [&] {
        copy.abandon();
        outcome.stopped = true;
        outcome.io = IoResult::success();
        return outcome;
    };

    QByteArray block;
    qint64 copied = 0;
    for (qint64 first = 1; first <= count; first += kCopyRecords) {
        const qint64 records = std::min<qint64>(kCopyRecords, qint64(count) - first + 1);
        block.resize(records * DataFile::RecordLength);
        const qint64 got =
            old.readAt((first - 1) * DataFile::RecordLength, block.data(), block.size());
        if (got < 0)
            return abandon(QStringLiteral("Cannot read %1").arg(name), int(-got));
        // A last record that is only partly in the file is completed with spaces, as it reads.
        std::fill(block.begin() + got, block.end(), ' ');
        if (const int error = copy.write(block.constData(), block.size()))
            return abandon(QStringLiteral("Cannot write %1").arg(tempName), error);
        copied += records;
        if (proceed && !proceed(copied))
            return stop();
    }
    bool going = true;
    while (going) {
        block.resize(0);
        going = more(block);
        const qint64 records = block.size() / DataFile::RecordLength;
        if (count + outcome.added + records > limit) {
            copy.abandon();
            outcome.io = IoResult::failure(
                what, QStringLiteral("It holds %1 records; with these it would hold more than "
                                     "the %2 ShelfMark holds")
                          .arg(count)
                          .arg(limit));
            return outcome;
        }
        if (const int error = copy.write(block.constData(), records * DataFile::RecordLength))
            return abandon(QStringLiteral("Cannot write %1").arg(tempName), error);
        outcome.added += records;
        copied += records;
        if (proceed && !proceed(copied))
            return stop();
    }
    int committed = copy.prepare(mode);
    if (committed == 0) {
        if (proceed && !proceed(copied))
            return stop();
        // What it was made from must still be the catalogue, untouched since the copy began.
        // Checked last before the rename, which follows at once.
        if (const IoResult unchanged = file.unchangedSince(before, count); !unchanged) {
            copy.abandon();
            outcome.changedOutside = true;
            outcome.io = IoResult::failure(QStringLiteral("%1 %2").arg(what, unchanged.what()),
                                           unchanged.reason());
            return outcome;
        }
        committed = copy.place();
    }
    if (committed) {
        switch (copy.failedStep()) {
        case ReplacementFile::Step::Permissions:
            return abandon(QStringLiteral("Cannot set the permissions of %1").arg(tempName),
                           committed);
        case ReplacementFile::Step::Sync:
            return abandon(QStringLiteral("Cannot write %1").arg(tempName), committed);
        case ReplacementFile::Step::Lock:
            return abandon(QStringLiteral("Cannot lock %1 before it takes the name %2")
                               .arg(tempName, QFileInfo(copy.finalPath()).fileName()),
                           committed);
        case ReplacementFile::Step::Rename:
            return abandon(QStringLiteral("Cannot rename %1 to %2")
                               .arg(tempName, QFileInfo(copy.finalPath()).fileName()),
                           committed);
        case ReplacementFile::Step::SyncFolder: break;
        }
    }
    outcome.appended = true;
    outcome.io = IoResult::success();
    if (committed)
        outcome.io = IoResult::fromErrno(
            QStringLiteral("The records are added to %1, but its folder could not be synced; a "
                           "power cut now could take them out again")
                .arg(name),
            committed);
    // The old handle now names the replaced file: writes go to the new one, or nowhere.
    if (const IoResult reopened = file.OpenDataFile(); !reopened || !file.isWritable())
        outcome.io = IoResult::failure(
            QStringLiteral("The records are added to %1, but it cannot be reopened for changes")
                .arg(name),
            reopened.reason());
    return outcome;
}

} // namespace shelfmark
