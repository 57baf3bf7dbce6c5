#include "Catalogue.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace shelfmark {

Catalogue::Catalogue(QString path) : m_file(std::move(path)) {}

QString Catalogue::pathIn(const QString &folder)
{
    const QDir dir(folder);
    const QString upper = dir.filePath(QStringLiteral("BOOK.DAT"));
    const QString lower = dir.filePath(QStringLiteral("book.dat"));
    // QFileInfo::exists follows links; a dangling BOOK.DAT link still names the catalogue.
    const auto present = [](const QString &path) {
        const QFileInfo info(path);
        return info.exists() || info.isSymLink();
    };
    if (!present(upper) && present(lower))
        return lower;
    return upper;
}

IoResult Catalogue::recount()
{
    qint32 counted = 0;
    const IoResult result = m_file.CountRecords(counted);
    m_count = counted;
    return result;
}

IoResult Catalogue::open()
{
    const IoResult opened = m_file.OpenDataFile();
    const IoResult counted = recount();
    m_current = m_count >= 1 ? 1 : 0;
    return opened ? counted : opened;
}

IoResult Catalogue::reopen()
{
    const qint32 wasCurrent = m_current;
    const IoResult opened = m_file.OpenDataFile();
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

IoResult Catalogue::read(qint32 number, BookRecord &record) const
{
    return m_file.ReadRecord(number, record);
}

IoResult Catalogue::append(const BookRecord &record)
{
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

IoResult Catalogue::readTitles(QStringList &titles) const
{
    return m_file.readTitles(m_count, titles);
}

IoResult Catalogue::findFirstTitle(QByteArrayView title, qint32 &found) const
{
    return m_file.findTitle(m_count, title, found);
}

} // namespace shelfmark
