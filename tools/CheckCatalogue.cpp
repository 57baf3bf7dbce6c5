// shelfmark-export --check: every byte the program never writes, and a partial last record.
#include "CatalogueInput.h"
#include "CatalogueTool.h"
#include "FieldNames.h"
#include "FieldRule.h"
#include "ToolSupport.h"

namespace shelfmark::tools {

// Reads the catalogue once, writing each fault to out as it is found, so nothing is held back for
// the summary. The tally of problems alone decides between ExitOk and ExitDamaged.
int checkCatalogue(const QString &path, QTextStream &out, QTextStream &err)
{
    CatalogueInput input;
    if (!input.open(path, err))
        return ExitFailed;
    qint64 problems = 0;
    BookRecord record;
    while (input.next(record)) {
        for (const FieldNames &names : kFieldNames) {
            const QByteArrayView bytes = record.rawField(names.field);
            for (qsizetype i = 0; i < bytes.size(); ++i) {
                // Only these bytes can break the rule; the test keeps the walk fast.
                const char byte = bytes[i];
                if (byte != '\0' && byte != '\r' && byte != '\n')
                    continue;
                // The whole field goes in with the position, not the byte alone; a null answer
                // means the byte is allowed there.
                const QString why = FieldRule::faultAt(bytes, i);
                if (why.isNull())
                    continue;
                // Positions count from 1 within the field, not the record: a fault at i = 0 prints
                // as byte 1.
                out << "record " << input.count() << ", " << names.name << ", byte " << i + 1
                    << ": " << hexByte(static_cast<unsigned char>(byte)) << ", " << why << '\n';
                ++problems;
            }
        }
    }
    // The loop also ends when reading fails, so this must come before the summary, or a half-read
    // catalogue could be called sound.
    if (input.failed(err))
        return ExitFailed;
    const QString &name = input.name();
    out << name << ": " << plural(input.count(), "record", "records") << '\n';
    const QString note = input.partialRecordNote();
    if (!note.isEmpty()) {
        out << note << '\n';
        // A partial record counts as one problem, enough for ExitDamaged even when no byte was
        // reported.
        ++problems;
    }
    if (problems == 0) {
        out << name << ": sound\n";
        return ExitOk;
    }
    out << name << ": damaged, " << plural(problems, "problem", "problems") << '\n';
    return ExitDamaged;
}

} // namespace shelfmark::tools
