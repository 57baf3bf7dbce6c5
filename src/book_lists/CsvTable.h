#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QString>
#include <QStringDecoder>
#include <QStringList>

#include <limits>
#include <optional>
#include <utility>

namespace shelfmark {

// Comma-separated values as RFC 4180 has them: CR LF after every row, and a value quoted when
// it holds a comma, a quote or a line break (or starts with a space, which some readers drop).
// With formulaSafe, a value a spreadsheet would run as a formula (one starting with =, +, -,
// @, TAB or CR) gets a ' in front, so that it shows as text. A row of empty values has its
// first quoted, so that it reads back as a row, not as a spreadsheet's empty line.
void appendCsvRow(QByteArray &out, const QStringList &values, bool formulaSafe = false);

struct CsvRow {
    int line = 0; // where the row starts, counting from 1
    // The row's values, as many as the reader's limit keeps (all of them by default), each cut
    // to the reader's value limit.
    QStringList values;
    // How many values the row has, kept or not.
    qsizetype count = 0;
    // The values cut to the value limit: their column (from 0) and whole length in characters.
    QList<std::pair<qsizetype, qint64>> cut;
    // Whether some value was quoted: a row of empty values written so ("",,) is meant, one of
    // delimiters only (,,) is what a spreadsheet leaves below its data.
    bool quoted = false;
};

// Reads rows one at a time from a device, in pieces, so that a file of any size is read in
// the same small memory. A quoted value keeps every character between its quotes, line breaks
// included, with "" read as one quote; a row ends in CR LF, LF, CR or the end of the text;
// empty lines are skipped.
class CsvReader
{
public:
    // encoding is a name Qt's codecs know (utf-8, windows-1252, latin1, utf-16...); a UTF-8
    // or UTF-16 byte order mark picks it whatever was given (notice() then says so), and
    // without either the text is UTF-8. delimiter, when not given,
    // is taken from the first row: a semicolon or a TAB when that is the only one of the
    // three found there, else a comma.
    CsvReader(QIODevice &in, const QString &encoding = QString(),
              std::optional<QChar> delimiter = std::nullopt);

    // At most valueLimit characters of a value and valuesLimit values of a row are kept, so
    // that memory is bounded whatever the text holds: a quote never closed, a line of a
    // hundred megabytes. What is left out is counted (CsvRow::count, CsvRow::cut).
    void setLimits(qsizetype valueLimit, qsizetype valuesLimit)
    {
        m_valueLimit = valueLimit;
        m_valuesLimit = valuesLimit;
    }
    // Something the caller should tell the user once, read: a byte order mark that overrode
    // the encoding given.
    const QString &notice() const { return m_notice; }

    // False when the encoding is no name Qt knows; error() says so.
    bool isValid() const { return m_error.isEmpty(); }
    // The next row; false at the end of the text or on malformed text (error() says why).
    bool next(CsvRow &row);
    const QString &error() const { return m_error; }
    QChar delimiter() const { return m_delimiter.value_or(u','); }
    // The encoding the text is read in, once the first row is read ("UTF-8", "UTF-16LE").
    const QString &encoding() const { return m_encoding; }

private:
    bool fill();
    void chooseDecoder(QByteArrayView start);
    bool atEnd();
    QChar peek() const { return m_text.at(m_pos); }
    void skipLineEnd();
    void detectDelimiter();
    bool fail(int line, int column, const QString &why);
    bool endsInsideCharacter() const;
    bool failAtCut(int column);

    QIODevice &m_in;
    std::optional<QStringDecoder> m_decoder;
    QString m_encoding;
    std::optional<QChar> m_delimiter;
    QString m_text;
    qsizetype m_pos = 0;
    bool m_eof = false;
    bool m_badBytes = false;
    bool m_cutCharacter = false;
    qint64 m_byteCount = 0;
    QByteArray m_lastBytes;
    int m_line = 1;
    qsizetype m_valueLimit = std::numeric_limits<qsizetype>::max();
    qsizetype m_valuesLimit = std::numeric_limits<qsizetype>::max();
    QString m_error;
    QString m_notice;
};

} // namespace shelfmark
