// shelfmark-export --from-csv: a new catalogue from a CSV, its columns known by their headers.
#include "CatalogueTool.h"
#include "CsvTable.h"
#include "ImportColumns.h"
#include "ListRows.h"
#include "NewCatalogue.h"
#include "ToolSupport.h"

#include <QFile>

#include <algorithm>

namespace shelfmark::tools {
namespace {

constexpr qsizetype kRecordsPerPiece = kPieceSize / BookRecord::Size;

// A value as long as this is longer than any field, however a line break or a combining mark
// counts: what the reader keeps of a value, so that one never closed cannot fill memory.
constexpr qsizetype kValueLimit = 8 * 1024;

// The report on standard output and the messages on standard error, each line written whole
// and in the order it was said, whatever the two streams are joined to: standard output is
// written at once, after what standard error holds.
class Report
{
public:
    Report(QTextStream &out, QTextStream &err) : m_out(out), m_err(err) {}
    void say(const QString &text)
    {
        if (text.isEmpty())
            return;
        m_err.flush();
        m_out << text;
        m_out.flush();
    }
    QTextStream &err() { return m_err; }

private:
    QTextStream &m_out;
    QTextStream &m_err;
};

// What the tool adds to a note: the option that would have let the row in.
QString hintFor(const RowNote &note)
{
    switch (note.kind) {
    case RowNote::Kind::Unstorable: return QStringLiteral(" (--replace stores it as \"?\")");
    case RowNote::Kind::UnderNoHeader:
        return QStringLiteral(" (--ignore-unknown leaves such values out)");
    default: return QString();
    }
}

} // namespace

int importCsv(const QString &csvPath, const QString &outPath, const ImportOptions &options,
              QTextStream &out, QTextStream &err)
{
    Report report(out, err);
    const QString csvName = fileName(csvPath);
    QFile csvFile;
    if (!openInput(csvFile, csvPath, err))
        return ExitFailed;
    NewCatalogue file(outPath, options.replaceExisting, err);
    if (!file.claim())
        return ExitFailed;
    CsvReader reader(csvFile, options.encoding, options.delimiter);
    if (!reader.isValid()) {
        err << reader.error() << '\n';
        return ExitFailed;
    }
    CsvRow header;
    reader.setLimits(ImportColumns::NameLimit, ImportColumns::ColumnLimit + 1);
    if (!reader.next(header)) {
        err << csvName
            << (reader.error().isEmpty() ? QStringLiteral(": no header row")
                                         : QStringLiteral(", ") + reader.error())
            << '\n';
        return ExitFailed;
    }
    if (!reader.notice().isEmpty())
        report.say(csvName + QStringLiteral(": ") + reader.notice() + u'\n');
    ImportColumns columns;
    switch (columns.read(header, csvName, options, err)) {
    case ImportColumns::Verdict::Sound: break;
    case ImportColumns::Verdict::WrongMap: return ExitFailed;
    case ImportColumns::Verdict::RefusedHeader: return ExitDamaged;
    }
    if (!file.create())
        return ExitFailed;
    report.say(columns.report(csvName));
    // One value more than the header has tells a row that is too long.
    reader.setLimits(kValueLimit, columns.count() + 1);

    QByteArray piece;
    piece.reserve(kRecordsPerPiece * BookRecord::Size);
    qint64 written = 0;
    qint64 refused = 0;
    qint64 emptyRows = 0;
    qint64 shortRows = 0;
    qint64 notTypes = 0;
    bool cutWouldHelp = false;
    BookRecord record;
    CsvRow row;
    QList<RowNote> notes;
    for (qint64 number = 1; reader.next(row);) {
        const RowShape shape = recordFromRow(row, columns, options, record, notes);
        if (shape == RowShape::Empty) {
            ++emptyRows;
            continue;
        }
        for (const RowNote &note : notes) {
            if (note.kind == RowNote::Kind::NotABookType) {
                ++notTypes;
                continue;
            }
            err << rowPlace(number, row.line, note.column) << ": " << note.text << hintFor(note)
                << '\n';
            cutWouldHelp = cutWouldHelp || note.kind == RowNote::Kind::TooLong;
        }
        ++number;
        if (shape == RowShape::Refused) {
            ++refused;
            continue;
        }
        shortRows += shape == RowShape::Short ? 1 : 0;
        if (refused > 0)
            continue;
        piece.append(record.bytes().data(), BookRecord::Size);
        ++written;
        if (piece.size() >= kRecordsPerPiece * BookRecord::Size) {
            if (!file.write(piece.constData(), piece.size()))
                return ExitFailed;
            piece.resize(0); // keeps its room: no new allocation per piece
        }
    }
    if (!reader.error().isEmpty()) {
        err << csvName << ", " << reader.error() << '\n';
        return ExitFailed;
    }
    if (refused > 0) {
        err << plural(refused, "record was", "records were") << " refused, so " << file.name()
            << " was not written"
            << (cutWouldHelp && !options.cutLongFields ? " (--cut shortens long fields instead)"
                                                       : "")
            << '\n';
        return ExitDamaged;
    }
    if (!file.write(piece.constData(), piece.size()) || !file.commit())
        return ExitFailed;
    QString told = file.name() + QStringLiteral(": ") + plural(written, "record", "records")
                   + QStringLiteral(" written\n");
    if (emptyRows > 0)
        told += plural(emptyRows, "empty row", "empty rows") + QStringLiteral(" skipped\n");
    if (shortRows > 0)
        told += plural(shortRows, "row was", "rows were")
                + QStringLiteral(" shorter than the header; the values missing at its end are "
                                 "empty\n");
    if (notTypes > 0)
        told += plural(notTypes, "binding was", "bindings were")
                + QStringLiteral(" no book type and left out of Type (--map COLUMN=Type stores "
                                 "them as they are)\n");
    report.say(told);
    return ExitOk;
}

} // namespace shelfmark::tools
