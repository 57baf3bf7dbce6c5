#pragma once

#include "BookRecord.h"
#include "CsvTable.h"
#include "KnownColumns.h"

#include <QList>
#include <QString>
#include <QTextStream>

#include <array>
#include <optional>
#include <utility>

namespace shelfmark {

// How a book list is read, in the tool (its options) and in the window (its dialog's choices).
struct ListOptions {
    bool cutLongFields = false;     // else a field longer than its width refuses the record
    bool replaceUnstorable = false; // else a character outside Windows-1252 refuses the record
    bool ignoreUnknown = false;     // else a column that is no field refuses the import
    QString encoding;               // empty: UTF-8, or what a byte order mark says
    std::optional<QChar> delimiter; // none: taken from the header row
    // COLUMN=FIELD, in the order given: the header name and the field (or "-").
    QList<std::pair<QString, QString>> maps;
    // Whether read() refuses a header without a Title column; the window asks only after the
    // user had a chance to choose one.
    bool titleNeeded = true;
};

// Where each column of a CSV goes, from its header row: the --map options first, then the
// table of known columns (KnownColumns). A field given by several columns takes, record by
// record, the first of them that is not empty: --map's in the order of the header, then the
// table's by rank.
class ImportColumns
{
public:
    // The longest header name kept whole, and the most columns a header may have. A name
    // over sixty characters is shown cut in messages, with its length.
    static constexpr qsizetype NameLimit = 256;
    static constexpr qsizetype ColumnLimit = 1024;

    // What read() found wrong, if anything.
    enum class Verdict {
        Sound,
        // An option is wrong: a --map naming no column of the header, or no field.
        WrongMap,
        // The header cannot be taken as it is: a column that is no field, a name twice, no
        // Title, too many columns (or a first row that looks like a record).
        RefusedHeader,
    };
    // Sound (with every reason on err otherwise) when each --map names a column of the header
    // and a field, each column is a field, a known column, a column with no name or skipped
    // (--map COLUMN=-, --ignore-unknown), no name is given twice, and some column is the Title.
    Verdict read(const CsvRow &header, const QString &csvName, const ListOptions &options,
                 QTextStream &err);

    qsizetype count() const { return m_columns.size(); }
    // The columns that give field, best first.
    const QList<qsizetype> &sourcesOf(Field field) const
    {
        return m_sources[static_cast<size_t>(field)];
    }
    // A column with no name that no --map gave a field: a value there is under no header.
    bool isUnnamed(qsizetype column) const { return m_columns.at(column).unnamed; }
    // The column's name as the header has it (its start, for a long one).
    const QString &nameOf(qsizetype column) const { return m_columns.at(column).name; }
    std::optional<Field> fieldOf(qsizetype column) const { return m_columns.at(column).field; }
    // What the exporter wrote into the column besides its value.
    ValueRule ruleOf(qsizetype column) const { return m_columns.at(column).rule; }
    // The user's own choice for a column, as --map gives it: field, or none to skip it. A
    // binding chosen as the Type is then stored as it is.
    void choose(qsizetype column, std::optional<Field> field);
    // Which column went where, for the user to see once; empty when every column was a field
    // named by its own name, as a CSV of --csv has them.
    QString report(const QString &csvName) const;

private:
    struct Column {
        QString name;
        qint64 length = 0; // of the whole name, of which name may hold only the start
        std::optional<Field> field;
        int rank = 0;
        Exporters source; // whose exports name a column so; none for a field's own name
        bool mapped = false;
        ValueRule rule = ValueRule::None;
        bool unnamed = false;
    };
    void orderSources();
    // The exporter most of the header's known columns come from, to name in the report.
    Exporters fileExporter() const;

    QList<Column> m_columns;
    std::array<QList<qsizetype>, FieldCount> m_sources;
};

} // namespace shelfmark
