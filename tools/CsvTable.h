#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace shelfmark::tools {

// Comma-separated values as RFC 4180 has them: CR LF after every row, and a value quoted when
// it holds a comma, a quote or a line break (or starts with a space, which some readers drop).
void appendCsvRow(QByteArray &out, const QStringList &values);

struct CsvRow {
    int line = 0; // where the row starts, counting from 1
    QStringList values;
};

// Splits text into rows. A quoted value keeps every character between its quotes, line
// breaks included, with "" read as one quote; rows may end in CR LF, LF or the end of the
// text; empty lines are skipped. On malformed text, returns false with error set.
bool parseCsv(const QString &text, QList<CsvRow> &rows, QString &error);

} // namespace shelfmark::tools
