#pragma once

#include "BookRecord.h"
#include "DataFile.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace shelfmark::test {

// A record with the given title and the other fields derived from it, as raw bytes.
BookRecord makeRecord(const QByteArray &title);
// The same with one field given instead.
BookRecord makeRecord(const QByteArray &title, Field field, const QByteArray &value);
QByteArray recordBytes(const QByteArray &title);
// One such record per title, in order.
QByteArray titlesBytes(const QStringList &titles);
// The bytes of the file at path; empty when it cannot be read.
QByteArray fileContents(const QString &path);
// "Title 1" to "Title count".
QStringList numberedTitles(int count);

// A temporary folder holding (or not) a BOOK.DAT.
class CatalogueFixture;
// The journal the program writes for data at offset into the fixture's catalogue, which held
// before; and the journal of the last version, which has no identity and no old bytes.
QByteArray journalFor(const CatalogueFixture &fixture, qint64 offset, const QByteArray &data,
                      const QByteArray &before);
QByteArray firstFormatJournal(qint64 offset, const QByteArray &data, qint64 lengthBefore);
// Which file path names (device and inode).
SystemFile::Identity identityOf(const QString &path);
// Puts bytes at the journal's name beside the fixture's catalogue.
void writeJournal(const CatalogueFixture &fixture, const QByteArray &bytes);

class CatalogueFixture
{
public:
    CatalogueFixture();

    QString path() const { return m_dir.filePath(QStringLiteral("BOOK.DAT")); }
    QString folder() const { return m_dir.path(); }
    void writeBytes(const QByteArray &bytes) const;
    // One record per title, in order.
    void writeTitles(const QStringList &titles) const;
    QByteArray bytes() const;
    // Writes one record per title, then opens the file as the window does; a file that does
    // not open for changes fails the test.
    DataFile openDataFile(const QStringList &titles) const;
    bool exists() const;

private:
    QTemporaryDir m_dir;
};

} // namespace shelfmark::test
