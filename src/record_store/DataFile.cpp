#include "DataFile.h"

#include "Catalogue.h"
#include "FileChange.h"
#include "InParts.h"
#include "InPlaceWrite.h"
#include "Journal.h"
#include "ReplacementFile.h"
#include "Windows1252.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <limits>
#include <new>
#include <optional>
#include <vector>

namespace shelfmark {
namespace {

constexpr qint64 kBlockRecords = DataFile::BlockRecords;
// The fewest records worth a thread of their own when reading the titles (about 64 MB).
constexpr qint64 kRecordsPerPart = 65536;
// The same for a walk that looks at each record as it passes (about 16 MB): the look costs as
// much again as the read, so a thread pays off sooner.
constexpr qint64 kRecordsPerSearchPart = 16384;
// The most parts a file is read in at once.
constexpr int kMostParts = 4;

QString reasonOf(int error) { return IoResult::reasonFor(error); }

// What a failed write whose old bytes are back adds when its journal could not be dropped.
QString journalLeftBy(int dropError)
{
    if (dropError == 0)
        return QString();
    return QStringLiteral(". Its journal could not be removed, so the change may still be made "
                          "when the catalogue is next opened: %1")
        .arg(IoResult::reasonFor(dropError));
}

bool isPermissionError(int error)
{
    return error == EACCES || error == EROFS || error == EPERM || error == ETXTBSY;
}

} // namespace

DataFile::DataFile(QString path) : m_path(std::move(path)) {}

QString DataFile::name() const { return QFileInfo(m_path).fileName(); }

IoResult DataFile::OpenDataFile()
{
    CloseDataFile();
    const int error = m_file.open(m_path, SystemFile::Access::ReadWrite);
    if (error == 0) {
        m_writable = true;
        return IoResult::success();
    }
    m_writable = false;
    m_refusal = reasonOf(error);
    const IoResult failure =
        IoResult::fromErrno(QStringLiteral("Cannot open %1 for changes").arg(name()), error);
    if (!isPermissionError(error))
        return failure;
    const int readError = m_file.open(m_path, SystemFile::Access::ReadOnly);
    if (readError != 0 && readError != ENOENT)
        return IoResult::fromErrno(QStringLiteral("Cannot open %1").arg(name()), readError);
    return failure;
}

IoResult DataFile::openForReading(const QString &refusal)
{
    CloseDataFile();
    m_refusal = refusal.isEmpty() ? QStringLiteral("It is open for reading only") : refusal;
    if (const int error = m_file.open(m_path, SystemFile::Access::ReadOnly))
        return IoResult::fromErrno(QStringLiteral("Cannot open %1").arg(name()), error);
    return IoResult::success();
}

void DataFile::CloseDataFile()
{
    m_file.close();
    m_writable = false;
}

qint32 DataFile::recordsForLength(qint64 length)
{
    return static_cast<qint32>(
        std::min<qint64>(recordsInLength(length), std::numeric_limits<qint32>::max()));
}

void DataFile::refuseWrites(const QString &reason)
{
    m_writable = false;
    m_refusal = reason;
}

QString DataFile::refusal() const
{
    // Every way of opening the file for reading only says why; one never opened is closed.
    return m_refusal.isEmpty() ? reasonOf(EBADF) : m_refusal;
}

void DataFile::closeRefusing(const QString &reason)
{
    CloseDataFile();
    m_refusal = reason;
}

IoResult DataFile::CountRecords(qint32 &count) const
{
    qint64 counted = 0;
    const IoResult result = countAllRecords(counted);
    count = static_cast<qint32>(std::min<qint64>(counted, std::numeric_limits<qint32>::max()));
    return result;
}

IoResult DataFile::countAllRecords(qint64 &count) const
{
    count = 0;
    if (!m_file.isOpen())
        return IoResult::success();
    const qint64 length = m_file.size();
    if (length < 0)
        return IoResult::fromErrno(QStringLiteral("Cannot read the length of %1").arg(name()),
                                   static_cast<int>(-length));
    count = recordsInLength(length);
    return IoResult::success();
}

IoResult DataFile::checkUnchanged(qint32 count) const
{
    if (!m_file.isOpen())
        return IoResult::success();
    SystemFile::PathState state;
    const int error = m_file.pathState(state);
    return (error ? FileChange::failed(error) : FileChange::of(state, count, false))
        .asResult(name(), count);
}

IoResult DataFile::unchangedSince(const SystemFile::Stamp &before, qint32 count) const
{
    if (const IoResult unchanged = checkUnchanged(count); !unchanged)
        return unchanged;
    SystemFile::Stamp now;
    if (const int error = m_file.stamp(now))
        return IoResult::fromErrno(
            QStringLiteral("Cannot tell whether %1 was changed outside ShelfMark").arg(name()),
            error);
    if (now == before)
        return IoResult::success();
    return IoResult::failure(FileChange::changedOutside(name()),
                             QStringLiteral("Another program wrote to it meanwhile"));
}

IoResult DataFile::recordUnchanged(qint32 number, const BookRecord &asRead) const
{
    BookRecord now;
    if (const IoResult read = ReadRecord(number, now); !read)
        return read;
    if (now == asRead)
        return IoResult::success();
    return IoResult::failure(
        FileChange::changedOutside(name()),
        QStringLiteral("Record %1 was changed by another program").arg(number));
}

IoResult DataFile::ReadRecord(qint32 number, BookRecord &buffer) const
{
    buffer.clear();
    if (!m_file.isOpen() || number < 1)
        return IoResult::success();
    BookRecord read;
    const qint64 got = m_file.readAt(qint64(number - 1) * RecordLength, read.data(), RecordLength);
    if (got < 0)
        return IoResult::fromErrno(
            QStringLiteral("Cannot read record %1 of %2").arg(number).arg(name()),
            static_cast<int>(-got));
    std::memcpy(buffer.data(), read.data(), static_cast<size_t>(got));
    return IoResult::success();
}

IoResult DataFile::finishCutShortChange(Journal::Recovery *done)
{
    const Journal::Recovery recovery = Journal::recover(m_path, m_file, journalUnits());
    if (done)
        *done = recovery;
    return recovery.note(QFileInfo(SystemFile::finalPath(m_path)).fileName());
}

Journal::Taking DataFile::takeForChanges(CatalogueLock &lock, bool checkName)
{
    return Journal::takeForChanges(m_path, m_file, lock, journalUnits(), Journal::Unlocked::Writes,
                                   checkName);
}

Journal::Units DataFile::journalUnits()
{
    return {RecordLength, qint64(Catalogue::MaxRecords) * RecordLength};
}

Journal::Recovery DataFile::recoverIfFree(const QString &path)
{
    return Journal::recoverIfFree(path, journalUnits());
}

IoResult DataFile::refusedWrite(qint64 number) const
{
    return IoResult::failure(QStringLiteral("Cannot write record %1 to %2").arg(number).arg(name()),
                             refusal());
}

IoResult DataFile::finishBeforeWrite(const QString &what)
{
    // A journal left beside the file (one whose recovery failed at the open, one of this run's
    // writes whose old bytes could not be put back, or a second window's where the file system
    // keeps no locks) is finished or dropped first, never written over.
    if (!SystemFile::exists(Journal::pathFor(m_path)))
        return IoResult::success();
    Journal::Recovery recovery;
    const IoResult said = finishCutShortChange(&recovery);
    if (recovery.stays())
        return IoResult::failure(what, QStringLiteral("%1. %2").arg(said.what(), said.reason()));
    if (!said)
        m_note = said;
    return IoResult::success();
}

IoResult DataFile::WriteRecord(qint32 number, const BookRecord &buffer)
{
    if (!isWritable() || number < 1)
        return refusedWrite(number);
    const QString what = QStringLiteral("Cannot write record %1 to %2").arg(number).arg(name());
    if (const IoResult finished = finishBeforeWrite(what); !finished)
        return finished;
    const qint64 length = m_file.size();
    if (length < 0)
        return IoResult::fromErrno(what, static_cast<int>(-length));
    return writeRecordAt(number, buffer, length, what);
}

IoResult DataFile::appendRecord(qint32 count, const BookRecord &buffer)
{
    const qint64 number = qint64(count) + 1;
    if (!isWritable() || count < 0)
        return refusedWrite(number);
    const QString what = QStringLiteral("Cannot write record %1 to %2").arg(number).arg(name());
    if (const IoResult finished = finishBeforeWrite(what); !finished)
        return finished;
    const qint64 length = m_file.size();
    if (length < 0)
        return IoResult::fromErrno(what, static_cast<int>(-length));
    const qint32 inFile = recordsForLength(length);
    if (inFile != count)
        return IoResult::failure(
            what, QStringLiteral("%1 now holds %2 records, not %3; another program changed it. "
                                 "Open it again to see it as it is")
                      .arg(name())
                      .arg(inFile)
                      .arg(count));
    return writeRecordAt(number, buffer, length, what);
}

IoResult DataFile::writeRecordAt(qint64 number, const BookRecord &buffer, qint64 oldLength,
                                 const QString &what)
{
    const qint64 offset = qint64(number - 1) * RecordLength;
    // The write starts at the record or at the end of the file, whichever comes first: a gap
    // (the missing part of a partial last record) is filled with the spaces it reads as,
    // never left to the kernel, which would fill it with NUL bytes.
    const qint64 start = std::min(offset, oldLength);
    QByteArray bytes(offset - start, ' ');
    bytes.append(buffer.data(), RecordLength);

    const InPlaceWrite write = InPlaceWrite::run(m_path, m_file, start, bytes, oldLength);
    const QString journal = QFileInfo(write.journal).fileName();
    switch (write.failed) {
    case InPlaceWrite::Failed::Nothing: break;
    case InPlaceWrite::Failed::ReadOld: return IoResult::fromErrno(what, write.error);
    case InPlaceWrite::Failed::Journal:
        return IoResult::failure(
            what, QStringLiteral("Its journal %1 cannot be written, so nothing is changed: %2")
                      .arg(journal, reasonOf(write.error)));
    case InPlaceWrite::Failed::Write:
        // A file made read-only, or a file system remounted so, stays so: no retry mends it,
        // and the catalogue counts as open for reading from here on.
        if (isPermissionError(write.error)) {
            m_writable = false;
            m_refusal = reasonOf(write.error);
        }
        if (write.undoError == 0)
            return IoResult::failure(what, reasonOf(write.error) + journalLeftBy(write.dropError));
        return IoResult::failure(
            what, QStringLiteral("%1. Putting the old contents back failed too, so record %2 may "
                                 "be damaged: %3")
                      .arg(reasonOf(write.error))
                      .arg(number)
                      .arg(reasonOf(write.undoError)));
    case InPlaceWrite::Failed::Sync: {
        const QString unconfirmed = QStringLiteral("%1. The disk did not confirm the write, so "
                                                   "record %2 may or may not have been stored")
                                        .arg(reasonOf(write.error))
                                        .arg(number);
        if (write.undoError == 0)
            return IoResult::failure(what, unconfirmed
                                               + QStringLiteral("; its old contents were put back")
                                               + journalLeftBy(write.dropError));
        return IoResult::failure(
            what, unconfirmed
                      + QStringLiteral("; putting its old contents back failed too: %1")
                            .arg(reasonOf(write.undoError)));
    }
    }
    // Where no journal could be made for want of room or rights, the write went ahead without
    // one, as it always did; the user is told once what that risks.
    if (write.unjournaled != 0 && !m_toldUnjournaled) {
        m_toldUnjournaled = true;
        m_note = IoResult::failure(
            QStringLiteral("%1 is changed without its journal, as %2 cannot be made beside it; a "
                           "power cut during a change could damage a record")
                .arg(name(), journal),
            reasonOf(write.unjournaled));
    }
    if (write.endError != 0)
        m_note = IoResult::fromErrno(
            QStringLiteral("Record %1 is stored, but its journal %2 could not be removed")
                .arg(number)
                .arg(journal),
            write.endError);
    return IoResult::success();
}

QString DataFile::tempPath() const
{
    return ReplacementFile::temporaryBeside(m_path, QStringLiteral("BOOK"));
}

template <typename Visit>
IoResult DataFile::forEachBlock(qint32 first, qint32 count, Visit &&visit) const
{
    QByteArray block;
    for (qint64 start = std::max(first, 1); start <= count; start += kBlockRecords) {
        const qint64 records = std::min<qint64>(kBlockRecords, qint64(count) - start + 1);
        block.resize(records * RecordLength);
        qint64 got = 0;
        if (m_file.isOpen()) {
            got = m_file.readAt((start - 1) * RecordLength, block.data(), block.size());
            if (got < 0)
                return IoResult::fromErrno(QStringLiteral("Cannot read records %1 to %2 of %3")
                                               .arg(start)
                                               .arg(start + records - 1)
                                               .arg(name()),
                                           static_cast<int>(-got));
        }
        // Bytes missing at the end of the file read as spaces.
        std::fill(block.begin() + got, block.end(), ' ');
        if (visit(static_cast<qint32>(start), QByteArrayView(block), records, got))
            return IoResult::success();
    }
    return IoResult::success();
}

IoResult DataFile::visitRecords(qint32 first, qint32 count, const RecordVisitor &visit) const
{
    return forEachBlock(
        first, count, [&](qint32 start, QByteArrayView block, qint64 records, qint64 got) {
            for (qint64 i = 0; i < records; ++i) {
                const qint64 offset = i * RecordLength;
                // A partial last record comes without its missing bytes.
                const qint64 present = std::clamp<qint64>(got - offset, 0, RecordLength);
                if (visit(static_cast<qint32>(start + i), block.sliced(offset, present)))
                    return true;
            }
            return false;
        });
}

template <typename ReadPart>
void DataFile::inParts(qint32 first, qint32 count, int parts, ReadPart &&readPart)
{
    const qint64 start = std::max(first, 1);
    const qint64 records = std::max<qint64>(qint64(count) - start + 1, 0);
    const auto firstOf = [&](int part) {
        return static_cast<qint32>(start + records * part / parts);
    };
    runInParts(parts, [&](int part) { readPart(part, firstOf(part), firstOf(part + 1) - 1); });
}

int DataFile::partsFor(qint32 first, qint32 count)
{
    return partCount(qint64(count) - std::max(first, 1) + 1, kRecordsPerSearchPart, kMostParts);
}

IoResult DataFile::findRecord(qint32 first, qint32 count, const PartVisitor &visit,
                              qint32 &found) const
{
    found = 0;
    struct Part {
        qint32 found = 0;
        IoResult result = IoResult::success();
    };
    std::vector<Part> work(static_cast<size_t>(partsFor(first, count)));
    // The earliest record found so far by any part: a part after it has nothing to add.
    std::atomic<qint32> earliest = std::numeric_limits<qint32>::max();
    inParts(first, count, int(work.size()), [&](int index, qint32 partFirst, qint32 last) {
        Part &part = work[size_t(index)];
        part.result = forEachBlock(
            partFirst, last, [&](qint32 start, QByteArrayView block, qint64 records, qint64) {
                if (earliest.load(std::memory_order_relaxed) < partFirst)
                    return true;
                for (qint64 i = 0; i < records; ++i) {
                    const qint32 number = static_cast<qint32>(start + i);
                    if (visit(index, number, block.sliced(i * RecordLength, RecordLength))) {
                        part.found = number;
                        qint32 seen = earliest.load(std::memory_order_relaxed);
                        while (number < seen && !earliest.compare_exchange_weak(seen, number)) {
                        }
                        return true;
                    }
                }
                return false;
            });
    });
    // As one walk from first on: whatever comes first in file order, a find or a failure.
    for (const Part &part : work) {
        if (!part.result)
            return part.result;
        if (part.found != 0) {
            found = part.found;
            return IoResult::success();
        }
    }
    return IoResult::success();
}

IoResult DataFile::readTitleSlots(qint32 count, TitleSlots &packed, QList<qsizetype> *changed) const
{
    // The title is the first field of a record.
    static_assert(fieldLayout(Field::Title).offset == 0);
    const qsizetype before = packed.count();
    const qint32 records = std::max(count, 0);
    try {
        packed.resize(records);
    } catch (const std::bad_alloc &) {
        packed.clear();
        if (changed)
            changed->clear();
        return IoResult::failure(
            QStringLiteral("Cannot read the titles of %1").arg(name()),
            QStringLiteral("There is not enough memory for %1 titles").arg(records));
    }

    // Most of the cost is the kernel copying the file out of its cache, so a large catalogue
    // is read in parts side by side, one a processor (up to four): a million records in about
    // a third of the time. Each part writes only its own slots, and resize() above left them
    // unshared, so no write makes a copy of them.
    struct Part {
        qsizetype end = 0;
        IoResult result = IoResult::success();
        QList<qsizetype> changed;
    };
    std::vector<Part> work(static_cast<size_t>(partCount(records, kRecordsPerPart, kMostParts)));
    inParts(1, records, int(work.size()), [&](int index, qint32 first, qint32 last) {
        Part &part = work[size_t(index)];
        qsizetype place = first - 1;
        part.result =
            forEachBlock(first, last, [&](qint32, QByteArrayView block, qint64 inBlock, qint64) {
                for (qint64 i = 0; i < inBlock; ++i, ++place) {
                    if (packed.set(place, block.data() + i * RecordLength) && place < before)
                        part.changed.append(place);
                }
                return false;
            });
        part.end = place;
    });

    // As one walk from the start would: the first failure ends it, and keeps what came before.
    if (changed)
        changed->clear();
    qsizetype end = records;
    IoResult result = IoResult::success();
    for (const Part &part : work) {
        if (changed)
            changed->append(part.changed);
        if (!part.result) {
            end = part.end;
            result = part.result;
            break;
        }
    }
    packed.resize(end);
    return result;
}

IoResult DataFile::duplicateForReading(DataFile &copy) const
{
    copy.CloseDataFile();
    copy.m_refusal = QStringLiteral("It is open for reading only");
    if (const int error = m_file.duplicate(copy.m_file))
        return IoResult::fromErrno(QStringLiteral("Cannot open %1").arg(name()), error);
    return IoResult::success();
}

IoResult DataFile::readTitleSlot(qint32 number, QByteArray &slot) const
{
    static_assert(fieldLayout(Field::Title).offset == 0);
    slot.resize(TitleSlot);
    qint64 got = 0;
    if (m_file.isOpen() && number >= 1) {
        got = m_file.readAt((qint64(number) - 1) * RecordLength, slot.data(), TitleSlot);
        if (got < 0)
            return IoResult::fromErrno(
                QStringLiteral("Cannot read record %1 of %2").arg(number).arg(name()),
                static_cast<int>(-got));
    }
    std::fill(slot.begin() + got, slot.end(), ' ');
    return IoResult::success();
}

IoResult DataFile::readTitles(qint32 count, QStringList &titles) const
{
    // Decoding a million titles costs as much as reading them: each part decodes its own
    // stretch of the list, side by side with the others.
    const qsizetype before = titles.size();
    titles.resize(before + std::max(count, 0));
    QString *out = titles.data() + before;
    qint32 none = 0;
    const IoResult result = findRecord(
        1, count,
        [out](int, qint32 number, QByteArrayView bytes) {
            out[number - 1] = decodeWindows1252(trimTrailingSpaces(bytes.first(TitleSlot)));
            return false;
        },
        none);
    if (!result)
        titles.resize(before);
    return result;
}

IoResult DataFile::findTitle(qint32 count, QByteArrayView title, qint32 &found) const
{
    found = std::max(count, 0) + 1;
    const auto padded = TitleSlots::slotFor(title);
    // Even a title that matches nothing walks the file, so that a read failure is told.
    return forEachBlock(1, count, [&](qint32 start, QByteArrayView block, qint64 records, qint64) {
        for (qint64 i = 0; padded && i < records; ++i) {
            if (std::memcmp(block.data() + i * RecordLength, padded->data(), TitleSlot) == 0) {
                found = static_cast<qint32>(start + i);
                return true;
            }
        }
        return false;
    });
}

} // namespace shelfmark
