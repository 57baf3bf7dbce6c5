/*
 * Builds catalogues and journals on disk for tests, as exact bytes. A catalogue is a run of
 * records made from titles, with nothing between them. A journal is encoded by Journal or put
 * together by hand in the older layout, and writeJournal places either one beside the catalogue.
 * The catalogue has to exist before journalFor is called, because the entry carries the identity
 * of the file on disk.
 */
#include "CatalogueFixture.h"

#include "Journal.h"
#include "Windows1252.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTest>
#include <QtEndian>

#include <algorithm>
#include <sys/stat.h>

namespace shelfmark::test {

BookRecord makeRecord(const QByteArray &title)
{
    BookRecord record;
    record.SetField(Field::Title, title);
    record.SetField(Field::Author, "Author of " + title);
    record.SetField(Field::Year, "1990");
    record.SetField(Field::Publisher, "Publisher of " + title);
    record.SetField(Field::Description, "About " + title + "\r\nSecond line");
    record.SetField(Field::ISBN, "0-00-000000-0");
    record.SetField(Field::Type, "Fiction");
    record.SetField(Field::Pages, "123");
    record.SetField(Field::Price, "9.95");
    return record;
}

BookRecord makeRecord(const QByteArray &title, Field field, const QByteArray &value)
{
    BookRecord record = makeRecord(title);
    record.SetField(field, value);
    return record;
}

QByteArray recordBytes(const QByteArray &title) { return makeRecord(title).bytes().toByteArray(); }

QStringList numberedTitles(int count)
{
    QStringList titles;
    for (int i = 1; i <= count; ++i)
        titles.append(QStringLiteral("Title %1").arg(i));
    return titles;
}

CatalogueFixture::CatalogueFixture()
{
    if (!m_dir.isValid())
        QTest::qFail("cannot make a temporary folder", __FILE__, __LINE__);
}

void CatalogueFixture::writeBytes(const QByteArray &bytes) const
{
    QFile file(path());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        QTest::qFail("cannot write the fixture", __FILE__, __LINE__);
}

void CatalogueFixture::writeTitles(const QStringList &titles) const
{
    QByteArray bytes;
    for (const QString &title : titles)
        bytes += recordBytes(encodeWindows1252(title));
    writeBytes(bytes);
}

QByteArray titlesBytes(const QStringList &titles)
{
    QByteArray bytes;
    // Gives the bytes that writeTitles puts in the file as long as Latin-1 and Windows-1252 code
    // the title alike, as they do for plain ASCII.
    for (const QString &title : titles)
        bytes += recordBytes(title.toLatin1());
    return bytes;
}

QByteArray fileContents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray CatalogueFixture::bytes() const { return fileContents(path()); }

DataFile CatalogueFixture::openDataFile(const QStringList &titles) const
{
    writeTitles(titles);
    DataFile file(path());
    const IoResult opened = file.OpenDataFile();
    if (!opened)
        QTest::qFail(qPrintable(opened.message()), __FILE__, __LINE__);
    return file;
}

bool CatalogueFixture::exists() const { return QFile::exists(path()); }

SystemFile::Identity identityOf(const QString &path)
{
    struct stat info {
    };
    // stat() follows symbolic links, so a link and its target have the same identity. A path that
    // cannot be examined gives a default Identity.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return {info.st_dev, info.st_ino};
}

QByteArray journalFor(const CatalogueFixture &fixture, qint64 offset, const QByteArray &data,
                      const QByteArray &before)
{
    Journal::Entry entry;
    entry.file = identityOf(fixture.path());
    entry.offset = offset;
    entry.data = data;
    entry.lengthBefore = before.size();
    // Writing inside the file leaves its length alone, writing past the end extends it. With 1000
    // bytes before and 10 bytes at offset 995, lengthAfter is 1005 and old holds just the 5 bytes
    // that were there; at offset 1000 old is empty.
    entry.lengthAfter = std::max<qint64>(before.size(), offset + data.size());
    entry.old = before.mid(offset, data.size());
    return Journal::encode(entry);
}

QByteArray firstFormatJournal(qint64 offset, const QByteArray &data, qint64 lengthBefore)
{
    // An 8-byte tag, three 64-bit little-endian numbers, the data, then a SHA-256 hash of
    // everything before it. With 4 bytes of data that is 8 + 24 + 4 + 32 = 68 bytes. The order of
    // the numbers is part of the format and differs from the order of the parameters.
    QByteArray bytes("SMJRNL01");
    for (const qint64 number : {offset, lengthBefore, qint64(data.size())}) {
        char field[8];
        qToLittleEndian<qint64>(number, field);
        bytes.append(field, 8);
    }
    bytes.append(data);
    return bytes + QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

void writeJournal(const CatalogueFixture &fixture, const QByteArray &bytes)
{
    QFile file(Journal::pathFor(fixture.path()));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        QTest::qFail("cannot write the journal", __FILE__, __LINE__);
}

} // namespace shelfmark::test
