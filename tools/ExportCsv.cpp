// shelfmark-export --csv: every record as a row of comma-separated values.
#include "CatalogueInput.h"
#include "CatalogueText.h"
#include "CatalogueTool.h"
#include "ToolSupport.h"

namespace shelfmark::tools {

int exportCsv(const QString &path, QIODevice &out, QTextStream &err, bool formulaSafe)
{
    Output output(out);
    appendCsvHeader(output.bytes());
    const bool read = forEachRecord(path, err, [&](const BookRecord &record) {
        appendCsvRecord(output.bytes(), record, formulaSafe);
        return output.pass();
    });
    const bool written = output.finish(err);
    return read && written ? ExitOk : ExitFailed;
}

} // namespace shelfmark::tools
