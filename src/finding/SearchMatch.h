#pragma once

#include "BookRecord.h"

#include <QStringView>

#include <optional>
#include <span>

namespace shelfmark {

// One way of searching: a check box of frmSearch, the field it looks at, and how.
struct SearchMode {
    const char *box;     // the check box: "chkTitle"
    const char *caption; // "Title"
    Field field;
    bool wholeField;   // the whole field must equal the text; otherwise it must contain it
    bool stepping;     // asks after each match whether to go on; otherwise stops at the first
    bool keywordTitle; // the "no more record" notice at the last record is titled "Lorekeep: Books"
};

// The eight modes in the order in which the command looks for the one in force.
std::span<const SearchMode> searchModes();

// Where the typed text matches the text a field box shows, letter case ignored: the start of
// the match (0 for a whole field), or none. The match is as long as the typed text.
std::optional<qsizetype> findMatch(const SearchMode &mode, QStringView shown, QStringView typed);

} // namespace shelfmark
