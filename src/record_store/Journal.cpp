#include "Journal.h"

#include "CatalogueLock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QtEndian>

#include <cerrno>

namespace shelfmark {
namespace {

constexpr char kMagic[] = "SMJRNL01";
constexpr qsizetype kMagicSize = 8;
constexpr qsizetype kHeaderSize = kMagicSize + 3 * 8;
constexpr qsizetype kHashSize = 32;
// Nothing the program writes in one go is longer: a record and the completion of a partial one.
constexpr qint64 kMostData = 2 * 999;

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

} // namespace

Journal::Journal(const QString &catalogue) : m_path(pathFor(catalogue)) {}

QString Journal::pathFor(const QString &catalogue)
{
    const QFileInfo file(SystemFile::finalPath(catalogue));
    return file.dir().filePath(QStringLiteral(".%1.journal").arg(file.fileName()));
}

QByteArray Journal::encode(qint64 offset, const QByteArray &data, qint64 lengthBefore)
{
    QByteArray bytes(kMagic, kMagicSize);
    appendNumber(bytes, offset);
    appendNumber(bytes, lengthBefore);
    appendNumber(bytes, data.size());
    bytes.append(data);
    bytes.append(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256));
    return bytes;
}

bool Journal::decode(const QByteArray &bytes, qint64 &offset, QByteArray &data,
                     qint64 &lengthBefore)
{
    if (bytes.size() < kHeaderSize + kHashSize || !bytes.startsWith(QByteArray(kMagic, kMagicSize)))
        return false;
    const qint64 size = numberAt(bytes, kMagicSize + 16);
    if (size < 0 || size > kMostData || bytes.size() != kHeaderSize + size + kHashSize)
        return false;
    const QByteArray body = bytes.first(kHeaderSize + size);
    if (QCryptographicHash::hash(body, QCryptographicHash::Sha256) != bytes.last(kHashSize))
        return false;
    offset = numberAt(bytes, kMagicSize);
    lengthBefore = numberAt(bytes, kMagicSize + 8);
    data = body.sliced(kHeaderSize);
    return offset >= 0 && lengthBefore >= 0;
}

int Journal::begin(qint64 offset, const QByteArray &data, qint64 lengthBefore)
{
    const QByteArray bytes = encode(offset, data, lengthBefore);
    SystemFile file;
    int error = file.createNew(m_path);
    if (error == EEXIST) {
        // Only the holder of the catalogue's lock makes one, and it removes each it made, so one
        // found here is a dead run's that the open did not get to: this write supersedes it.
        SystemFile::remove(m_path);
        error = file.createNew(m_path);
    }
    if (error)
        return error;
    error = file.identity(m_identity);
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

int Journal::end()
{
    if (!m_written)
        return 0;
    m_written = false;
    // The removal need not be synced: a journal that comes back is applied again, harmlessly,
    // and the next change's own sync of the folder makes the removal durable.
    return SystemFile::remove(m_path, &m_identity);
}

IoResult Journal::recover(const QString &catalogue, SystemFile &file, Found &found)
{
    found = Found::Nothing;
    const QString path = pathFor(catalogue);
    const QString name = QFileInfo(SystemFile::finalPath(catalogue)).fileName();
    if (!SystemFile::exists(path))
        return IoResult::success();
    const QString what =
        QStringLiteral("Cannot finish the change to %1 that was cut short").arg(name);
    SystemFile journal;
    if (const int error = journal.open(path, SystemFile::Access::ReadOnly)) {
        // Something of another kind under the journal's name (a folder, a FIFO) is not ours.
        if (error == IoResult::NotRegularFile || error == EISDIR)
            return IoResult::success();
        return IoResult::fromErrno(what, error);
    }
    const qint64 size = journal.size();
    if (size < 0)
        return IoResult::fromErrno(what, static_cast<int>(-size));
    QByteArray bytes(std::min<qint64>(size, kHeaderSize + kMostData + kHashSize + 1),
                     Qt::Uninitialized);
    const qint64 got = journal.readAt(0, bytes.data(), bytes.size());
    if (got < 0)
        return IoResult::fromErrno(what, static_cast<int>(-got));
    bytes.truncate(got);
    SystemFile::Identity identity;
    if (const int error = journal.identity(identity))
        return IoResult::fromErrno(what, error);
    journal.close();

    qint64 offset = 0;
    qint64 lengthBefore = 0;
    QByteArray data;
    if (decode(bytes, offset, data, lengthBefore)) {
        if (const int error = file.writeAt(offset, data.constData(), data.size()))
            return IoResult::fromErrno(what, error);
        if (const int error = file.sync())
            return IoResult::fromErrno(what, error);
        found = Found::Applied;
    } else {
        found = Found::Dropped;
    }
    if (const int error = SystemFile::remove(path, &identity))
        return IoResult::fromErrno(what, error);
    if (const int error = SystemFile::syncFolderOf(path))
        return IoResult::fromErrno(what, error);
    return IoResult::success();
}

IoResult Journal::recoverIfFree(const QString &catalogue, Found &found)
{
    found = Found::Nothing;
    if (!SystemFile::exists(pathFor(catalogue)))
        return IoResult::success();
    SystemFile file;
    // A catalogue that cannot be opened for changes, or that another program holds, is its
    // holder's (or nobody's) to repair; it is read as it is.
    if (file.open(catalogue, SystemFile::Access::ReadWrite) != 0)
        return IoResult::success();
    CatalogueLock lock;
    if (lock.take(file) != CatalogueLock::Outcome::Taken)
        return IoResult::success();
    return recover(catalogue, file, found);
}

int Journal::clearStale(const QString &catalogue)
{
    const QString path = pathFor(catalogue);
    if (!SystemFile::exists(path))
        return 0;
    return SystemFile::remove(path);
}

} // namespace shelfmark
