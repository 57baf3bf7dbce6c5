#include "CsvTable.h"

#include <QFileDevice>

#include <algorithm>

namespace shelfmark {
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

// What OWASP lists as the first characters of a value a spreadsheet takes for a formula.
bool startsFormula(const QString &value)
{
    if (value.isEmpty())
        return false;
    const QChar first = value.front();
    return first == u'=' || first == u'+' || first == u'-' || first == u'@' || first == u'\t'
           || first == u'\r';
}

// Read in pieces of this many bytes: small enough for any memory, large enough to be fast.
constexpr qint64 kPieceSize = 1 << 18;

} // namespace

void appendCsvRow(QByteArray &out, const QStringList &values, bool formulaSafe)
{
    const bool allEmpty = std::all_of(values.cbegin(), values.cend(),
                                      [](const QString &value) { return value.isEmpty(); });
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0)
            out.append(',');
        if (i == 0 && allEmpty) {
            out.append("\"\"");
            continue;
        }
        QString value = values.at(i);
        if (formulaSafe && startsFormula(value))
            value.prepend(u'\'');
        if (needsQuotes(value)) {
            value.replace(u'"', QStringLiteral("\"\""));
            out.append('"').append(value.toUtf8()).append('"');
        } else {
            out.append(value.toUtf8());
        }
    }
    out.append("\r\n");
}

CsvReader::CsvReader(QIODevice &in, const QString &encoding, std::optional<QChar> delimiter)
    : m_in(in), m_encoding(encoding), m_delimiter(delimiter)
{
    if (!encoding.isEmpty()) {
        m_decoder.emplace(encoding.toUtf8().constData());
        if (!m_decoder->isValid())
            m_error = QStringLiteral("\"%1\" is no encoding this program knows").arg(encoding);
    }
}

bool CsvReader::fill()
{
    m_text.remove(0, m_pos);
    m_pos = 0;
    const qsizetype had = m_text.size();
    while (!m_eof && m_text.size() == had) {
        const QByteArray bytes = m_in.read(kPieceSize);
        if (bytes.isEmpty()) {
            m_eof = true;
            const auto *file = qobject_cast<const QFileDevice *>(&m_in);
            if (file && file->error() != QFileDevice::NoError)
                m_error = QStringLiteral("cannot read it: %1").arg(file->errorString());
            m_cutCharacter = endsInsideCharacter();
            break;
        }
        if (m_byteCount == 0)
            chooseDecoder(bytes);
        m_byteCount += bytes.size();
        // A character may begin in one piece and end in the next, or not at all: its first
        // bytes may be in the piece before a short last one.
        m_lastBytes = (m_lastBytes + bytes).right(4);
        m_text += (*m_decoder)(bytes);
        // The codec leaves out a byte order mark at the start; a second one is text.
        m_badBytes = m_badBytes || m_decoder->hasError();
    }
    return m_text.size() > had;
}

void CsvReader::chooseDecoder(QByteArrayView start)
{
    // A byte order mark names the encoding, and wins over one given: a file that starts with
    // one was written in it, and read otherwise its first header would begin with the mark's
    // bytes as letters. The first piece of the file holds the mark whole.
    std::optional<QStringConverter::Encoding> marked;
    if (start.startsWith("\xEF\xBB\xBF"))
        marked = QStringConverter::Utf8;
    else if (start.startsWith("\xFF\xFE"))
        marked = QStringConverter::Utf16LE;
    else if (start.startsWith("\xFE\xFF"))
        marked = QStringConverter::Utf16BE;
    if (marked && m_decoder) {
        const QByteArrayView given(m_decoder->name());
        const QByteArrayView meant(QStringConverter::nameForEncoding(*marked));
        // "UTF-16" reads either mark itself.
        if (given == meant || (given == "UTF-16" && meant.startsWith("UTF-16")))
            return;
        m_notice = QStringLiteral("the file starts with a %1 byte order mark, so it is read as "
                                  "%1, not as %2")
                       .arg(QString::fromLatin1(meant), m_encoding);
    }
    if (marked)
        m_decoder.emplace(*marked);
    else if (!m_decoder)
        m_decoder.emplace(QStringConverter::Utf8);
    else
        return;
    m_encoding = QString::fromLatin1(m_decoder->name());
}

bool CsvReader::endsInsideCharacter() const
{
    // The codec keeps the first bytes of a character for the next piece, and at the end
    // drops them without a word.
    if (!m_decoder)
        return false;
    const QByteArrayView name(m_decoder->name());
    if (name.startsWith("UTF-16"))
        return m_byteCount % 2 != 0;
    if (name != "UTF-8")
        return false;
    qsizetype lead = m_lastBytes.size() - 1;
    while (lead > 0 && (static_cast<unsigned char>(m_lastBytes[lead]) & 0xC0) == 0x80)
        --lead;
    const auto byte = static_cast<unsigned char>(m_lastBytes.isEmpty() ? 0 : m_lastBytes[lead]);
    const qsizetype needed = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    return needed > m_lastBytes.size() - lead;
}

bool CsvReader::atEnd() { return m_pos >= m_text.size() && !fill(); }

void CsvReader::skipLineEnd()
{
    if (peek() == u'\r') {
        ++m_pos;
        if (!atEnd() && peek() == u'\n')
            ++m_pos;
    } else {
        ++m_pos;
    }
    ++m_line;
}

void CsvReader::detectDelimiter()
{
    // The first row, read ahead as far as its end (or a megabyte, for a header with no end).
    qsizetype i = m_pos;
    bool quoted = false;
    int commas = 0;
    int semicolons = 0;
    int tabs = 0;
    for (;;) {
        if (i >= m_text.size()) {
            if (i - m_pos > (1 << 20))
                break;
            const qsizetype offset = i - m_pos;
            if (!fill())
                break;
            i = m_pos + offset;
        }
        const QChar c = m_text.at(i++);
        if (c == u'"')
            quoted = !quoted;
        else if (!quoted && (c == u'\r' || c == u'\n'))
            break;
        else if (!quoted && c == u',')
            ++commas;
        else if (!quoted && c == u';')
            ++semicolons;
        else if (!quoted && c == u'\t')
            ++tabs;
    }
    if (commas == 0 && semicolons > 0 && tabs == 0)
        m_delimiter = u';';
    else if (commas == 0 && semicolons == 0 && tabs > 0)
        m_delimiter = u'\t';
    else
        m_delimiter = u',';
}

bool CsvReader::fail(int line, int column, const QString &why)
{
    // A failed read ends the text early: that, not what the text then seems to lack, is why.
    if (m_error.isEmpty())
        m_error = QStringLiteral("line %1, column %2: %3").arg(line).arg(column).arg(why);
    return false;
}

bool CsvReader::next(CsvRow &row)
{
    if (!m_error.isEmpty())
        return false;
    // An empty line (a spreadsheet's trailing one, say) is no row.
    for (;;) {
        if (atEnd())
            return m_cutCharacter && failAtCut(1);
        if (peek() != u'\r' && peek() != u'\n')
            break;
        skipLineEnd();
    }
    // Told by the first row itself, not by an empty line before it.
    if (!m_delimiter)
        detectDelimiter();
    const QChar delimiter = *m_delimiter;
    row.line = m_line;
    row.values.clear();
    row.count = 0;
    row.cut.clear();
    row.quoted = false;
    int column = 1;
    for (;;) {
        QString value;
        qint64 length = 0;
        int badLine = 0;
        // A value is kept only up to the limit, so that no value, however long, can take
        // memory without bound; its length is counted all the same. A run never spans lines,
        // so the first one holding a character the codec could not read names its line.
        const auto take = [&](QStringView run) {
            if (m_badBytes && badLine == 0 && run.contains(QChar::ReplacementCharacter))
                badLine = m_line;
            length += run.size();
            const qsizetype room = m_valueLimit - value.size();
            value.append(run.left(std::max<qsizetype>(room, 0)));
        };
        if (!atEnd() && peek() == u'"') {
            row.quoted = true;
            const int opened = m_line;
            ++m_pos;
            for (;;) {
                if (atEnd())
                    return fail(opened, column, QStringLiteral("a quoted value is never closed"));
                // The run up to the next quote or line break goes in at once.
                const qsizetype start = m_pos;
                const qsizetype size = m_text.size();
                const QChar *text = m_text.constData();
                while (m_pos < size && text[m_pos] != u'"' && text[m_pos] != u'\r'
                       && text[m_pos] != u'\n')
                    ++m_pos;
                take(QStringView(m_text).mid(start, m_pos - start));
                if (m_pos == size)
                    continue;
                const QChar c = m_text.at(m_pos++);
                if (c == u'"') {
                    if (!atEnd() && peek() == u'"') {
                        take(QStringView(u"\""));
                        ++m_pos;
                        continue;
                    }
                    break;
                }
                take(QStringView(&c, 1));
                // A CR LF inside the value is one line, counted at its LF.
                if (c == u'\n' || (c == u'\r' && (atEnd() || peek() != u'\n')))
                    ++m_line;
            }
            if (!atEnd() && peek() != delimiter && peek() != u'\r' && peek() != u'\n')
                return fail(m_line, column,
                            QStringLiteral("text after the closing quote of a value"));
        } else {
            while (!atEnd()) {
                const qsizetype start = m_pos;
                const qsizetype size = m_text.size();
                const QChar *text = m_text.constData();
                while (m_pos < size && text[m_pos] != delimiter && text[m_pos] != u'\r'
                       && text[m_pos] != u'\n')
                    ++m_pos;
                take(QStringView(m_text).mid(start, m_pos - start));
                if (m_pos < size)
                    break;
            }
        }
        if (badLine != 0)
            return fail(badLine, column,
                        QStringLiteral("bytes that are not %1 text (--encoding names another)")
                            .arg(m_encoding));
        if (length > value.size())
            row.cut.append({row.count, length});
        if (row.values.size() < m_valuesLimit)
            row.values.append(std::move(value));
        ++row.count;
        if (!atEnd() && peek() == delimiter) {
            ++m_pos;
            ++column;
            continue;
        }
        break;
    }
    // The row is whole unless the text ended inside its last character.
    if (atEnd())
        return !m_cutCharacter || failAtCut(column);
    skipLineEnd();
    return true;
}

bool CsvReader::failAtCut(int column)
{
    return fail(m_line, column,
                QStringLiteral("the text ends inside a character, so it is not %1 text "
                               "(--encoding names another)")
                    .arg(m_encoding));
}

} // namespace shelfmark
