#pragma once

#include "BookRecord.h"
#include "CsvTable.h"
#include "ImportColumns.h"
#include "ListRows.h"
#include "SystemFile.h"

#include <QFile>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace shelfmark {

// What the import dialog lets the user choose.
struct ListSettings {
    // Cutting and replacing are on: the dialog shows every value cut and character replaced
    // before anything is written.
    ListOptions options = [] {
        ListOptions given;
        given.cutLongFields = true;
        given.replaceUnstorable = true;
        given.ignoreUnknown = true;
        given.titleNeeded = false;
        return given;
    }();
    // The columns the user gave a field of their own (or none, to skip them), by place.
    QMap<qsizetype, std::optional<Field>> chosen;
    // Titles already in the catalogue are skipped, as Add refuses them, unless this is set.
    bool addDuplicates = false;
};

// What one pass over a book list found.
struct ListCounts {
    qint64 rows = 0; // rows under the header, empty ones included
    qint64 toAdd = 0;
    qint64 emptyRows = 0;
    qint64 shortRows = 0;
    qint64 cutValues = 0;
    qint64 replacedCharacters = 0;
    qint64 notTypes = 0;
    qint64 refused = 0;
    qint64 duplicates = 0; // skipped, or added all the same (ListSettings::addDuplicates)
    // The first few refusals ("line 7: 12 values where the header has 9") and duplicate titles.
    QStringList refusals;
    QStringList duplicateTitles;
};

// One reading of a book list from its first row to its last, with the tool's reader and rules
// (book_lists), giving the records the import adds one at a time: the rows refused, empty or
// holding a title already in the catalogue (or earlier in the list) are counted and passed by.
class ListPass
{
public:
    ListPass(const QString &path, const ListSettings &settings, const QSet<QString> &titles);

    // Opens the file and reads its header; false with error(). A file that is not UTF-8
    // and has no byte order mark is read as Windows-1252, what spreadsheets call ANSI.
    bool open();
    const QString &error() const { return m_error; }
    const ImportColumns &columns() const { return m_columns; }
    QString encoding() const { return m_reader ? m_reader->encoding() : QString(); }
    QChar delimiter() const { return m_reader ? m_reader->delimiter() : QChar(u','); }

    // The next record to add; false at the end, or when the file cannot be read on (error()).
    // notes, when given, receives what was done to its values.
    bool next(BookRecord &record, QList<RowNote> *notes = nullptr);
    const ListCounts &counts() const { return m_counts; }
    // The list as it was opened: which file, how long, when it last changed.
    const SystemFile::Stamp &stamp() const { return m_stamp; }
    // Whether the list is still as shown (the stamp of the pass the dialog showed), and was so
    // when this pass opened it; when not, false with error() saying so.
    bool unchangedSince(const SystemFile::Stamp &shown);
    // How far the reading has come, in bytes of the file, and the file's size.
    qint64 position() const { return m_file.pos(); }
    qint64 size() const { return m_file.size(); }

private:
    bool openAs(const QString &encoding);

    QString m_path;
    ListSettings m_settings;
    QSet<QString> m_titles;
    QFile m_file;
    SystemFile::Stamp m_stamp;
    std::optional<CsvReader> m_reader;
    ImportColumns m_columns;
    ListCounts m_counts;
    CsvRow m_row;
    QList<RowNote> m_notes;
    QString m_error;
};

// What the import dialog shows of a book list: what was found, each column's field, the first
// records as they will be stored (with the fields cut to fit), and the counts.
struct ListScan {
    QString error; // empty when the list was read to its end
    QString encoding;
    QChar delimiter;
    QStringList columnNames;
    QList<std::optional<Field>> fields;
    ListCounts counts;
    QList<BookRecord> preview;
    QList<QList<Field>> previewCut;
    SystemFile::Stamp stamp;
};
// Reads the whole list once with settings; the encoding found is kept in settings, so that the
// passes after it read the file alike.
ListScan scanList(const QString &path, ListSettings &settings, const QSet<QString> &titles,
                  qsizetype previewRows);

// The catalogue's titles as the import compares them: trimmed, decoded.
QString titleOf(const BookRecord &record);

} // namespace shelfmark
