// shelfmark-export --csv: every record as a row of comma-separated values.
#include "CatalogueInput.h"
#include "CatalogueTool.h"
#include "CsvTable.h"
#include "FieldNames.h"
#include "ToolSupport.h"

namespace shelfmark::tools {

// The output is finished whether or not the reading succeeded, and a failure of either gives
// ExitFailed.
int exportCsv(const QString &path, QIODevice &out, QTextStream &err, bool formulaSafe)
{
    Output output(out);
    QStringList values;
    for (const FieldNames &names : kFieldNames)
        values.append(QString::fromLatin1(names.name));
    // The header row leaves formulaSafe at its default of false; the caller's setting reaches the
    // records' values below.
    appendCsvRow(output.bytes(), values);
    const bool read = forEachRecord(path, err, [&](const BookRecord &record) {
        values.clear();
        for (const FieldNames &names : kFieldNames)
            values.append(fieldValue(record, names.field));
        appendCsvRow(output.bytes(), values, formulaSafe);
        // The result of pass() goes back to forEachRecord, so the callback reports on the output
        // after each row.
        return output.pass();
    });
    const bool written = output.finish(err);
    return read && written ? ExitOk : ExitFailed;
}

} // namespace shelfmark::tools
