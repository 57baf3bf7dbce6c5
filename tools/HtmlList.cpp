/*
 * Writes a catalogue as one HTML page in title order while holding one record at a time. The
 * records are counted for the page's start, then visited for their titles, which ListOrder::run
 * puts in order. It hands back record numbers one by one, and each record is read again by its
 * number and added to the output as a row.
 */
#include "HtmlList.h"

#include "BookRecord.h"
#include "CatalogueInput.h"
#include "CatalogueText.h"
#include "CatalogueTool.h"
#include "DataFile.h"
#include "ListOrder.h"
#include "TitleSlots.h"
#include "ToolSupport.h"
#include "Windows1252.h"

namespace shelfmark::tools {

int exportHtml(const QString &path, QIODevice &out, QTextStream &err)
{
    if (path == QLatin1String("-")) {
        err << "--html reads the catalogue twice, so it needs a file, not standard input\n";
        return ExitFailed;
    }
    const QString name = fileName(path);
    if (!finishCutShortChange(path, err))
        return ExitFailed;
    DataFile file(path);
    qint32 count = 0;
    IoResult read = file.openForReading();
    if (read)
        read = file.CountRecords(count);
    if (!read) {
        err << read.what() << ": " << read.reason() << '\n';
        return ExitFailed;
    }

    Output output(out);
    QByteArray &bytes = output.bytes();
    bytes.append(htmlPageStart(name, count));
    BookRecord record;
    bool written = true;
    const IoResult ordered = ListOrder::run(
        [&](const ListOrder::TitleVisit &visit) {
            // Records count from 1. The two callbacks answer in opposite senses, hence the
            // negation, and min keeps first() within a value shorter than Width.
            return file.visitRecords(1, count, [&](qint32 number, QByteArrayView stored) {
                return !visit(number,
                              stored.first(std::min<qsizetype>(stored.size(), TitleSlots::Width)));
            });
        },
        [&](qint32 number) {
            read = file.ReadRecord(number, record);
            if (!read)
                return false;
            appendHtmlRow(bytes, record);
            written = output.pass();
            return written;
        });
    // A failed ReadRecord has already left its reason in read, and the result of the stopped run
    // must not replace it.
    if (read && !ordered)
        read = ordered;
    if (!read) {
        err << read.what() << ": " << read.reason() << '\n';
        return ExitFailed;
    }
    // After a failed write no page end is added, but finish() still runs because it reports the
    // failure.
    if (written)
        bytes.append(htmlPageEnd());
    return output.finish(err) ? ExitOk : ExitFailed;
}

} // namespace shelfmark::tools
