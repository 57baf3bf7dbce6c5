#pragma once

#include <QIODevice>
#include <QString>
#include <QTextStream>

namespace shelfmark::tools {

// Every record of the catalogue at path as one HTML page on out, in UTF-8: a table in the
// sorted index's order (equal titles in file order), every value escaped and shown as the
// text it is, with a style sheet for the screen and one for paper (A4 or Letter, landscape).
// The titles are read first and ordered a part at a time in temporary files (ListOrder); then
// each record is read by its number and its row written, so memory holds neither the titles
// nor the records. Standard input cannot be read twice and is refused.
int exportHtml(const QString &path, QIODevice &out, QTextStream &err);

} // namespace shelfmark::tools
