#include "ImportColumns.h"

#include "FieldNames.h"
#include "KnownColumns.h"
#include "ListText.h"

#include <algorithm>

namespace shelfmark {
namespace {

QString folded(QStringView name) { return name.toString().simplified().toCaseFolded(); }

// What --map's FIELD names: a field by its name or its caption, or - for none.
struct MapTarget {
    bool valid = false;
    std::optional<Field> field;
};

MapTarget mapTarget(const QString &name)
{
    if (name.trimmed() == QLatin1String("-"))
        return {true, std::nullopt};
    const QString wanted = folded(name);
    for (const FieldNames &names : kFieldNames) {
        if (folded(QString::fromLatin1(names.name)) == wanted
            || folded(QString::fromLatin1(names.caption)) == wanted)
            return {true, names.field};
    }
    return {};
}

} // namespace

bool ImportColumns::read(const CsvRow &header, const QString &csvName, const ListOptions &options,
                         QTextStream &err)
{
    m_columns.clear();
    for (QList<qsizetype> &sources : m_sources)
        sources.clear();
    const QString at = QStringLiteral("%1, line %2").arg(csvName).arg(header.line);
    if (header.count > ColumnLimit) {
        err << at << ": the header has " << header.count << " columns, more than the "
            << ColumnLimit << " a book list could need\n";
        return false;
    }
    bool sound = true;
    QList<bool> mapUsed(options.maps.size(), false);
    QList<MapTarget> mapTargets;
    for (const auto &[column, field] : options.maps) {
        mapTargets.append(mapTarget(field));
        if (!mapTargets.last().valid) {
            err << "--map " << shown(column) << '=' << shown(field) << ": \"" << shown(field)
                << "\" is no field; give Title, Author, Year, Publisher, Description, ISBN, "
                   "Type, Pages, Price, or - to skip the column\n";
            sound = false;
        }
    }
    QList<QString> seen;
    for (qsizetype c = 0; c < header.values.size(); ++c) {
        Column column;
        column.name = header.values.at(c);
        const QString name = folded(column.name);
        const QString where = at + QStringLiteral(", column %1").arg(c + 1);
        const auto cut = std::find_if(header.cut.cbegin(), header.cut.cend(),
                                      [&](const auto &entry) { return entry.first == c; });
        const bool cutShort = cut != header.cut.cend();
        column.length = cutShort ? cut->second : column.name.size();
        qsizetype mapped = -1;
        for (qsizetype m = 0; m < options.maps.size() && !cutShort; ++m) {
            if (folded(options.maps.at(m).first) == name && !name.isEmpty()) {
                mapped = m;
                mapUsed[m] = true;
            }
        }
        if (mapped >= 0 && mapTargets.at(mapped).valid) {
            column.field = mapTargets.at(mapped).field;
            column.rank = -1;
            column.source = QStringLiteral("--map");
        } else if (mapped >= 0) {
            // Said with the --map options above.
        } else if (name.isEmpty()) {
            column.unnamed = true;
        } else if (const std::optional<KnownColumn> known =
                       cutShort ? std::nullopt : knownColumn(column.name)) {
            column.field = known->field;
            column.rank = known->rank;
            column.source = QString::fromLatin1(known->source);
        } else if (!options.ignoreUnknown) {
            err << where << ": the header names \"" << shownName(column.name, column.length)
                << "\", which is no field of a record; --map \""
                << shownName(column.name, column.length)
                << "=FIELD\" says which field it is, --ignore-unknown skips such columns\n";
            sound = false;
        }
        // The same name twice leaves it open which is meant.
        if (!name.isEmpty() && seen.contains(name) && column.field) {
            if (!options.ignoreUnknown) {
                err << where << ": the header names \"" << shownName(column.name, column.length)
                    << "\" twice; --ignore-unknown keeps the first\n";
                sound = false;
            }
            column.field.reset();
        }
        seen.append(name);
        m_columns.append(column);
    }
    for (qsizetype m = 0; m < options.maps.size(); ++m) {
        if (!mapUsed.at(m)) {
            err << "--map " << shown(options.maps.at(m).first) << '='
                << shown(options.maps.at(m).second) << ": " << at << " has no column \""
                << shown(options.maps.at(m).first) << "\"\n";
            sound = false;
        }
    }
    for (qsizetype c = 0; c < m_columns.size(); ++c) {
        if (m_columns.at(c).field)
            m_sources[static_cast<size_t>(*m_columns.at(c).field)].append(c);
    }
    for (QList<qsizetype> &sources : m_sources) {
        std::stable_sort(sources.begin(), sources.end(), [&](qsizetype a, qsizetype b) {
            return m_columns.at(a).rank < m_columns.at(b).rank;
        });
    }
    if (sound && sourcesOf(Field::Title).isEmpty()) {
        err << at << ": the header has no Title column; --map COLUMN=Title names one\n";
        sound = false;
    }
    return sound;
}

QString ImportColumns::report(const QString &csvName) const
{
    const bool plain = std::all_of(m_columns.cbegin(), m_columns.cend(), [](const Column &c) {
        return c.field && c.source.isEmpty() && c.rank == 0;
    });
    if (plain)
        return QString();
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
        const qsizetype place = sources.indexOf(c);
        if (place > 0) {
            QStringList before;
            for (qsizetype b = 0; b < place; ++b)
                before.append(QStringLiteral("column %1").arg(sources.at(b) + 1));
            text += QStringLiteral(" where ") + before.join(QStringLiteral(" and "))
                    + (place == 1 ? QStringLiteral(" is empty") : QStringLiteral(" are empty"));
        }
        if (!column.source.isEmpty())
            text += QStringLiteral(" (") + column.source + u')';
        text += u'\n';
    }
    return text;
}

} // namespace shelfmark
