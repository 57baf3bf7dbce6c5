/*
 * Recognises the header names that other programs' book exports use, and undoes what those
 * programs add to a value. knownColumn() folds a header name and looks it up among the fields' own
 * names, then in a fixed table; the answer carries the field, its rank among columns of that
 * field, the exporters that write the name and a rule for the values. Values are handled by two
 * independent functions: asStored() goes by the field, withRule() by the rule found with the name.
 * Both hand a value back as it is when nothing in it calls for a change.
 */
#include "KnownColumns.h"

#include "FieldNames.h"
#include "ListText.h"
#include "TypeList.h"

#include <QRegularExpression>

namespace shelfmark {
namespace {

// One header name and what becomes of its column. knownColumn() stops at the first entry that
// matches once both names are folded, so a later entry with the same folded name has no effect.
struct Entry {
    // Read as Latin-1 by knownColumn(), so a name with characters outside that set cannot be
    // listed here as it stands.
    const char *name;
    // Empty for a column that is recognised but dropped, which is not the same as a name the table
    // lacks.
    std::optional<Field> field;
    int rank;
    // Flags for the exporters that write this name; ImportColumns counts them to tell which
    // program a file most likely came from.
    Exporters source;
    ValueRule rule = ValueRule::None;
};

constexpr Exporters kGoodreads = Exporter::Goodreads;
constexpr Exporters kLibraryThing = Exporter::LibraryThing;
constexpr Exporters kCalibre = Exporter::Calibre;
constexpr Exporters kTellico = Exporter::Tellico;
constexpr Exporters kSpreadsheet = Exporter::Spreadsheet;

// Marks a column whose content no record keeps. Listing it still matters: the import passes over
// it without the complaint that an unlisted name gets.
constexpr std::nullopt_t kSkipped = std::nullopt;

// The header names of the book-list exports people move from, as each documents its format,
// and the names spreadsheets commonly give. Every column of each export is listed, so that a
// file straight from one needs no option; a name two of them write ("Binding", "Comments",
// "Tags") is listed once, with each of them. A field's own name and its caption in the window
// (FieldNames) rank 0, before all of these.
constexpr Entry kTable[] = {
    // Spreadsheets.
    {"Number of Pages", Field::Pages, 1, kSpreadsheet},

    // Goodreads' library export.
    {"Book Id", kSkipped, 0, kGoodreads | kLibraryThing},
    {"Author l-f", kSkipped, 0, kGoodreads},
    {"Additional Authors", kSkipped, 0, kGoodreads},
    {"ISBN13", Field::ISBN, 1, kGoodreads},
    {"My Rating", kSkipped, 0, kGoodreads},
    {"Average Rating", kSkipped, 0, kGoodreads},
    {"Binding", Field::Type, 1, kGoodreads | kTellico, ValueRule::BookTypeOnly},
    {"Year Published", Field::Year, 1, kGoodreads},
    {"Original Publication Year", Field::Year, 2, kGoodreads},
    {"Date Read", kSkipped, 0, kGoodreads | kLibraryThing},
    {"Date Added", kSkipped, 0, kGoodreads},
    {"Bookshelves", kSkipped, 0, kGoodreads},
    {"Bookshelves with positions", kSkipped, 0, kGoodreads},
    {"Exclusive Shelf", kSkipped, 0, kGoodreads},
    {"My Review", Field::Description, 1, kGoodreads, ValueRule::BreakTags},
    {"Spoiler", kSkipped, 0, kGoodreads},
    {"Private Notes", kSkipped, 0, kGoodreads},
    {"Read Count", kSkipped, 0, kGoodreads},
    {"Owned Copies", kSkipped, 0, kGoodreads},
    {"Recommended For", kSkipped, 0, kGoodreads},
    {"Recommended By", kSkipped, 0, kGoodreads},
    {"Original Purchase Date", kSkipped, 0, kGoodreads},
    {"Original Purchase Location", kSkipped, 0, kGoodreads},
    {"Condition", kSkipped, 0, kGoodreads | kTellico},
    {"Condition Description", kSkipped, 0, kGoodreads},
    {"BCID", kSkipped, 0, kGoodreads | kLibraryThing},

    // LibraryThing's export (tab-separated, UTF-16).
    {"Sort Character", kSkipped, 0, kLibraryThing},
    {"Primary Author", Field::Author, 1, kLibraryThing},
    {"Primary Author Role", kSkipped, 0, kLibraryThing},
    {"Secondary Author", kSkipped, 0, kLibraryThing},
    {"Secondary Author Roles", kSkipped, 0, kLibraryThing},
    // Its CSV export says "Role" where the tab-separated one says "Roles".
    {"Secondary Author Role", kSkipped, 0, kLibraryThing},
    {"Publication", Field::Publisher, 1, kLibraryThing, ValueRule::PublisherOnly},
    {"Date", Field::Year, 3, kLibraryThing},
    {"Review", Field::Description, 2, kLibraryThing},
    {"Rating", kSkipped, 0, kLibraryThing | kTellico},
    {"Comment", Field::Description, 3, kLibraryThing},
    {"Private Comment", kSkipped, 0, kLibraryThing},
    // Made by LibraryThing from the record itself ("Title by Author (year)"): no description.
    {"Summary", kSkipped, 0, kLibraryThing},
    {"Media", Field::Type, 2, kLibraryThing, ValueRule::BookTypeOnly},
    {"Physical Description", kSkipped, 0, kLibraryThing},
    {"Weight", kSkipped, 0, kLibraryThing},
    {"Height", kSkipped, 0, kLibraryThing},
    {"Thickness", kSkipped, 0, kLibraryThing},
    {"Length", kSkipped, 0, kLibraryThing},
    {"Dimensions", kSkipped, 0, kLibraryThing},
    {"Page Count", Field::Pages, 3, kLibraryThing},
    {"LCCN", kSkipped, 0, kLibraryThing},
    {"Acquired", kSkipped, 0, kLibraryThing},
    {"Date Started", kSkipped, 0, kLibraryThing},
    {"Barcode", kSkipped, 0, kLibraryThing},
    {"Tags", kSkipped, 0, kLibraryThing | kCalibre},
    {"Collections", kSkipped, 0, kLibraryThing},
    {"Languages", kSkipped, 0, kLibraryThing | kCalibre},
    {"Original Languages", kSkipped, 0, kLibraryThing},
    {"LC Classification", kSkipped, 0, kLibraryThing},
    {"ISBNs", Field::ISBN, 2, kLibraryThing},
    {"Subjects", kSkipped, 0, kLibraryThing},
    {"Dewey Decimal", kSkipped, 0, kLibraryThing},
    {"Dewey Wording", kSkipped, 0, kLibraryThing},
    {"Other Call Number", kSkipped, 0, kLibraryThing},
    {"Copies", kSkipped, 0, kLibraryThing},
    {"Source", kSkipped, 0, kLibraryThing},
    {"Entry Date", kSkipped, 0, kLibraryThing},
    {"From Where", kSkipped, 0, kLibraryThing},
    {"OCLC", kSkipped, 0, kLibraryThing},
    {"Work id", kSkipped, 0, kLibraryThing},
    {"Lending Patron", kSkipped, 0, kLibraryThing},
    {"Lending Status", kSkipped, 0, kLibraryThing},
    {"Lending Start", kSkipped, 0, kLibraryThing},
    {"Lending End", kSkipped, 0, kLibraryThing},

    // calibre's catalogue (CSV).
    {"author_sort", kSkipped, 0, kCalibre},
    {"authors", Field::Author, 2, kCalibre},
    {"comments", Field::Description, 4, kCalibre | kTellico},
    {"cover", kSkipped, 0, kCalibre},
    {"formats", kSkipped, 0, kCalibre},
    {"id", kSkipped, 0, kCalibre},
    {"identifiers", kSkipped, 0, kCalibre},
    {"library_name", kSkipped, 0, kCalibre},
    {"pubdate", Field::Year, 4, kCalibre},
    {"series", kSkipped, 0, kCalibre | kTellico},
    {"series_index", kSkipped, 0, kCalibre},
    {"size", kSkipped, 0, kCalibre},
    {"timestamp", kSkipped, 0, kCalibre},
    {"title_sort", kSkipped, 0, kCalibre},
    {"uuid", kSkipped, 0, kCalibre},

    // Tellico's CSV export of a book collection (its fields' titles).
    {"Subtitle", kSkipped, 0, kTellico},
    {"Editor", kSkipped, 0, kTellico},
    {"Edition", kSkipped, 0, kTellico},
    {"Copyright Year", Field::Year, 5, kTellico},
    {"Publication Year", Field::Year, 1, kTellico},
    {"ISBN#", Field::ISBN, 1, kTellico},
    {"LCCN#", kSkipped, 0, kTellico},
    {"Translator", kSkipped, 0, kTellico},
    {"Language", kSkipped, 0, kTellico},
    {"Genre", kSkipped, 0, kTellico},
    {"Keywords", kSkipped, 0, kTellico},
    {"Series Number", kSkipped, 0, kTellico},
    {"Purchase Date", kSkipped, 0, kTellico},
    {"Purchase Price", Field::Price, 1, kTellico},
    {"Signed", kSkipped, 0, kTellico},
    {"Read", kSkipped, 0, kTellico},
    {"Gift", kSkipped, 0, kTellico},
    {"Loaned", kSkipped, 0, kTellico},
    {"Front Cover", kSkipped, 0, kTellico},
    {"Plot Summary", Field::Description, 1, kTellico},
    {"ID", kSkipped, 0, kTellico},
    {"Date Created", kSkipped, 0, kTellico},
    {"Date Modified", kSkipped, 0, kTellico},
};

} // namespace

QLatin1String exporterName(Exporter exporter)
{
    // There is no default case, so that a compiler can warn when an Exporter is added without a
    // name here.
    switch (exporter) {
    case Exporter::Goodreads: return QLatin1String("Goodreads");
    case Exporter::LibraryThing: return QLatin1String("LibraryThing");
    case Exporter::Calibre: return QLatin1String("calibre");
    case Exporter::Tellico: return QLatin1String("Tellico");
    case Exporter::Spreadsheet: break;
    }
    // Reached through Spreadsheet's break, and for a value that is no single flag, such as two
    // joined.
    return QLatin1String("a spreadsheet");
}

// Two kinds of "nothing" can come back: no KnownColumn at all for an empty or unlisted name, and a
// KnownColumn with an empty field for one that is known and skipped. A caller has to tell them
// apart, or skipped columns would be reported as unknown.
std::optional<KnownColumn> knownColumn(QStringView header)
{
    const QString name = foldedName(header);
    if (name.isEmpty())
        return std::nullopt;
    // Asked before the table, so a field's own name wins over an entry spelled the same. Its empty
    // source and rank 0 are what let ImportColumns::report() stay silent about a file with such
    // names only.
    if (const std::optional<Field> field = fieldNamedBy(name))
        return KnownColumn{*field, 0, {}, ValueRule::None};
    for (const Entry &entry : kTable) {
        // The table's names are folded on each lookup, so they can be written as the exporters
        // spell them. ImportColumns::read() pays for this once per header name, not once per
        // record.
        if (foldedName(QString::fromLatin1(entry.name)) == name)
            return KnownColumn{entry.field, entry.rank, entry.source, entry.rule};
    }
    return std::nullopt;
}

// Takes off, in this order, the ="…" wrapper, an ISBN's square brackets and all but the year of a
// date. The wrapper goes first so that what it encloses still meets the other two: ="[0439023483]"
// as an ISBN becomes 0439023483. The wrapper needs three characters because in =" alone the one
// quote would serve as both ends, and the slice would have length -1.
QString asStored(Field field, const QString &value)
{
    // Looked at through a view, so that a value that meets no rule (most of a million rows)
    // is handed back as it is, never copied.
    QStringView text(value);
    // ="…": a spreadsheet's way to keep a value as text (leading zeros and all).
    if (text.size() >= 3 && text.startsWith(u"=\"") && text.endsWith(u'"'))
        text = text.sliced(2, text.size() - 3);
    // Empty brackets leave an empty value, since [] gives sliced(1, 0).
    if (field == Field::ISBN && text.size() >= 2 && text.startsWith(u'[') && text.endsWith(u']'))
        text = text.sliced(1, text.size() - 2);
    // Seven characters is the shortest form handled, yyyy-mm. The length test also keeps at(4)
    // inside the text, and the hyphen test spares plain years the regular expression.
    if (field == Field::Year && text.size() >= 7 && text.at(4) == u'-') {
        static const QRegularExpression date(
            QStringLiteral("^(\\d{4})-\\d{2}(-\\d{2}([T ]\\d{2}:\\d{2}(:\\d{2}(\\.\\d+)?)?"
                           "(Z|[+-]\\d{2}:?\\d{2})?)?)?$"));
        // 2008-09 and 2008-09-14T10:30:00+00:00 both give 2008. A range such as 1998-2001 gets
        // past the test above but not the pattern, which wants two digits and then a hyphen or the
        // end, so it is kept whole.
        if (const QRegularExpressionMatch match = date.match(text.toString()); match.hasMatch())
            text = text.first(4);
    }
    // The steps above only shorten the view, so an equal size proves that nothing was taken off.
    return text.size() == value.size() ? value : text.toString();
}

// Applies the rule found with the column's name. A value that the rule does not fit comes back
// unchanged, except under BookTypeOnly, where it comes back empty.
QString withRule(ValueRule rule, const QString &value)
{
    switch (rule) {
    case ValueRule::None: break;
    case ValueRule::BreakTags: {
        // Without a < there can be no tag, so the regular expression is not run at all.
        if (!value.contains(u'<'))
            return value;
        static const QRegularExpression breakTag(QStringLiteral("<br\\s*/?>"),
                                                 QRegularExpression::CaseInsensitiveOption);
        // replace() changes the string it is called on, hence the copy. <br>, <BR/> and <br />
        // each become one line feed; other tags stay in the text.
        return QString(value).replace(breakTag, QStringLiteral("\n"));
    }
    case ValueRule::PublisherOnly: {
        // The first bracket holding a year ends the publisher; a value without one is kept.
        static const QRegularExpression edition(
            QStringLiteral("^(.*?\\S)\\s*\\([^()]*\\b\\d{4}\\b[^()]*\\)(,.*)?$"),
            QRegularExpression::DotMatchesEverythingOption);
        // "Old Mill Press (1995), Edition: 1, 374 pages" gives "Old Mill Press". In "Old Mill
        // Press (Leeds) (1995)" the first bracket holds no four digits, so "Old Mill Press
        // (Leeds)" is kept. Only a comma or the end may follow the year's bracket, and some text
        // must stand before it: "(1995)" alone is returned as it is.
        if (const QRegularExpressionMatch match = edition.match(value); match.hasMatch())
            return match.captured(1);
        return value;
    }
    case ValueRule::BookTypeOnly: {
        if (value.isEmpty())
            return value;
        const QString wanted = value.trimmed();
        for (const QString &type : TypeList()) {
            // The list's own spelling is returned, not the file's, so differences in case and
            // outer spaces do not reach the record.
            if (type.compare(wanted, Qt::CaseInsensitive) == 0)
                return type;
        }
        // A word that is no book type reads as an empty value instead of an error, which leaves
        // room for a column of lower preference to supply the Type.
        return QString();
    }
    }
    return value;
}

} // namespace shelfmark
