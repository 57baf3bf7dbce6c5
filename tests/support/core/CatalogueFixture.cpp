/*
 * Builds predictable book records and writes them to a catalogue file in a temporary folder. Each
 * title goes through makeRecord and recordBytes, and the results are joined with no separator
 * before writeBytes puts them on disk. Setup failures go to QTest::qFail, which marks the test as
 * failed but does not stop it, so these helpers still return to their caller.
 */
#include "CatalogueFixture.h"

#include "Windows1252.h"

#include <QFile>
#include <QTest>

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
    // Set last, so that value replaces the default; giving Field::Title leaves the author,
    // publisher and description derived from title.
    record.SetField(field, value);
    return record;
}

QByteArray recordBytes(const QByteArray &title) { return makeRecord(title).bytes().toByteArray(); }

QStringList numberedTitles(int count)
{
    QStringList titles;
    // Counts from 1, so 2 gives "Title 1" and "Title 2"; zero or less gives an empty list.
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
    // Truncating drops the tail of a longer earlier file, and a short write counts as a failure.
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
    for (const QString &title : titles)
        bytes += recordBytes(title.toLatin1());
    // Uses Latin-1 where writeTitles uses encodeWindows1252, so the two give equal bytes only for
    // titles both encode alike, such as plain ASCII.
    return bytes;
}

QByteArray fileContents(const QString &path)
{
    QFile file(path);
    // A missing file and an empty one look the same here; exists() tells them apart.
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
    // Returned even when the open failed. The fixture must outlive it, as the folder is deleted
    // with the fixture.
    return file;
}

bool CatalogueFixture::exists() const { return QFile::exists(path()); }

} // namespace shelfmark::test
