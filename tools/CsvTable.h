#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QString>
#include <QStringDecoder>
#include <QStringList>

#include <optional>

namespace shelfmark::tools {

// Comma-separated values as RFC 4180 has them: CR LF after every row, and a value quoted when
// it holds a comma, a quote or a line break (or starts with a space, which some readers drop).
// With formulaSafe, a value a spreadsheet would run as a formula (one starting with =, +, -,
// @, TAB or CR) gets a ' in front, so that it shows as text.
void appendCsvRow(QByteArray &out, const QStringList &values, bool formulaSafe = false);

struct CsvRow {
    int line = 0; // where the row starts, counting from 1
    QStringList values;
};

// Reads rows one at a time from a device, in pieces, so that a file of any size is read in
// the same small memory. A quoted value keeps every character between its quotes, line breaks
// included, with "" read as one quote; a row ends in CR LF, LF, CR or the end of the text;
// empty lines are skipped.
class CsvReader
{
public:
    // encoding is a name Qt's codecs know (utf-8, windows-1252, latin1, utf-16...); without
    // one, a UTF-8 or UTF-16 byte order mark picks it, else UTF-8. delimiter, when not given,
    // is taken from the first row: a semicolon or a TAB when that is the only one of the
    // three found there, else a comma.
    CsvReader(QIODevice &in, const QString &encoding = QString(),
              std::optional<QChar> delimiter = std::nullopt);

    // False when the encoding is no name Qt knows; error() says so.
    bool isValid() const { return m_error.isEmpty(); }
    // The next row; false at the end of the text or on malformed text (error() says why).
    bool next(CsvRow &row);
    const QString &error() const { return m_error; }
    QChar delimiter() const { return m_delimiter.value_or(u','); }

private:
    bool fill();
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
    QString m_error;
};

} // namespace shelfmark::tools
