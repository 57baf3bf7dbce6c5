#pragma once

#include "BookRecord.h"
#include "CsvTable.h"
#include "ImportColumns.h"

#include <QList>
#include <QString>

#include <optional>

namespace shelfmark {

// What became of a row of a book list.
enum class RowShape {
    Record,
    Empty, // delimiters only, as a spreadsheet leaves below its data: skipped
    Short, // fewer values than the header: the missing ones empty
    Refused,
};

// Something a row's values needed, or why the row is refused.
struct RowNote {
    enum class Kind {
        TooManyValues, // refuses the row
        UnderNoHeader, // refuses it unless unknown columns are skipped
        TooLong,       // refuses it unless long values are cut
        Unstorable,    // refuses it unless such characters are replaced
        Cut,
        Replaced,
        NulsLeftOut,
        NotABookType, // a binding or medium left out of Type
    };
    Kind kind = Kind::Cut;
    int column = -1; // from 0; -1 for the row as a whole
    std::optional<Field> field;
    qint64 count = 1; // characters replaced, NULs left out
    // What is said of it, after where it is ("Title is 82 bytes; cut to its 70").
    QString text;

    bool refuses() const { return kind <= Kind::Unstorable; }
};

// Makes record from one row by the columns and the options, as both the tool and the window
// import: the first column of a field that is not empty wins, a value as people's files hold
// it (asStored, the column's rule), brought to NFC, in Windows-1252, line breaks as CR LF.
// notes (cleared first) receives each thing done to a value and each reason for a refusal.
RowShape recordFromRow(const CsvRow &row, const ImportColumns &columns, const ListOptions &options,
                       BookRecord &record, QList<RowNote> &notes);

// "record 4 (line 7, column 2)" or, for the row as a whole, "record 4 (line 7)".
QString rowPlace(qint64 number, int line, int column);

} // namespace shelfmark
