#pragma once

#include "BookRecord.h"

#include <QStringView>

#include <optional>
#include <span>
#include <vector>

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

// The same test as findMatch, made on a field's bytes as the file holds them, so that a walk
// need not decode every record: whether findMatch would find the typed text in the box text of
// those bytes. A byte and a typed character are the same letter when findMatch's own rule says
// so of the character the byte stands for. Line breaks are the exception: the box shows CR LF,
// a lone CR and a lone LF all as one break, so a typed text that holds one is left to findMatch.
class FieldBytesMatch
{
public:
    FieldBytesMatch(const SearchMode &mode, QStringView typed);

    // False when the typed text holds a line break: then only findMatch can tell.
    bool usable() const { return m_usable; }
    // field: the field's bytes, trailing blanks removed (FieldText).
    bool matches(QByteArrayView field) const;

private:
    bool m_wholeField = false;
    bool m_usable = true;
    // The typed text as letters, one for each character.
    std::vector<qint16> m_letters;
    // The typed text holds a character that no byte of the file stands for: nothing matches.
    bool m_impossible = false;
};

} // namespace shelfmark
