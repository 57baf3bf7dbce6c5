#pragma once

#include "ImportColumns.h"

#include <QChar>
#include <QIODevice>
#include <QList>
#include <QString>
#include <QTextStream>

#include <optional>
#include <utility>

namespace shelfmark::tools {

// What shelfmark-export returns to the shell.
enum ExitCode { ExitOk = 0, ExitDamaged = 1, ExitFailed = 2 };

// Every record of the catalogue at path (or "-", standard input) as CSV (a header row, then
// one row per record) or as a JSON array of objects, in UTF-8 on out, record by record.
// formulaSafe marks values a spreadsheet would run as formulas. Problems go to err; a write
// that does not reach out is ExitFailed.
int exportCsv(const QString &path, QIODevice &out, QTextStream &err, bool formulaSafe = false);
int exportJson(const QString &path, QIODevice &out, QTextStream &err);

// Reports every byte the program never writes, the record count and a partial record at the
// end. ExitDamaged when there is either.
int checkCatalogue(const QString &path, QTextStream &out, QTextStream &err);

struct ImportOptions : ListOptions {
    bool replaceExisting = false;
    // Adds the records at the end of the catalogue at outPath instead, all or none.
    bool append = false;
};

// Writes a new catalogue at outPath from a CSV (or "-", standard input) such as exportCsv
// writes, or a book list's export (columns in any order, known by their header names or
// --map: ImportColumns). Nothing is written unless every record is sound.
int importCsv(const QString &csvPath, const QString &outPath, const ImportOptions &options,
              QTextStream &out, QTextStream &err);

} // namespace shelfmark::tools
