#pragma once

#include <QIODevice>
#include <QString>
#include <QTextStream>

namespace shelfmark::tools {

// What shelfmark-export returns to the shell.
enum ExitCode { ExitOk = 0, ExitDamaged = 1, ExitFailed = 2 };

// Every record of the catalogue at path as CSV (a header row, then one row per record) or as
// a JSON array of objects, in UTF-8 on out. Problems go to err.
int exportCsv(const QString &path, QIODevice &out, QTextStream &err);
int exportJson(const QString &path, QIODevice &out, QTextStream &err);

// Reports the record count, a partial record at the end, and every byte the program's boxes
// could not have put in a field. ExitDamaged when there is either.
int checkCatalogue(const QString &path, QTextStream &out, QTextStream &err);

struct ImportOptions {
    bool cutLongFields = false; // else a field longer than its width refuses the whole import
    bool replaceExisting = false;
};

// Writes a new catalogue at outPath from a CSV made by exportCsv (columns in any order).
int importCsv(const QString &csvPath, const QString &outPath, const ImportOptions &options,
              QTextStream &out, QTextStream &err);

} // namespace shelfmark::tools
