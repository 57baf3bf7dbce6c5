#include "SearchMatch.h"

#include <QString>

namespace shelfmark {

std::span<const SearchMode> searchModes()
{
    static const SearchMode modes[] = {
        {"chkTitle", "Title", Field::Title, true, false, false},
        {"chkAuthor", "Author", Field::Author, true, true, false},
        {"chkPublisher", "Publisher", Field::Publisher, true, true, false},
        {"chkISBN", "ISBN", Field::ISBN, true, false, false},
        {"chkDescription", "Description", Field::Description, false, true, true},
        {"chkTitleKey", "Title keyword", Field::Title, false, true, true},
        {"chkAuthorKey", "Author keyword", Field::Author, false, true, true},
        {"chkPublisherKey", "Publisher keyword", Field::Publisher, false, true, true},
    };
    return modes;
}

std::optional<qsizetype> findMatch(const SearchMode &mode, QStringView shown, QStringView typed)
{
    // Letters are compared one to one in their folded case, so a match keeps the length and
    // the place it has in the box, where a change of length (German sharp s to SS) would not.
    if (mode.wholeField) {
        if (shown.compare(typed, Qt::CaseInsensitive) == 0)
            return 0;
        return std::nullopt;
    }
    const qsizetype at = shown.indexOf(typed, 0, Qt::CaseInsensitive);
    if (at < 0)
        return std::nullopt;
    return at;
}

} // namespace shelfmark
