#pragma once

#include "BookRecord.h"
#include "CatalogueText.h"
#include "RecordReader.h"

#include <QFile>
#include <QString>
#include <QTextStream>

#include <functional>

namespace shelfmark::tools {

// A catalogue the tool reads, from a file or a pipe, record by record over the store's own
// reader, with what the tool has to say about it.
class CatalogueInput
{
public:
    CatalogueInput() : m_records(m_file) {}

    // Opens path ("-": standard input); false, with the reason on err, when it cannot.
    bool open(const QString &path, QTextStream &err);
    // The next record; false at the end, or on a failed read (then failed() is true).
    bool next(BookRecord &record) { return m_records.next(record); }
    // Whether a read failed; says why on err.
    bool failed(QTextStream &err) const;

    const QString &name() const { return m_name; }
    qint64 count() const { return m_records.count(); }
    // The bytes past the last whole record: too few to count (the program ignores them, and
    // an added record overwrites them), or enough to count as a record whose missing bytes
    // read as spaces. Empty when the file ends on a record boundary.
    QString partialRecordNote() const;

private:
    QFile m_file;
    RecordReader m_records;
    QString m_name;
};

// Before the tool reads the catalogue at path (not standard input): a change a dead ShelfMark
// left half made is finished first when it fits the file, as the window would, and what that
// did is said on err. False when it could not be finished (the reason on err): the file may
// hold a torn record, and is not read.
bool finishCutShortChange(const QString &path, QTextStream &err);

// Walks every record, stopping early when visit returns false; false (with the reason on
// err) when the file cannot be read. A partial record at the end is a warning on err.
bool forEachRecord(const QString &path, QTextStream &err,
                   const std::function<bool(const BookRecord &)> &visit);

} // namespace shelfmark::tools
