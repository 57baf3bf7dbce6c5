/*
 * Turns book records into CSV rows and into the pieces of an HTML page. Both formats read their
 * values through fieldValue and take their columns from kFieldNames, so the order is the same in
 * each. A caller writes the CSV header or the page start first, then one row per record, and ends
 * a page with htmlPageEnd, which closes the tags left open here. Nothing is kept between calls.
 */
#include "CatalogueText.h"

#include "CsvTable.h"
#include "FieldNames.h"
#include "Windows1252.h"

#include <QStringList>

namespace shelfmark {
namespace {

// The share of the page's width each column takes, in field order.
constexpr int kWidths[] = {15, 12, 5, 11, 27, 10, 8, 5, 7};

// The fixed table layout holds columns to the widths in kWidths whatever their content, so long
// words have to be allowed to break. On paper the header group repeats the headings on each page,
// and rows are kept from splitting across two. The text goes into the page unescaped.
const char *const kStyle = R"(
body { font-family: sans-serif; margin: 1em; color: #000; background: #fff; }
h1 { font-size: 1.4em; margin: 0 0 0.2em 0; }
p.count { margin: 0 0 1em 0; color: #444; }
table { width: 100%; border-collapse: collapse; table-layout: fixed; font-size: 0.9em; }
th, td { border: 1px solid #999; padding: 0.25em 0.4em; text-align: left; vertical-align: top;
  overflow-wrap: anywhere; word-break: break-word; white-space: normal; }
th { background: #e8e8e8; }
tbody tr:nth-child(even) td { background: #f6f6f6; }
td.number { text-align: right; }
@media screen { thead th { position: sticky; top: 0; } }
@page { size: landscape; margin: 12mm; }
@media print {
  body { margin: 0; font-size: 8pt; }
  table { font-size: 1em; }
  thead { display: table-header-group; }
  tr { break-inside: avoid; page-break-inside: avoid; }
  tbody tr:nth-child(even) td { background: none; }
}
)";

// text as HTML character data: the five characters markup gives a meaning escaped, a line
// break (CR LF, or a lone CR or LF) as <br/>, and the characters HTML may not hold shown as
// what they are: a control character as its picture (U+2400 on), one of the C1 range as
// U+FFFD.
void appendText(QByteArray &out, QStringView text)
{
    QString shown;
    shown.reserve(text.size());
    // Runs once, after the loop: a character beyond U+FFFF passes through as two surrogate units,
    // and encoding each half alone would lose it.
    const auto flush = [&] {
        out.append(shown.toUtf8());
        shown.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // The continue in these cases moves the outer loop on, so only characters that fall to
        // default reach the tests below.
        switch (c) {
        case u'&': shown.append(u"&amp;"); continue;
        case u'<': shown.append(u"&lt;"); continue;
        case u'>': shown.append(u"&gt;"); continue;
        case u'"': shown.append(u"&quot;"); continue;
        case u'\'': shown.append(u"&#39;"); continue;
        case u'\r':
            // Steps over the LF so that a CR LF gives one break, not two.
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            shown.append(u"<br/>");
            continue;
        case u'\n': shown.append(u"<br/>"); continue;
        // Has to be caught here, or the test below 0x20 would turn a tab into the picture U+2409.
        case u'\t': shown.append(u'\t'); continue;
        default: break;
        }
        // 0x01 becomes U+2401, for example. 0x7F needs its own branch because its picture, U+2421,
        // does not follow that offset.
        if (c < 0x20)
            shown.append(QChar(char16_t(0x2400 + c)));
        else if (c == 0x7F)
            shown.append(QChar(char16_t(0x2421)));
        else if (c >= 0x80 && c <= 0x9F)
            shown.append(QChar(char16_t(0xFFFD)));
        else
            shown.append(QChar(c));
    }
    flush();
}

QByteArray pageStartFor(const QString &name, qint32 count)
{
    QByteArray page;
    page.append("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\"/>\n"
                "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"/>\n"
                "<meta name=\"generator\" content=\"shelfmark-export\"/>\n<title>");
    appendText(page, name);
    page.append("</title>\n<style>");
    page.append(kStyle);
    page.append("</style>\n</head>\n<body>\n<h1>");
    appendText(page, name);
    page.append("</h1>\n<p class=\"count\">");
    page.append(QByteArray::number(count));
    page.append(count == 1 ? " record" : " records");
    // Nothing here sorts or counts: the caller must append rows in title order, and as many as
    // count says.
    page.append(", by title</p>\n<table>\n<colgroup>");
    // The nine shares add up to 100 and meet the headings by position alone, so a change to the
    // fields in kFieldNames needs a matching one in kWidths.
    for (const int width : kWidths)
        page.append("<col style=\"width: " + QByteArray::number(width) + "%\"/>");
    page.append("</colgroup>\n<thead><tr>");
    for (const FieldNames &names : kFieldNames) {
        page.append("<th scope=\"col\">");
        appendText(page, QString::fromLatin1(names.name));
        page.append("</th>");
    }
    page.append("</tr></thead>\n<tbody>\n");
    return page;
}

void appendRowOf(QByteArray &out, const BookRecord &record)
{
    out.append("<tr>");
    for (const FieldNames &names : kFieldNames) {
        const Field field = names.field;
        // The class only aligns the cell to the right; the value is still written as text, whether
        // or not it is a number.
        out.append(field == Field::Year || field == Field::Pages || field == Field::Price
                       ? "<td class=\"number\">"
                       : "<td>");
        appendText(out, fieldValue(record, field));
        out.append("</td>");
    }
    out.append("</tr>\n");
}

} // namespace

QString fieldValue(const BookRecord &record, Field field)
{
    // Padding comes off the stored bytes before they are decoded. CSV values and table cells both
    // come through here, so a change shows in both.
    return decodeWindows1252(trimTrailingSpaces(record.rawField(field)));
}

void appendCsvHeader(QByteArray &out)
{
    QStringList values;
    for (const FieldNames &names : kFieldNames)
        values.append(QString::fromLatin1(names.name));
    appendCsvRow(out, values);
}

void appendCsvRecord(QByteArray &out, const BookRecord &record, bool formulaSafe)
{
    QStringList values;
    values.reserve(FieldCount);
    for (const FieldNames &names : kFieldNames)
        values.append(fieldValue(record, names.field));
    // With formulaSafe a stored "-5" is written as "'-5", which no longer imports as the same
    // bytes; hence it is off unless asked for.
    appendCsvRow(out, values, formulaSafe);
}

QByteArray htmlPageStart(const QString &name, qint32 count) { return pageStartFor(name, count); }

void appendHtmlRow(QByteArray &out, const BookRecord &record) { appendRowOf(out, record); }

} // namespace shelfmark
