/*
 * Turns lists of values into CSV text, and CSV text back into rows. The writer quotes only values
 * that would otherwise be misread; the parser walks the text once with a single index, undoing the
 * quoting and counting lines for its messages. The two share no state.
 */
#include "CsvTable.h"

namespace shelfmark::tools {
namespace {

bool needsQuotes(const QString &value)
{
    if (value.startsWith(u' ') || value.startsWith(u'\t'))
        return true;
    for (const QChar c : value) {
        if (c == u',' || c == u'"' || c == u'\r' || c == u'\n')
            return true;
    }
    return false;
}

} // namespace

void appendCsvRow(QByteArray &out, const QStringList &values)
{
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0)
            out.append(',');
        const QString &value = values.at(i);
        if (needsQuotes(value)) {
            QString quoted = value;
            quoted.replace(u'"', QStringLiteral("\"\""));
            out.append('"').append(quoted.toUtf8()).append('"');
        } else {
            out.append(value.toUtf8());
        }
    }
    out.append("\r\n");
}

bool parseCsv(const QString &text, QList<CsvRow> &rows, QString &error)
{
    // On failure rows keeps those completed before the fault, so the result must be checked before
    // they are used.
    rows.clear();
    const qsizetype size = text.size();
    qsizetype i = 0;
    int line = 1;
    // A row ends at LF or CR LF; a lone CR is text.
    const auto endsRow = [&text, size](qsizetype at) {
        // Reads text[at] unchecked: callers must make sure that at < size.
        return text[at] == u'\n' || (text[at] == u'\r' && at + 1 < size && text[at + 1] == u'\n');
    };
    while (i < size) {
        // An empty line (a spreadsheet's trailing one, say) is no row.
        if (endsRow(i)) {
            i += text[i] == u'\r' ? 2 : 1;
            ++line;
            continue;
        }
        CsvRow row;
        row.line = line;
        for (;;) {
            QString value;
            if (i < size && text[i] == u'"') {
                // Line breaks inside the quotes move line on, so the opening line is kept for the
                // message about a missing end.
                const int opened = line;
                ++i;
                for (;;) {
                    if (i >= size) {
                        error =
                            QStringLiteral("line %1: a quoted value is never closed").arg(opened);
                        return false;
                    }
                    const QChar c = text[i++];
                    if (c == u'"') {
                        // A doubled quote stands for one, so "a""b" gives a"b; a quote followed by
                        // anything else closes the value.
                        if (i < size && text[i] == u'"') {
                            value.append(u'"');
                            ++i;
                            continue;
                        }
                        break;
                    }
                    if (c == u'\n')
                        ++line;
                    value.append(c);
                }
                if (i < size && text[i] != u',' && !endsRow(i)) {
                    error = QStringLiteral("line %1: text after the closing quote of a value")
                                .arg(line);
                    return false;
                }
            } else {
                while (i < size && text[i] != u',' && !endsRow(i))
                    value.append(text[i++]);
            }
            row.values.append(value);
            // A comma promises another value even at the end of the text: a, gives "a" and an
            // empty value.
            if (i < size && text[i] == u',') {
                ++i;
                continue;
            }
            break;
        }
        // Here i is at the end of the text or on a row end, so a CR is sure to have its LF.
        if (i < size)
            i += text[i] == u'\r' ? 2 : 1;
        ++line;
        rows.append(row);
    }
    return true;
}

} // namespace shelfmark::tools
