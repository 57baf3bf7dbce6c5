#pragma once

// A catalogue's records as text for other programs, written the same way by shelfmark-export
// and by the window's File > Export...: a CSV row of each, and the printable HTML list.

#include "BookRecord.h"

#include <QByteArray>
#include <QString>

namespace shelfmark {

// The field as stored, padding dropped: the bytes as they are, so that importing the text
// gives back the same bytes.
QString fieldValue(const BookRecord &record, Field field);

// The header row of the nine field names, and one record as a row (CsvTable's rules; with
// formulaSafe, a value a spreadsheet would run as a formula gets a ' in front).
void appendCsvHeader(QByteArray &out);
void appendCsvRecord(QByteArray &out, const BookRecord &record, bool formulaSafe = false);

// The printable list: a page named name for count records, a table in the sorted index's order
// (equal titles in file order), every value escaped and shown as the text it is, with a style
// sheet for the screen and one for paper (A4 or Letter, landscape).
QByteArray htmlPageStart(const QString &name, qint32 count);
void appendHtmlRow(QByteArray &out, const BookRecord &record);
inline const char *htmlPageEnd() { return "</tbody>\n</table>\n</body>\n</html>\n"; }
// The list's order is ListOrder's.

} // namespace shelfmark
