#include "Catalogue.h"

#include <QDir>
#include <QFileInfo>

#include "ReplacementFile.h"
#include "SystemFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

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
    const IoResult result = m_file.countRecords(counted);
    if (counted <= MaxRecords) {
        m_count = static_cast<qint32>(counted);
        return result;
    }
    // Closed, not shown for reading: the titles alone would not fit in memory.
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
    if (!m_lock)
        m_lock = std::make_unique<CatalogueLock>(m_file.path());
    if (m_lock->take() == CatalogueLock::Outcome::Taken)
        return m_file.OpenDataFile();
    const IoResult refused = IoResult::failure(
        QStringLiteral("Cannot open %1 for changes").arg(m_file.name()), m_lock->why());
    const IoResult opened = m_file.openForReading(m_lock->why());
    // A missing file is not made: the window holding the lock makes it.
    return opened || !m_file.exists() ? refused : opened;
}

IoResult Catalogue::open()
{
    m_watch.restart();
    return startAtFirst(openLocked());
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

IoResult Catalogue::followFile(bool &changed)
{
    // Both looks, always: the watch must read its queue for the next call to start afresh.
    const bool seen = m_watch.mayHaveChanged();
    SystemFile::PathState state;
    IoResult looked = IoResult::success();
    if (m_file.isOpen())
        looked = m_file.pathState(state);
    const bool same =
        !m_file.isOpen()
        || (looked && state.named && DataFile::recordsForLength(state.size) == m_count);
    changed = seen || !same;
    if (!changed)
        return IoResult::success();
    m_watch.restart();
    // A file that is gone leaves the open one in place, rather than a new empty one made.
    if (looked && state.present && !state.named)
        return reopen();
    // Where the watch cannot see other programs' writes (a network or FUSE file system), the
    // open handle may read what was cached before them: read through one opened now.
    if (looked && state.named && !m_watch.seesOtherWriters())
        m_file.refreshHandle();
    const IoResult counted = recount();
    m_current = std::clamp(m_current, std::min(m_count, 1), m_count);
    return looked ? counted : looked;
}

IoResult Catalogue::read(qint32 number, BookRecord &record) const
{
    return m_file.ReadRecord(number, record);
}

IoResult Catalogue::append(const BookRecord &record)
{
    if (m_count >= MaxRecords)
        return IoResult::failure(
            QStringLiteral("Cannot add record %1 to %2")
                .arg(qint64(m_count) + 1)
                .arg(m_file.name()),
            QStringLiteral("ShelfMark holds at most %1 records").arg(MaxRecords));
    const IoResult written = m_file.appendRecord(m_count, record);
    if (!written)
        return written;
    ++m_count;
    m_current = m_count;
    return written;
}

IoResult Catalogue::overwrite(qint32 number, const BookRecord &record)
{
    return m_file.WriteRecord(number, record);
}

RemoveResult Catalogue::remove()
{
    RemoveResult result = m_file.removeRecord(m_current, m_count);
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

IoResult Catalogue::copyFile(const QString &from, const QString &to)
{
    const QString what = QStringLiteral("Cannot copy %1 to %2").arg(from, to);
    ReplacementFile copy(to);
    const QFileInfo targetInfo(copy.finalPath());
    const QString temp =
        targetInfo.dir().filePath(targetInfo.completeBaseName() + QStringLiteral(".TMP"));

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
    // A target that is not there yet takes the source's mode; any other failure to read the
    // target's mode stops the copy, rather than silently changing who may read the file.
    int mode = SystemFile::permissionsOf(copy.finalPath());
    if (mode == -ENOENT)
        mode = source.permissions();
    if (mode < 0)
        return IoResult::fromErrno(what, -mode);
    if (const int error = copy.create(temp))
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
