#include "DataFile.h"

#include "Windows1252.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

namespace shelfmark {
namespace {

// Records read per system call when walking the whole file (about 1 MB).
constexpr qint64 kBlockRecords = 1024;

QString reasonOf(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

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

void DataFile::CloseDataFile()
{
    m_file.close();
    m_writable = false;
}

qint32 DataFile::recordsForLength(qint64 length)
{
    // Same as rounding length / 999 to the nearest whole number: 999 is odd, so no halves.
    const qint64 count = (length + RecordLength / 2) / RecordLength;
    return static_cast<qint32>(std::min<qint64>(count, std::numeric_limits<qint32>::max()));
}

IoResult DataFile::CountRecords(qint32 &count) const
{
    count = 0;
    if (!m_file.isOpen())
        return IoResult::success();
    const qint64 length = m_file.size();
    if (length < 0)
        return IoResult::fromErrno(QStringLiteral("Cannot read the length of %1").arg(name()),
                                   static_cast<int>(-length));
    count = recordsForLength(length);
    return IoResult::success();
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

IoResult DataFile::refusedWrite(qint32 number) const
{
    return IoResult::failure(QStringLiteral("Cannot write record %1 to %2").arg(number).arg(name()),
                             m_refusal.isEmpty() ? reasonOf(EBADF) : m_refusal);
}

IoResult DataFile::WriteRecord(qint32 number, const BookRecord &buffer)
{
    if (!isWritable() || number < 1)
        return refusedWrite(number);
    const QString what = QStringLiteral("Cannot write record %1 to %2").arg(number).arg(name());
    const qint64 oldLength = m_file.size();
    if (oldLength < 0)
        return IoResult::fromErrno(what, static_cast<int>(-oldLength));
    const qint64 offset = qint64(number - 1) * RecordLength;
    int error = m_file.writeAt(offset, buffer.data(), RecordLength);
    if (error == 0)
        error = m_file.sync();
    if (error != 0 && offset + RecordLength > oldLength) {
        // Never leave a half record behind: put the length back as it was.
        m_file.truncate(oldLength);
        m_file.sync();
    }
    return error == 0 ? IoResult::success() : IoResult::fromErrno(what, error);
}

IoResult DataFile::truncateToRecords(qint32 count)
{
    if (!isWritable())
        return IoResult::failure(QStringLiteral("Cannot shorten %1").arg(name()), m_refusal);
    int error = m_file.truncate(qint64(std::max(count, 0)) * RecordLength);
    if (error == 0)
        error = m_file.sync();
    return error == 0 ? IoResult::success()
                      : IoResult::fromErrno(QStringLiteral("Cannot shorten %1").arg(name()), error);
}

QString DataFile::tempPath() const
{
    return QFileInfo(m_path).dir().filePath(QStringLiteral("BOOK.TMP"));
}

IoResult DataFile::removeRecord(qint32 number, qint32 count, bool &replaced)
{
    replaced = false;
    // A read-only catalogue stays as it is, even where its folder would allow the rename.
    if (!isWritable() || number < 1 || number > count)
        return IoResult::failure(
            QStringLiteral("Cannot delete record %1 from %2").arg(number).arg(name()),
            m_refusal.isEmpty() ? reasonOf(EBADF) : m_refusal);
    const QString what =
        QStringLiteral("Record %1 is not deleted; %2 is unchanged.").arg(number).arg(name());

    const QString temp = tempPath();
    const QString tempName = QFileInfo(temp).fileName();
    if (SystemFile::exists(temp)) {
        // Left by a delete that was cut short; the catalogue never depends on it.
        if (const int error = SystemFile::remove(temp))
            return IoResult::fromErrno(
                QStringLiteral("%1 Cannot remove the %2 left from an earlier delete")
                    .arg(what, tempName),
                error);
    }

    SystemFile copy;
    if (const int error = copy.open(temp, SystemFile::Access::ReadWrite, true))
        return IoResult::fromErrno(QStringLiteral("%1 Cannot create %2").arg(what, tempName),
                                   error);

    auto abandon = [&](const QString &step, int error) {
        copy.close();
        IoResult failure = IoResult::fromErrno(QStringLiteral("%1 %2").arg(what, step), error);
        if (const int removeError = SystemFile::remove(temp)) {
            failure = IoResult::failure(
                failure.what(), failure.reason()
                                    + QStringLiteral(". The incomplete %1 could not be removed: %2")
                                          .arg(tempName, reasonOf(removeError)));
        }
        return failure;
    };

    QByteArray block;
    qint64 written = 0;
    for (qint64 first = 1; first <= count; first += kBlockRecords) {
        const qint64 records = std::min<qint64>(kBlockRecords, qint64(count) - first + 1);
        block.resize(records * RecordLength);
        const qint64 got = m_file.readAt((first - 1) * RecordLength, block.data(), block.size());
        if (got < 0)
            return abandon(QStringLiteral("Cannot read %1").arg(name()), static_cast<int>(-got));
        // A last record that is only partly in the file is completed with spaces, as it reads.
        std::fill(block.begin() + got, block.end(), ' ');
        if (number >= first && number < first + records) {
            const qint64 at = (number - first) * RecordLength;
            block.remove(at, RecordLength);
        }
        if (const int error = copy.writeAt(written, block.constData(), block.size()))
            return abandon(QStringLiteral("Cannot write %1").arg(tempName), error);
        written += block.size();
    }
    if (const int error = copy.sync())
        return abandon(QStringLiteral("Cannot write %1").arg(tempName), error);
    copy.close();

    if (const int error = SystemFile::rename(temp, m_path))
        return abandon(QStringLiteral("Cannot rename %1 to %2").arg(tempName, name()), error);
    replaced = true;

    IoResult result = IoResult::success();
    if (const int error = SystemFile::syncFolderOf(m_path))
        result = IoResult::fromErrno(
            QStringLiteral(
                "Record %1 is deleted, but the folder of %2 could not be synced; a power cut now "
                "could bring the record back")
                .arg(number)
                .arg(name()),
            error);

    SystemFile reopened;
    if (const int error = reopened.open(m_path, SystemFile::Access::ReadWrite)) {
        // The old handle now names the replaced file: no write may go there.
        m_file.close();
        m_writable = false;
        m_refusal = reasonOf(error);
        if (m_file.open(m_path, SystemFile::Access::ReadOnly) == 0)
            m_refusal = QStringLiteral("%1 could not be reopened for changes: %2")
                            .arg(name(), reasonOf(error));
        return IoResult::fromErrno(
            QStringLiteral("Record %1 is deleted, but %2 cannot be reopened for changes")
                .arg(number)
                .arg(name()),
            error);
    }
    m_file = std::move(reopened);
    return result;
}

IoResult DataFile::visitTitles(qint32 count, const TitleVisitor &visit) const
{
    const int titleWidth = fieldWidth(Field::Title);
    QByteArray block;
    for (qint64 first = 1; first <= count; first += kBlockRecords) {
        const qint64 records = std::min<qint64>(kBlockRecords, qint64(count) - first + 1);
        qint64 got = 0;
        if (m_file.isOpen()) {
            block.resize(records * RecordLength);
            got = m_file.readAt((first - 1) * RecordLength, block.data(), block.size());
            if (got < 0)
                return IoResult::fromErrno(
                    QStringLiteral("Cannot read the titles of %1").arg(name()),
                    static_cast<int>(-got));
        }
        for (qint64 i = 0; i < records; ++i) {
            const qint64 start = i * RecordLength;
            // Bytes missing at the end of the file read as spaces, so they trim away.
            const qint64 present = std::clamp<qint64>(got - start, 0, titleWidth);
            const QByteArrayView title =
                present > 0 ? QByteArrayView(block.constData() + start, present) : QByteArrayView();
            if (visit(static_cast<qint32>(first + i), trimTrailingSpaces(title)))
                return IoResult::success();
        }
    }
    return IoResult::success();
}

IoResult DataFile::readTitles(qint32 count, QStringList &titles) const
{
    titles.reserve(titles.size() + std::max(count, 0));
    return visitTitles(count, [&titles](qint32, QByteArrayView title) {
        titles.append(decodeWindows1252(title));
        return false;
    });
}

IoResult DataFile::findTitle(qint32 count, QByteArrayView title, qint32 &found) const
{
    found = std::max(count, 0) + 1;
    return visitTitles(count, [&](qint32 number, QByteArrayView candidate) {
        if (candidate != title)
            return false;
        found = number;
        return true;
    });
}

} // namespace shelfmark
