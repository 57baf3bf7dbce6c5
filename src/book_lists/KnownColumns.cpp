#include "KnownColumns.h"

#include "FieldNames.h"

#include <QRegularExpression>

namespace shelfmark {
namespace {

struct Entry {
    const char *name;
    std::optional<Field> field;
    int rank;
    const char *source;
};

constexpr std::nullopt_t kSkipped = std::nullopt;

// The header names of the book-list exports people move from, as each documents its format,
// and the names spreadsheets commonly give. Every column of each export is listed, so that a
// file straight from one needs no option; a name two of them write ("Binding", "Comments",
// "Tags") is listed once, under the first. A field's own name and its caption in the window
// (FieldNames) rank 0, before all of these.
constexpr Entry kTable[] = {
    // Spreadsheets.
    {"Number of Pages", Field::Pages, 1, "a spreadsheet"},

    // Goodreads' library export.
    {"Book Id", kSkipped, 0, "Goodreads"},
    {"Author l-f", kSkipped, 0, "Goodreads"},
    {"Additional Authors", kSkipped, 0, "Goodreads"},
    {"ISBN13", Field::ISBN, 1, "Goodreads"},
    {"My Rating", kSkipped, 0, "Goodreads"},
    {"Average Rating", kSkipped, 0, "Goodreads"},
    {"Binding", Field::Type, 1, "Goodreads"},
    {"Year Published", Field::Year, 1, "Goodreads"},
    {"Original Publication Year", Field::Year, 2, "Goodreads"},
    {"Date Read", kSkipped, 0, "Goodreads"},
    {"Date Added", kSkipped, 0, "Goodreads"},
    {"Bookshelves", kSkipped, 0, "Goodreads"},
    {"Bookshelves with positions", kSkipped, 0, "Goodreads"},
    {"Exclusive Shelf", kSkipped, 0, "Goodreads"},
    {"My Review", Field::Description, 1, "Goodreads"},
    {"Spoiler", kSkipped, 0, "Goodreads"},
    {"Private Notes", kSkipped, 0, "Goodreads"},
    {"Read Count", kSkipped, 0, "Goodreads"},
    {"Owned Copies", kSkipped, 0, "Goodreads"},
    {"Recommended For", kSkipped, 0, "Goodreads"},
    {"Recommended By", kSkipped, 0, "Goodreads"},
    {"Original Purchase Date", kSkipped, 0, "Goodreads"},
    {"Original Purchase Location", kSkipped, 0, "Goodreads"},
    {"Condition", kSkipped, 0, "Goodreads"},
    {"Condition Description", kSkipped, 0, "Goodreads"},
    {"BCID", kSkipped, 0, "Goodreads"},

    // LibraryThing's export (tab-separated, UTF-16).
    {"Sort Character", kSkipped, 0, "LibraryThing"},
    {"Primary Author", Field::Author, 1, "LibraryThing"},
    {"Primary Author Role", kSkipped, 0, "LibraryThing"},
    {"Secondary Author", kSkipped, 0, "LibraryThing"},
    {"Secondary Author Roles", kSkipped, 0, "LibraryThing"},
    {"Publication", Field::Publisher, 1, "LibraryThing"},
    {"Date", Field::Year, 3, "LibraryThing"},
    {"Review", Field::Description, 2, "LibraryThing"},
    {"Rating", kSkipped, 0, "LibraryThing"},
    {"Comment", Field::Description, 3, "LibraryThing"},
    {"Private Comment", kSkipped, 0, "LibraryThing"},
    {"Summary", Field::Description, 4, "LibraryThing"},
    {"Media", Field::Type, 2, "LibraryThing"},
    {"Physical Description", kSkipped, 0, "LibraryThing"},
    {"Weight", kSkipped, 0, "LibraryThing"},
    {"Height", kSkipped, 0, "LibraryThing"},
    {"Thickness", kSkipped, 0, "LibraryThing"},
    {"Length", kSkipped, 0, "LibraryThing"},
    {"Dimensions", kSkipped, 0, "LibraryThing"},
    {"Page Count", Field::Pages, 3, "LibraryThing"},
    {"LCCN", kSkipped, 0, "LibraryThing"},
    {"Acquired", kSkipped, 0, "LibraryThing"},
    {"Date Started", kSkipped, 0, "LibraryThing"},
    {"Barcode", kSkipped, 0, "LibraryThing"},
    {"Tags", kSkipped, 0, "LibraryThing"},
    {"Collections", kSkipped, 0, "LibraryThing"},
    {"Languages", kSkipped, 0, "LibraryThing"},
    {"Original Languages", kSkipped, 0, "LibraryThing"},
    {"LC Classification", kSkipped, 0, "LibraryThing"},
    {"ISBNs", Field::ISBN, 2, "LibraryThing"},
    {"Subjects", kSkipped, 0, "LibraryThing"},
    {"Dewey Decimal", kSkipped, 0, "LibraryThing"},
    {"Dewey Wording", kSkipped, 0, "LibraryThing"},
    {"Other Call Number", kSkipped, 0, "LibraryThing"},
    {"Copies", kSkipped, 0, "LibraryThing"},
    {"Source", kSkipped, 0, "LibraryThing"},
    {"Entry Date", kSkipped, 0, "LibraryThing"},
    {"From Where", kSkipped, 0, "LibraryThing"},
    {"OCLC", kSkipped, 0, "LibraryThing"},
    {"Work id", kSkipped, 0, "LibraryThing"},
    {"Lending Patron", kSkipped, 0, "LibraryThing"},
    {"Lending Status", kSkipped, 0, "LibraryThing"},
    {"Lending Start", kSkipped, 0, "LibraryThing"},
    {"Lending End", kSkipped, 0, "LibraryThing"},

    // calibre's catalogue (CSV).
    {"author_sort", kSkipped, 0, "calibre"},
    {"authors", Field::Author, 2, "calibre"},
    {"comments", Field::Description, 5, "calibre"},
    {"cover", kSkipped, 0, "calibre"},
    {"formats", kSkipped, 0, "calibre"},
    {"id", kSkipped, 0, "calibre"},
    {"identifiers", kSkipped, 0, "calibre"},
    {"library_name", kSkipped, 0, "calibre"},
    {"pubdate", Field::Year, 4, "calibre"},
    {"series", kSkipped, 0, "calibre"},
    {"series_index", kSkipped, 0, "calibre"},
    {"size", kSkipped, 0, "calibre"},
    {"timestamp", kSkipped, 0, "calibre"},
    {"title_sort", kSkipped, 0, "calibre"},
    {"uuid", kSkipped, 0, "calibre"},

    // Tellico's CSV export of a book collection (its fields' titles).
    {"Subtitle", kSkipped, 0, "Tellico"},
    {"Editor", kSkipped, 0, "Tellico"},
    {"Edition", kSkipped, 0, "Tellico"},
    {"Copyright Year", Field::Year, 5, "Tellico"},
    {"Publication Year", Field::Year, 1, "Tellico"},
    {"ISBN#", Field::ISBN, 1, "Tellico"},
    {"LCCN#", kSkipped, 0, "Tellico"},
    {"Translator", kSkipped, 0, "Tellico"},
    {"Language", kSkipped, 0, "Tellico"},
    {"Genre", kSkipped, 0, "Tellico"},
    {"Keywords", kSkipped, 0, "Tellico"},
    {"Series Number", kSkipped, 0, "Tellico"},
    {"Purchase Date", kSkipped, 0, "Tellico"},
    {"Purchase Price", Field::Price, 1, "Tellico"},
    {"Signed", kSkipped, 0, "Tellico"},
    {"Read", kSkipped, 0, "Tellico"},
    {"Gift", kSkipped, 0, "Tellico"},
    {"Loaned", kSkipped, 0, "Tellico"},
    {"Front Cover", kSkipped, 0, "Tellico"},
    {"Plot Summary", Field::Description, 1, "Tellico"},
};

// Letter case, outer blanks and runs of blanks inside do not count.
QString folded(QStringView name) { return name.toString().simplified().toCaseFolded(); }

} // namespace

std::optional<KnownColumn> knownColumn(QStringView header)
{
    const QString name = folded(header);
    if (name.isEmpty())
        return std::nullopt;
    for (const FieldNames &names : kFieldNames) {
        if (folded(QString::fromLatin1(names.name)) == name
            || folded(QString::fromLatin1(names.caption)) == name)
            return KnownColumn{names.field, 0, ""};
    }
    for (const Entry &entry : kTable) {
        if (folded(QString::fromLatin1(entry.name)) == name)
            return KnownColumn{entry.field, entry.rank, entry.source};
    }
    return std::nullopt;
}

QString asStored(Field field, const QString &value)
{
    // Looked at through a view, so that a value that meets no rule (most of a million rows)
    // is handed back as it is, never copied.
    QStringView text(value);
    // ="…": a spreadsheet's way to keep a value as text (leading zeros and all).
    if (text.size() >= 3 && text.startsWith(u"=\"") && text.endsWith(u'"'))
        text = text.sliced(2, text.size() - 3);
    if (field == Field::ISBN && text.size() >= 2 && text.startsWith(u'[') && text.endsWith(u']'))
        text = text.sliced(1, text.size() - 2);
    if (field == Field::Year && text.size() >= 7 && text.at(4) == u'-') {
        static const QRegularExpression date(
            QStringLiteral("^(\\d{4})-\\d{2}(-\\d{2}([T ]\\d{2}:\\d{2}(:\\d{2}(\\.\\d+)?)?"
                           "(Z|[+-]\\d{2}:?\\d{2})?)?)?$"));
        if (const QRegularExpressionMatch match = date.match(text.toString()); match.hasMatch())
            text = text.first(4);
    }
    return text.size() == value.size() ? value : text.toString();
}

} // namespace shelfmark
