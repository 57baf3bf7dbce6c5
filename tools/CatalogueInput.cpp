/*
 * Feeds a catalogue to the command-line tools one record at a time, once any change left half made
 * in it has been finished. Opening comes first, then records are pulled until none comes back.
 * Only then is the failure check worth asking, because a failed read ends the loop just as the end
 * of the data does.
 */
#include "CatalogueInput.h"

#include "DataFile.h"
#include "IoResult.h"
#include "Journal.h"
#include "SystemFile.h"
#include "ToolSupport.h"
#include "Windows1252.h"

#include <QFileInfo>

namespace shelfmark::tools {

bool CatalogueInput::open(const QString &path, QTextStream &err)
{
    m_name = fileName(path);
    // Recovery runs before the file is opened, so reading starts on the finished catalogue.
    if (path != QLatin1String("-") && !finishCutShortChange(path, err))
        return false;
    return openInput(m_file, path, err);
}

bool finishCutShortChange(const QString &path, QTextStream &err)
{
    const Journal::Recovery recovery = DataFile::recoverIfFree(path);
    // A note may be printed even when recovery succeeded; the result depends on recovery.io alone.
    if (const IoResult said = recovery.note(QFileInfo(SystemFile::finalPath(path)).fileName());
        !said)
        err << said.what() << ": " << said.reason() << '\n';
    // A change that could not be finished may have left a record torn: nothing is read then.
    return bool(recovery.io);
}

bool CatalogueInput::failed(QTextStream &err) const
{
    if (!m_records.failed())
        return false;
    err << "Cannot read " << m_name << ": " << m_file.errorString() << '\n';
    return true;
}

QString CatalogueInput::partialRecordNote() const
{
    const qint64 rest = m_records.length() % BookRecord::Size;
    if (rest == 0)
        return QString();
    // The count includes the tail only if it is long enough: two whole records and a tail give 2
    // when it is ignored, 3 when it counts.
    const qint64 count = recordsInLength(m_records.length());
    if (!lastFragmentCounts(rest))
        return QStringLiteral("%1 ends in %2 after record %3: too few to count as a "
                              "record, so ShelfMark ignores them and the next added record "
                              "overwrites them")
            .arg(m_name, plural(rest, "stray byte", "stray bytes"))
            .arg(count);
    return QStringLiteral("%1 ends in a partial record: record %2 holds only %3 of its %4 "
                          "bytes; ShelfMark reads the missing %5 as spaces")
        .arg(m_name)
        .arg(count)
        .arg(rest)
        .arg(BookRecord::Size)
        .arg(BookRecord::Size - rest);
}

bool forEachRecord(const QString &path, QTextStream &err,
                   const std::function<bool(const BookRecord &)> &visit)
{
    CatalogueInput input;
    if (!input.open(path, err))
        return false;
    BookRecord record;
    while (input.next(record)) {
        // Stopping early is a success, and skips the tail warning.
        if (!visit(record))
            return true;
    }
    if (input.failed(err))
        return false;
    const QString note = input.partialRecordNote();
    if (!note.isEmpty())
        err << "warning: " << note << '\n';
    return true;
}

} // namespace shelfmark::tools
