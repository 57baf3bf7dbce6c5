/*
 * Turns the header row of a CSV into a plan of which column feeds which field of a record, and
 * words the messages about it. read() weighs each header name against the --map options first and
 * the table of known columns second, and gathers its complaints instead of stopping at the first;
 * only a header with too many columns ends it early. The result lives in m_columns, in header
 * order, and in m_sources, the columns of each field by preference, which orderSources() rebuilds
 * from m_columns. choose() changes one column afterwards and rebuilds that order, and report()
 * describes the state as it then stands.
 */
#include "ImportColumns.h"

#include "FieldNames.h"
#include "ListText.h"

#include <QRegularExpression>

#include <algorithm>
#include <bit>

namespace shelfmark {
namespace {

// What --map's FIELD names: a field by its name or its caption, or - for none.
struct MapTarget {
    // False for a name that is no field. This keeps a wrong name apart from "-", which is valid
    // but leaves field empty.
    bool valid = false;
    std::optional<Field> field;
};

MapTarget mapTarget(const QString &name)
{
    if (name.trimmed() == QLatin1String("-"))
        return {true, std::nullopt};
    if (const std::optional<Field> field = fieldNamedBy(foldedName(name)))
        return {true, field};
    return {};
}

// Whether a header name is what a record holds rather than a column's name: a number, a date,
// an ISBN, a price (27428442, 2020/05/01, ="0439023483", 4.10). A list whose header row was
// cut off starts with such a row.
bool looksLikeValue(const QString &name)
{
    // Currency signs, = and opening quotes or brackets may come first, then a digit, then digits
    // and separators up to a closing quote or bracket. X is let in for an ISBN's check digit.
    // ="0439023483" fits; ISBN13 does not, as it starts with letters.
    static const QRegularExpression value(
        QStringLiteral("^[=\"\\[$€£]*\\d[\\d\\s.,:/xX-]*[\"\\]]*$"));
    // Two digits at least, so that a lone 5 still passes as a name. The trim is needed because the
    // pattern allows no space at the start.
    return name.count(QRegularExpression(QStringLiteral("\\d"))) >= 2
           && value.match(name.trimmed()).hasMatch();
}

} // namespace

ImportColumns::Verdict ImportColumns::read(const CsvRow &header, const QString &csvName,
                                           const ListOptions &options, QTextStream &err)
{
    // Both lists are emptied before the first return, so that a refused header leaves nothing of
    // an earlier one behind.
    m_columns.clear();
    for (QList<qsizetype> &sources : m_sources)
        sources.clear();
    const QString at = QStringLiteral("%1, line %2").arg(csvName).arg(header.line);
    // Tests count, not values.size(): the reader may have kept fewer values than the row has.
    if (header.count > ColumnLimit) {
        err << at << ": the header has " << header.count << " columns, more than the "
            << ColumnLimit << " a book list could need\n";
        return Verdict::RefusedHeader;
    }
    bool wrongMap = false;
    bool refused = false;
    QList<bool> mapUsed(options.maps.size(), false);
    QList<MapTarget> mapTargets;
    for (const auto &[column, field] : options.maps) {
        // One entry for each option, wrong ones included, so that an index into options.maps fits
        // mapTargets and mapUsed too.
        mapTargets.append(mapTarget(field));
        if (!mapTargets.last().valid) {
            err << "--map " << shown(column) << '=' << shown(field) << ": \"" << shown(field)
                << "\" is no field; give Title, Author, Year, Publisher, Description, ISBN, "
                   "Type, Pages, Price, or - to skip the column\n";
            wrongMap = true;
        }
    }
    QList<QString> seen;
    // Said after the others, or as one line when the header looks like a record.
    QStringList unknown;
    QStringList unknownNames;
    bool valueLike = false;
    for (qsizetype c = 0; c < header.values.size(); ++c) {
        Column column;
        column.name = header.values.at(c);
        const QString name = foldedName(column.name);
        const QString where = at + QStringLiteral(", column %1").arg(c + 1);
        const auto cut = std::find_if(header.cut.cbegin(), header.cut.cend(),
                                      [&](const auto &entry) { return entry.first == c; });
        // Only the start of a cut name is known, and two long names may share it, so neither --map
        // nor the table is matched against it.
        const bool cutShort = cut != header.cut.cend();
        column.length = cutShort ? cut->second : column.name.size();
        qsizetype mapped = -1;
        // There is no break at a match: when two options name the same column the last one
        // decides, and both count as used. With A=Title and then A=Author, column A gives the
        // Author.
        for (qsizetype m = 0; m < options.maps.size() && !cutShort; ++m) {
            if (foldedName(options.maps.at(m).first) == name && !name.isEmpty()) {
                mapped = m;
                mapUsed[m] = true;
            }
        }
        const std::optional<KnownColumn> known = cutShort ? std::nullopt : knownColumn(column.name);
        if (known) {
            // Noted even when a --map sends the column elsewhere: fileExporter() counts the
            // source, and a rule other than BookTypeOnly stays in force.
            column.source = known->source;
            column.rule = known->rule;
        }
        if (mapped >= 0 && mapTargets.at(mapped).valid) {
            column.field = mapTargets.at(mapped).field;
            // Below the table's lowest rank, 0, so that a mapped column comes before those the
            // table gave the same field.
            column.rank = -1;
            column.mapped = true;
            if (column.rule == ValueRule::BookTypeOnly)
                column.rule = ValueRule::None;
        } else if (mapped >= 0) {
            // Said with the --map options above.
        } else if (name.isEmpty()) {
            column.unnamed = true;
        } else if (known) {
            column.field = known->field;
            column.rank = known->rank;
        } else if (!options.ignoreUnknown) {
            const QString named = shownName(column.name, column.length);
            // Both texts go into one arg() call, so that a %1 inside a header name stays as text
            // and is not filled in.
            unknown.append(QStringLiteral("%1: the header names \"%2\", which is no field of a "
                                          "record; --map \"%2=FIELD\" says which field it is, "
                                          "--ignore-unknown skips such columns")
                               .arg(where, named));
            unknownNames.append(named);
            valueLike = valueLike || looksLikeValue(column.name);
        }
        // The same name twice leaves it open which is meant.
        if (!name.isEmpty() && seen.contains(name) && column.field) {
            if (!options.ignoreUnknown) {
                err << where << ": the header names \"" << shownName(column.name, column.length)
                    << "\" twice; --ignore-unknown keeps the first\n";
                refused = true;
            }
            // The later column loses its field, so only the first feeds it. A repeated name that
            // gives no field, such as a skipped column, is no conflict and does not get here.
            column.field.reset();
        }
        seen.append(name);
        // Skipped columns are added too: a column's index here has to equal its place in the
        // header.
        m_columns.append(column);
    }
    // valueLike is set only after a name went into unknownNames, so first() has one to return.
    if (valueLike) {
        // Seventeen lines of "no field" would hide what is wrong.
        err << at << " looks like a record, not a header row: \"" << unknownNames.first() << "\""
            << (unknownNames.size() > 1
                    ? QStringLiteral(" and %1 more of its values").arg(unknownNames.size() - 1)
                    : QString())
            << " name no column. The file's first line should name its columns (Title, "
               "Author, ...); it may have been cut off\n";
        refused = true;
    } else {
        for (const QString &line : unknown)
            err << line << '\n';
        refused = refused || !unknown.isEmpty();
    }
    for (qsizetype m = 0; m < options.maps.size(); ++m) {
        if (!mapUsed.at(m)) {
            err << "--map " << shown(options.maps.at(m).first) << '='
                << shown(options.maps.at(m).second) << ": " << at << " has no column \""
                << shown(options.maps.at(m).first) << "\"\n";
            wrongMap = true;
        }
    }
    // Has to run before the Title check, which reads the lists filled here.
    orderSources();
    // Asked only when nothing else was wrong, since a refused option or an unknown name may itself
    // be the missing Title.
    if (!wrongMap && !refused && options.titleNeeded && sourcesOf(Field::Title).isEmpty()) {
        err << at << ": the header has no Title column; --map COLUMN=Title names one\n";
        refused = true;
    }
    // A wrong option outranks a refused header when both occurred; the messages for both are
    // already on err.
    return wrongMap ? Verdict::WrongMap : refused ? Verdict::RefusedHeader : Verdict::Sound;
}

void ImportColumns::orderSources()
{
    for (QList<qsizetype> &sources : m_sources)
        sources.clear();
    for (qsizetype c = 0; c < m_columns.size(); ++c) {
        if (m_columns.at(c).field)
            m_sources[static_cast<size_t>(*m_columns.at(c).field)].append(c);
    }
    for (QList<qsizetype> &sources : m_sources) {
        // The sort is stable so that columns of equal rank keep the header's order, as two mapped
        // to one field (both -1) do.
        std::stable_sort(sources.begin(), sources.end(), [&](qsizetype a, qsizetype b) {
            return m_columns.at(a).rank < m_columns.at(b).rank;
        });
    }
}

// Leaves the column as a --map in read() would: first in rank, free of BookTypeOnly, and no longer
// unnamed even when field is none. column must be below count(). Other columns keep their fields,
// so two may then give the same one.
void ImportColumns::choose(qsizetype column, std::optional<Field> field)
{
    Column &chosen = m_columns[column];
    chosen.field = field;
    chosen.rank = -1;
    chosen.mapped = true;
    chosen.unnamed = false;
    if (chosen.rule == ValueRule::BookTypeOnly)
        chosen.rule = ValueRule::None;
    orderSources();
}

Exporters ImportColumns::fileExporter() const
{
    // One counter for each exporter bit. A column whose name several exporters write counts for
    // each of them, and skipped columns count as well.
    int counts[5] = {};
    for (const Column &column : m_columns) {
        for (int bit = 0; bit < 5; ++bit)
            counts[bit] += column.source.testFlag(Exporter(1 << bit)) ? 1 : 0;
    }
    // max_element takes the first of equal counts, so a tie goes to the lowest bit. With no known
    // column every count is 0 and the result is empty.
    const int best = int(std::max_element(std::begin(counts), std::end(counts)) - counts);
    return counts[best] > 0 ? Exporters(Exporter(1 << best)) : Exporters();
}

QString ImportColumns::report(const QString &csvName) const
{
    const bool plain = std::all_of(m_columns.cbegin(), m_columns.cend(), [](const Column &c) {
        return c.field && !c.mapped && c.source == Exporters() && c.rank == 0;
    });
    if (plain)
        return QString();
    const Exporters file = fileExporter();
    QString text = csvName + QStringLiteral(": where the columns go\n");
    for (qsizetype c = 0; c < m_columns.size(); ++c) {
        const Column &column = m_columns.at(c);
        text += QStringLiteral("  column %1, \"%2\": ")
                    .arg(c + 1)
                    .arg(shownName(column.name, column.length));
        if (!column.field) {
            text += column.unnamed ? QStringLiteral("skipped (no name)\n")
                                   : QStringLiteral("skipped\n");
            continue;
        }
        const QList<qsizetype> &sources = sourcesOf(*column.field);
        text += columnName(*column.field);
        // A column with a field is in that field's list, so this is not -1. If ISBN is column 6
        // (rank 0) and ISBN13 column 7 (rank 1), the list holds 5 and 6; place is 1 for ISBN13,
        // which is said to serve where column 6 is empty.
        const qsizetype place = sources.indexOf(c);
        if (place > 0) {
            QStringList before;
            for (qsizetype b = 0; b < place; ++b)
                before.append(QStringLiteral("column %1").arg(sources.at(b) + 1));
            text += QStringLiteral(" where ") + before.join(QStringLiteral(" and "))
                    + (place == 1 ? QStringLiteral(" is empty") : QStringLiteral(" are empty"));
        }
        if (column.rule == ValueRule::BookTypeOnly)
            text += QStringLiteral(" when it is a book type");
        if (column.mapped) {
            text += QStringLiteral(" (--map)");
        } else if (column.source != Exporters()) {
            // A name several exporters write is said as the file's own exporter's.
            const Exporters named = (column.source & file) ? (column.source & file) : column.source;
            // When several exporters remain, the lowest bit names one: binary 0110 has one
            // trailing zero, which gives 1 << 1. named is not empty here, so the shift stays in
            // range.
            const auto first = Exporter(1 << std::countr_zero(uint(named.toInt())));
            text += QStringLiteral(" (") + exporterName(first) + u')';
        }
        text += u'\n';
    }
    return text;
}

} // namespace shelfmark
