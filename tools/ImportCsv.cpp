// shelfmark-export --from-csv: a new catalogue from a CSV, its columns known by their headers.
#include "Catalogue.h"
#include "CatalogueTool.h"
#include "CsvTable.h"
#include "ImportColumns.h"
#include "ListRows.h"
#include "NewCatalogue.h"
#include "ReplacementFile.h"
#include "SystemFile.h"
#include "ToolSupport.h"

#include <QFile>

#include <optional>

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

// The rows of the list made records, a piece at a time, with every message said as it comes.
class RecordPump
{
public:
    RecordPump(CsvReader &reader, const ImportColumns &columns, const ImportOptions &options,
               QTextStream &err)
        : m_reader(reader), m_columns(columns), m_options(options), m_err(err)
    {}

    // Appends the next records to piece; false at the end of the rows. Once a row is refused,
    // the rest are read for their messages only.
    bool next(QByteArray &piece)
    {
        while (piece.size() < kRecordsPerPiece * BookRecord::Size) {
            if (!m_reader.next(m_row)) {
                m_finished = true;
                return false;
            }
            take(piece);
        }
        return true;
    }
    bool finished() const { return m_finished; }
    // Whether every row made a record.
    bool sound() const { return m_refused == 0 && m_reader.error().isEmpty(); }

    qint64 written = 0;
    qint64 emptyRows = 0;
    qint64 shortRows = 0;
    qint64 notTypes = 0;
    bool cutWouldHelp = false;
    qint64 refused() const { return m_refused; }

private:
    void take(QByteArray &piece)
    {
        const RowShape shape = recordFromRow(m_row, m_columns, m_options, m_record, m_notes);
        if (shape == RowShape::Empty) {
            ++emptyRows;
            return;
        }
        for (const RowNote &note : m_notes) {
            if (note.kind == RowNote::Kind::NotABookType) {
                ++notTypes;
                continue;
            }
            m_err << rowPlace(m_number, m_row.line, note.column) << ": " << note.text
                  << hintFor(note) << '\n';
            cutWouldHelp = cutWouldHelp || note.kind == RowNote::Kind::TooLong;
        }
        ++m_number;
        if (shape == RowShape::Refused) {
            ++m_refused;
            return;
        }
        shortRows += shape == RowShape::Short ? 1 : 0;
        if (m_refused > 0)
            return;
        piece.append(m_record.bytes().data(), BookRecord::Size);
        ++written;
    }

    CsvReader &m_reader;
    const ImportColumns &m_columns;
    const ImportOptions &m_options;
    QTextStream &m_err;
    CsvRow m_row;
    BookRecord m_record;
    QList<RowNote> m_notes;
    qint64 m_number = 1;
    qint64 m_refused = 0;
    bool m_finished = false;
};

// What the end of the report says of the rows besides the records.
QString rowsTold(const RecordPump &pump)
{
    QString told;
    if (pump.emptyRows > 0)
        told += plural(pump.emptyRows, "empty row", "empty rows") + QStringLiteral(" skipped\n");
    if (pump.shortRows > 0)
        told += plural(pump.shortRows, "row was", "rows were")
                + QStringLiteral(" shorter than the header; the values missing at its end are "
                                 "empty\n");
    if (pump.notTypes > 0)
        told += plural(pump.notTypes, "binding was", "bindings were")
                + QStringLiteral(" no book type and left out of Type (--map COLUMN=Type stores "
                                 "them as they are)\n");
    return told;
}

// The catalogue --append adds to: it must be there, and no window may hold it.
bool openForAppend(Catalogue &catalogue, QTextStream &err)
{
    const QString name = fileName(catalogue.path());
    if (!SystemFile::exists(catalogue.path())) {
        err << name << " does not exist; without --append, --from-csv makes a new catalogue\n";
        return false;
    }
    const IoResult opened = catalogue.open();
    if (!catalogue.isWritable()) {
        err << opened.what() << ": " << opened.reason() << "; nothing is added\n";
        return false;
    }
    if (!opened)
        err << opened.what() << ": " << opened.reason() << '\n';
    // What the open did with a change a dead run left half made, as the reading jobs say it.
    if (const IoResult said = catalogue.takeNote(); !said)
        err << said.what() << ": " << said.reason() << '\n';
    return true;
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
    // Held from here to the end, so that no window changes what the import adds to or replaces.
    std::optional<NewCatalogue> file;
    std::optional<Catalogue> catalogue;
    if (options.append) {
        catalogue.emplace(outPath);
        if (!openForAppend(*catalogue, err))
            return ExitFailed;
    } else {
        file.emplace(outPath, options.replaceExisting, err);
        if (!file->claim())
            return ExitFailed;
    }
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
    if (file && !file->create())
        return ExitFailed;
    report.say(columns.report(csvName));
    // One value more than the header has tells a row that is too long.
    reader.setLimits(kValueLimit, columns.count() + 1);

    RecordPump pump(reader, columns, options, err);
    const QString target = file ? file->name() : fileName(outPath);
    const auto refusedEnd = [&] {
        if (!reader.error().isEmpty()) {
            err << csvName << ", " << reader.error() << '\n';
            return int(ExitFailed);
        }
        err << plural(pump.refused(), "record was", "records were") << " refused, so " << target
            << (file ? " was not written" : " is unchanged")
            << (pump.cutWouldHelp && !options.cutLongFields
                    ? " (--cut shortens long fields instead)"
                    : "")
            << '\n';
        return int(ExitDamaged);
    };
    if (catalogue) {
        const qint32 before = catalogue->count();
        const AppendedCopy::Outcome added = catalogue->appendAll(
            [&](QByteArray &piece) { return pump.next(piece); },
            [&](qint64) { return !pump.finished() || pump.sound(); }, Catalogue::MaxRecords,
            // Named as a new catalogue's, so that the next import or window clears it.
            ReplacementFile::namedTemporaryFor(SystemFile::finalPath(outPath)));
        if (added.stopped)
            return refusedEnd();
        if (!added.appended) {
            err << added.io.what() << ": " << added.io.reason() << '\n';
            return ExitFailed;
        }
        report.say(target + QStringLiteral(": ") + plural(added.added, "record", "records")
                   + QStringLiteral(" added after its %1; it holds %2\n")
                         .arg(before)
                         .arg(catalogue->count())
                   + rowsTold(pump));
        if (!added.io) {
            err << added.io.what() << ": " << added.io.reason() << '\n';
            return ExitFailed;
        }
        return ExitOk;
    }
    QByteArray piece;
    piece.reserve(kRecordsPerPiece * BookRecord::Size);
    for (bool more = true; more;) {
        more = pump.next(piece);
        if (pump.sound() && !file->write(piece.constData(), piece.size()))
            return ExitFailed;
        piece.resize(0); // keeps its room: no new allocation per piece
    }
    if (!pump.sound())
        return refusedEnd();
    if (!file->commit())
        return ExitFailed;
    report.say(file->name() + QStringLiteral(": ") + plural(pump.written, "record", "records")
               + QStringLiteral(" written\n") + rowsTold(pump));
    return ExitOk;
}

} // namespace shelfmark::tools
