// shelfmark-export --json: every record as a JSON object.
#include "CatalogueInput.h"
#include "CatalogueTool.h"
#include "FieldNames.h"
#include "ToolSupport.h"

#include <algorithm>
#include <array>

namespace shelfmark::tools {
namespace {

// text as a JSON string, written in place: each character takes at most six bytes (\u00XX),
// and text decoded from Windows-1252 holds no surrogate.
void appendJsonString(QByteArray &out, QStringView text)
{
    // The buffer grows once, to the worst case of two quotes and six bytes a character, so the raw
    // pointer below needs no check at each write; ten characters reserve 62 bytes.
    const qsizetype start = out.size();
    out.resize(start + 2 + text.size() * 6);
    char *p = out.data() + start;
    *p++ = '"';
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const char escaped = u == u'"'    ? '"'
                             : u == u'\\' ? '\\'
                             : u == u'\n' ? 'n'
                             : u == u'\r' ? 'r'
                             : u == u'\t' ? 't'
                             : u == u'\b' ? 'b'
                             : u == u'\f' ? 'f'
                                          : '\0';
        if (escaped != '\0') {
            *p++ = '\\';
            *p++ = escaped;
        } else if (u < 0x20) {
            constexpr char kHex[] = "0123456789abcdef";
            p = std::copy_n("\\u00", 4, p);
            *p++ = kHex[u >> 4];
            *p++ = kHex[u & 0xF];
        } else if (u < 0x80) {
            *p++ = char(u);
        } else if (u < 0x800) {
            *p++ = char(0xC0 | (u >> 6));
            *p++ = char(0x80 | (u & 0x3F));
        } else {
            *p++ = char(0xE0 | (u >> 12));
            *p++ = char(0x80 | ((u >> 6) & 0x3F));
            *p++ = char(0x80 | (u & 0x3F));
        }
    }
    *p++ = '"';
    // Drops the unused end of the reserve: a lone U+00E9 reserves 8 bytes and takes 4, two quotes
    // and C3 A9.
    out.truncate(p - out.constData());
}

} // namespace

int exportJson(const QString &path, QIODevice &out, QTextStream &err)
{
    // Each key as it is written, once.
    std::array<QByteArray, FieldCount> keys;
    for (const FieldNames &names : kFieldNames) {
        // Keys are stored by the field's own value, not by its place in kFieldNames, and the
        // record loop looks them up the same way.
        QByteArray &key = keys[size_t(names.field)];
        key = "        ";
        appendJsonString(key, QString::fromLatin1(names.name));
        key.append(": ");
    }
    Output output(out);
    QByteArray &bytes = output.bytes();
    bytes.append("[\n");
    bool first = true;
    const bool read = forEachRecord(path, err, [&](const BookRecord &record) {
        // The comma is written ahead of each record but the first, because the callback cannot
        // tell whether another record follows.
        bytes.append(first ? "    {\n" : ",\n    {\n");
        first = false;
        for (const FieldNames &names : kFieldNames) {
            bytes.append(keys[size_t(names.field)]);
            appendJsonString(bytes, fieldValue(record, names.field));
            // The last field is known by its address in the table, so names must stay a reference;
            // a copy would never match.
            bytes.append(&names == &kFieldNames.back() ? "\n" : ",\n");
        }
        bytes.append("    }");
        return output.pass();
    });
    // Without records this gives an opening and a closing bracket on lines of their own; otherwise
    // the last record's brace still needs its line break.
    bytes.append(first ? "]\n" : "\n]\n");
    const bool written = output.finish(err);
    return read && written ? ExitOk : ExitFailed;
}

} // namespace shelfmark::tools
