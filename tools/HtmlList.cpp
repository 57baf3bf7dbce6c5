#include "HtmlList.h"

#include "BookRecord.h"
#include "CatalogueInput.h"
#include "CatalogueText.h"
#include "CatalogueTool.h"
#include "DataFile.h"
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
    finishCutShortChange(path, err);
    DataFile file(path);
    qint32 count = 0;
    TitleSlots titles;
    IoResult read = file.openForReading();
    if (read)
        read = file.CountRecords(count);
    if (read)
        read = file.readTitleSlots(count, titles);
    if (!read) {
        err << read.what() << ": " << read.reason() << '\n';
        return ExitFailed;
    }
    const std::vector<quint32> order = htmlListOrder(titles);
    titles = TitleSlots();

    Output output(out);
    QByteArray &bytes = output.bytes();
    bytes.append(htmlPageStart(name, count));
    BookRecord record;
    for (const quint32 place : order) {
        read = file.ReadRecord(qint32(place) + 1, record);
        if (!read)
            break;
        appendHtmlRow(bytes, record);
        if (!output.pass())
            break;
    }
    if (!read) {
        err << read.what() << ": " << read.reason() << '\n';
        return ExitFailed;
    }
    bytes.append(htmlPageEnd());
    return output.finish(err) ? ExitOk : ExitFailed;
}

} // namespace shelfmark::tools
