#include "Journal.h"

#include "CatalogueLock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <cerrno>

namespace shelfmark {
namespace {

constexpr char kMagic[] = "SMJRNL02";
constexpr char kFirstMagic[] = "SMJRNL01";
constexpr qsizetype kMagicSize = 8;
constexpr qsizetype kHeaderSize = kMagicSize + 7 * 8;
constexpr qsizetype kFirstHeaderSize = kMagicSize + 3 * 8;
constexpr qsizetype kHashSize = 32;
// What a power cut may tear a write at.
constexpr qint64 kSector = 512;

void appendNumber(QByteArray &bytes, qint64 value)
{
    char field[8];
    qToLittleEndian<qint64>(value, field);
    bytes.append(field, 8);
}

qint64 numberAt(const QByteArray &bytes, qsizetype at)
{
    return qFromLittleEndian<qint64>(bytes.constData() + at);
}

QByteArray sha256(QByteArrayView bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

bool decodeFirstFormat(const QByteArray &bytes, const Journal::Units &units, Journal::Entry &entry)
{
    if (bytes.size() < kFirstHeaderSize + kHashSize)
        return false;
    const qint64 size = numberAt(bytes, kMagicSize + 16);
    if (size < 0 || size > units.mostData() || bytes.size() != kFirstHeaderSize + size + kHashSize)
        return false;
    const QByteArray body = bytes.first(kFirstHeaderSize + size);
    if (sha256(body) != bytes.last(kHashSize))
        return false;
    entry = Journal::Entry();
    entry.firstFormat = true;
    entry.offset = numberAt(bytes, kMagicSize);
    entry.lengthBefore = numberAt(bytes, kMagicSize + 8);
    entry.data = body.sliced(kFirstHeaderSize);
    // Its lengths after, as the write would make it; a place past the limit is told by misfit.
    if (entry.offset >= 0 && entry.offset <= units.limit && entry.lengthBefore >= 0)
        entry.lengthAfter = std::max(entry.lengthBefore, entry.offset + size);
    return true;
}

// What is at path, in words, when it is not a file ShelfMark could have written.
QString kindOf(const QString &path)
{
    const QFileInfo info(path);
    if (info.isSymLink())
        return info.exists() ? QStringLiteral("a symbolic link")
                             : QStringLiteral("a symbolic link that leads nowhere");
    if (info.isDir())
        return QStringLiteral("a folder");
    return QStringLiteral("not a plain file");
}

} // namespace

Journal::Journal(const QString &catalogue) : m_path(pathFor(catalogue)) {}

QString Journal::pathFor(const QString &catalogue)
{
    const QFileInfo file(SystemFile::finalPath(catalogue));
    return file.dir().filePath(QStringLiteral(".%1.journal").arg(file.fileName()));
}

QByteArray Journal::encode(const Entry &entry)
{
    QByteArray bytes(kMagic, kMagicSize);
    appendNumber(bytes, qint64(entry.file.device));
    appendNumber(bytes, qint64(entry.file.inode));
    appendNumber(bytes, entry.offset);
    appendNumber(bytes, entry.lengthBefore);
    appendNumber(bytes, entry.lengthAfter);
    appendNumber(bytes, entry.data.size());
    appendNumber(bytes, entry.old.size());
    bytes.append(entry.data);
    bytes.append(entry.old);
    bytes.append(sha256(bytes));
    return bytes;
}

bool Journal::decode(const QByteArray &bytes, const Units &units, Entry &entry)
{
    if (bytes.startsWith(QByteArray(kFirstMagic, kMagicSize)))
        return decodeFirstFormat(bytes, units, entry);
    if (bytes.size() < kHeaderSize + kHashSize || !bytes.startsWith(QByteArray(kMagic, kMagicSize)))
        return false;
    const qint64 size = numberAt(bytes, kMagicSize + 40);
    const qint64 oldSize = numberAt(bytes, kMagicSize + 48);
    if (size < 0 || size > units.mostData() || oldSize < 0 || oldSize > units.mostData()
        || bytes.size() != kHeaderSize + size + oldSize + kHashSize)
        return false;
    const QByteArray body = bytes.first(kHeaderSize + size + oldSize);
    if (sha256(body) != bytes.last(kHashSize))
        return false;
    entry = Entry();
    entry.file.device = static_cast<dev_t>(numberAt(bytes, kMagicSize));
    entry.file.inode = static_cast<ino_t>(numberAt(bytes, kMagicSize + 8));
    entry.offset = numberAt(bytes, kMagicSize + 16);
    entry.lengthBefore = numberAt(bytes, kMagicSize + 24);
    entry.lengthAfter = numberAt(bytes, kMagicSize + 32);
    entry.data = body.sliced(kHeaderSize, size);
    entry.old = body.sliced(kHeaderSize + size, oldSize);
    return true;
}

int Journal::begin(const SystemFile &catalogue, qint64 offset, const QByteArray &data,
                   const QByteArray &old, qint64 lengthBefore)
{
    Entry entry;
    if (const int error = catalogue.identity(entry.file))
        return error;
    entry.offset = offset;
    entry.lengthBefore = lengthBefore;
    entry.lengthAfter = std::max(lengthBefore, offset + data.size());
    entry.data = data;
    entry.old = old;
    const QByteArray bytes = encode(entry);
    SystemFile file;
    if (const int error = file.createNew(m_path))
        return error;
    int error = file.identity(m_identity);
    if (error == 0)
        error = file.writeAt(0, bytes.constData(), bytes.size());
    if (error == 0)
        error = file.sync();
    file.close();
    // The journal's name must be as durable as its bytes, or a power cut could lose it.
    if (error == 0)
        error = SystemFile::syncFolderOf(m_path);
    if (error) {
        SystemFile::remove(m_path, &m_identity);
        return error;
    }
    m_written = true;
    return 0;
}

int Journal::drop()
{
    if (!m_written)
        return 0;
    if (const int error = end())
        return error;
    return SystemFile::syncFolderOf(m_path);
}

int Journal::end()
{
    if (!m_written)
        return 0;
    m_written = false;
    // The removal need not be synced: a journal that comes back is applied again, harmlessly
    // (its place holds its new bytes), and the next change's own sync of the folder makes the
    // removal durable.
    return SystemFile::remove(m_path, &m_identity);
}

QString Journal::misfit(const Entry &entry, const Units &units, const SystemFile &file,
                        qint64 length, int &error)
{
    error = 0;
    const QString outside = QStringLiteral("It names a place that is not a record of a catalogue");
    const qint64 size = entry.data.size();
    // A write begins at a unit or at the end of a partial last unit, and ends at a unit's end,
    // within the limit.
    if (entry.offset < 0 || entry.offset > units.limit || entry.lengthBefore < 0 || size < 1
        || entry.offset > entry.lengthBefore)
        return outside;
    const qint64 end = entry.offset + size;
    if (end > units.limit || end % units.size != 0
        || (entry.offset % units.size != 0 && entry.offset != entry.lengthBefore)
        || entry.lengthAfter != std::max(entry.lengthBefore, end))
        return outside;
    if (!entry.firstFormat
        && entry.old.size() != std::clamp<qint64>(entry.lengthBefore - entry.offset, 0, size))
        return outside;

    if (!entry.firstFormat) {
        SystemFile::Identity identity;
        if ((error = file.identity(identity)) != 0)
            return QString();
        // Where inode numbers are made up at each mount (FAT, FUSE) they cannot tell.
        if (identity != entry.file && file.hasLastingIdentity())
            return QStringLiteral("It was written for another file");
    }
    // The length before, the length after, or in between: an append the disk took only part of
    // (torn by a power cut, or cut short by a full disk before its old length was put back).
    const bool lengthFits = length >= entry.lengthBefore && length <= entry.lengthAfter;
    const QString changed = QStringLiteral("The catalogue has changed since it was written");
    if (!lengthFits)
        return changed;

    // Each sector of the place holds the new bytes or the old ones (zeros past the old length,
    // where the length got to the disk and the bytes did not).
    const qint64 present = std::min(length, end) - entry.offset;
    if (present <= 0)
        return QString();
    QByteArray now(present, Qt::Uninitialized);
    const qint64 got = file.readAt(entry.offset, now.data(), present);
    if (got < 0) {
        error = static_cast<int>(-got);
        return QString();
    }
    if (got != present)
        return changed;
    const qint64 oldInFile = entry.lengthBefore - entry.offset;
    for (qint64 from = 0; from < present;) {
        const qint64 to =
            std::min(present, ((entry.offset + from) / kSector + 1) * kSector - entry.offset);
        const QByteArrayView piece = QByteArrayView(now).sliced(from, to - from);
        bool fits = piece == QByteArrayView(entry.data).sliced(from, to - from);
        if (!fits) {
            // Past the old length: zeros. Before it, the old bytes; unknown in the first format.
            QByteArray old(to - from, '\0');
            if (from < oldInFile) {
                const qint64 kept = std::min(to, oldInFile) - from;
                if (entry.firstFormat)
                    old.replace(0, kept, piece.first(kept).toByteArray());
                else
                    old.replace(0, kept, entry.old.sliced(from, kept));
            }
            fits = piece == QByteArrayView(old);
        }
        if (!fits)
            return changed;
        from = to;
    }
    return QString();
}

Journal::Recovery Journal::recover(const QString &catalogue, SystemFile &file, const Units &units)
{
    Recovery recovery;
    const QString path = pathFor(catalogue);
    if (!SystemFile::exists(path))
        return recovery;
    const QString name = QFileInfo(SystemFile::finalPath(catalogue)).fileName();
    const QString what =
        QStringLiteral("Cannot finish the change to %1 that was cut short").arg(name);
    const auto failed = [&](int error) {
        recovery.io = IoResult::fromErrno(what, error);
        return recovery;
    };
    SystemFile journal;
    if (const int error = journal.openNoFollow(path)) {
        // Something of another kind under the journal's name (a link, a folder, a FIFO) is not
        // ours: it is left as it is.
        if (error == IoResult::NotRegularFile || error == EISDIR || error == ELOOP) {
            recovery.found = Found::Foreign;
            recovery.why = kindOf(path);
            return recovery;
        }
        return failed(error);
    }
    const qint64 size = journal.size();
    if (size < 0)
        return failed(static_cast<int>(-size));
    QByteArray bytes(std::min<qint64>(size, kHeaderSize + 2 * units.mostData() + kHashSize + 1),
                     Qt::Uninitialized);
    const qint64 got = journal.readAt(0, bytes.data(), bytes.size());
    if (got < 0)
        return failed(static_cast<int>(-got));
    bytes.truncate(got);
    SystemFile::Identity identity;
    if (const int error = journal.identity(identity))
        return failed(error);
    journal.close();

    Entry entry;
    if (!decode(bytes, units, entry)) {
        recovery.found = Found::Dropped;
    } else {
        const qint64 length = file.size();
        if (length < 0)
            return failed(static_cast<int>(-length));
        int error = 0;
        recovery.why = misfit(entry, units, file, length, error);
        if (error)
            return failed(error);
        if (!recovery.why.isEmpty()) {
            recovery.found = Found::Unfitting;
        } else {
            recovery.found = Found::Applied;
            QByteArray now(entry.data.size(), Qt::Uninitialized);
            const qint64 read =
                length == entry.lengthAfter ? file.readAt(entry.offset, now.data(), now.size()) : 0;
            if (read < 0)
                return failed(static_cast<int>(-read));
            recovery.changed = read != now.size() || now != entry.data;
            // The repaired bytes are durable before the journal that holds them goes.
            if (recovery.changed
                && (error = file.writeAt(entry.offset, entry.data.constData(), entry.data.size())))
                return failed(error);
            if (recovery.changed && (error = file.sync()))
                return failed(error);
        }
    }
    if (const int error = SystemFile::remove(path, &identity))
        return failed(error);
    if (const int error = SystemFile::syncFolderOf(path))
        return failed(error);
    return recovery;
}

IoResult Journal::Recovery::note(const QString &name) const
{
    const QString journal = QStringLiteral(".%1.journal").arg(name);
    if (!io)
        return io;
    switch (found) {
    case Found::Nothing:
    case Found::Applied: return IoResult::success();
    case Found::Dropped:
        return IoResult::failure(
            QStringLiteral("A change to %1 was cut short, by a power cut or a crash, before it "
                           "was stored")
                .arg(name),
            QStringLiteral("It had not been reported as done; it is dropped, and the catalogue is "
                           "as it was before it"));
    case Found::Unfitting:
        return IoResult::failure(
            QStringLiteral("A record of an unfinished change to %1 was found that does not fit "
                           "this catalogue")
                .arg(name),
            QStringLiteral("%1, so it was not applied and is removed; %2 is as it was")
                .arg(why, name));
    case Found::Foreign:
        return IoResult::failure(
            QStringLiteral("%1 beside %2 is not a journal ShelfMark wrote").arg(journal, name),
            QStringLiteral("It is %1. ShelfMark leaves it alone, and stores no change in %2 "
                           "while it is there")
                .arg(why, name));
    }
    return IoResult::success();
}

Journal::Taking Journal::takeForChanges(const QString &path, SystemFile &file, CatalogueLock &lock,
                                        const Units &units, Unlocked unlocked, bool checkName)
{
    Taking taking;
    taking.lock = lock.take(file);
    SystemFile::PathState state;
    if (checkName && file.pathState(state) == 0 && state.present && !state.named) {
        taking.renamed = true;
        return taking;
    }
    switch (taking.lock) {
    case CatalogueLock::Outcome::Taken:
    // Where no lock can be kept, nobody can be told from a holder: a journal that fits is
    // finished as a holder would, and one that does not is left unapplied either way.
    case CatalogueLock::Outcome::NotSupported: taking.recovered = true; break;
    case CatalogueLock::Outcome::Failed: taking.recovered = unlocked == Unlocked::Writes; break;
    case CatalogueLock::Outcome::HeldElsewhere: break;
    }
    if (taking.recovered)
        taking.recovery = recover(path, file, units);
    return taking;
}

Journal::Recovery Journal::recoverIfFree(const QString &catalogue, const Units &units)
{
    if (!SystemFile::exists(pathFor(catalogue)))
        return Recovery();
    SystemFile file;
    // A catalogue that cannot be opened for changes, or that another program holds, is its
    // holder's (or nobody's) to repair; it is read as it is.
    if (file.open(catalogue, SystemFile::Access::ReadWrite) != 0)
        return Recovery();
    CatalogueLock lock;
    return takeForChanges(catalogue, file, lock, units, Unlocked::WritesWhereNoLocks, false)
        .recovery;
}

int Journal::clearStale(const QString &catalogue)
{
    const QString path = pathFor(catalogue);
    if (!SystemFile::exists(path))
        return 0;
    return SystemFile::remove(path);
}

} // namespace shelfmark
