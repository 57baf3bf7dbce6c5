#pragma once

#include "BookRecord.h"
#include "CatalogueTool.h"
#include "CsvTable.h"

#include <QList>
#include <QString>
#include <QTextStream>

#include <array>
#include <optional>

namespace shelfmark::tools {

// Where each column of a CSV goes, from its header row: the --map options first, then the
// table of known columns (KnownColumns). A field given by several columns takes, record by
// record, the first of them that is not empty: --map's in the order of the header, then the
// table's by rank.
class ImportColumns
{
public:
    // The longest header name kept whole, and the most columns a header may have; a name
    // past it is shown cut in messages.
    static constexpr qsizetype NameLimit = 256;
    static constexpr qsizetype ColumnLimit = 1024;

    // False (with every reason on err) unless each --map names a column of the header and a
    // field, each column is a field, a known column, a column with no name or skipped
    // (--map COLUMN=-, --ignore-unknown), no name is given twice, and some column is the Title.
    bool read(const CsvRow &header, const QString &csvName, const ImportOptions &options,
              QTextStream &err);

    qsizetype count() const { return m_columns.size(); }
    // The columns that give field, best first.
    const QList<qsizetype> &sourcesOf(Field field) const
    {
        return m_sources[static_cast<size_t>(field)];
    }
    // A column with no name that no --map gave a field: a value there is under no header.
    bool isUnnamed(qsizetype column) const { return m_columns.at(column).unnamed; }
    // Which column went where, for the user to see once; empty when every column was a field
    // named by its own name, as a CSV of --csv has them.
    QString report(const QString &csvName) const;

private:
    struct Column {
        QString name;
        std::optional<Field> field;
        int rank = 0;
        QString source; // "--map", an export's name, or empty for a field's own name
        bool unnamed = false;
    };
    QList<Column> m_columns;
    std::array<QList<qsizetype>, FieldCount> m_sources;
};

// A header name fit for a message: control characters shown, cut at sixty characters.
QString shownName(const QString &name);

} // namespace shelfmark::tools
