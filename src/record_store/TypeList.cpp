/*
 * Holds two fixed lists of text, each a static local inside its function, so it is built on the
 * first call and later calls return the same object. Callers get const references that stay valid
 * until the program ends, and need no copy unless they want to change one.
 */
#include "TypeList.h"

namespace shelfmark {

const QStringList &TypeList()
{
    // An entry's index follows from its line here: "Art" is 3 and "Art & Craft" is 4. Inserting or
    // removing one shifts the index of all that follow.
    static const QStringList types = {
        QStringLiteral("Academic"),
        QStringLiteral("Accounting"),
        QStringLiteral("Annuals"),
        QStringLiteral("Art"),
        QStringLiteral("Art & Craft"),
        QStringLiteral("Bi-Monthly"),
        QStringLiteral("Biography"),
        QStringLiteral("Business"),
        QStringLiteral("Children"),
        QStringLiteral("Classic"),
        QStringLiteral("Coffee Table Book"),
        QStringLiteral("Comics"),
        QStringLiteral("Computer"),
        QStringLiteral("Crime"),
        QStringLiteral("D-I-Y Guide"),
        QStringLiteral("Education"),
        QStringLiteral("Fantasy/Science Fiction"),
        QStringLiteral("Fiction"),
        QStringLiteral("Foreign"),
        QStringLiteral("General"),
        QStringLiteral("Gardening"),
        QStringLiteral("Guidebook"),
        QStringLiteral("Handbook"),
        QStringLiteral("Hobbies"),
        QStringLiteral("Horror"),
        QStringLiteral("Human Resource"),
        QStringLiteral("Humor"),
        QStringLiteral("Information Technology"),
        QStringLiteral("Journal"),
        QStringLiteral("Law"),
        QStringLiteral("Literature"),
        QStringLiteral("Magazine"),
        QStringLiteral("Medicine"),
        QStringLiteral("Management"),
        QStringLiteral("Manuals"),
        QStringLiteral("Miscellaneous"),
        QStringLiteral("Music"),
        QStringLiteral("Nature"),
        QStringLiteral("Non-Fiction"),
        QStringLiteral("Others"),
        QStringLiteral("Pictorial"),
        QStringLiteral("Politics"),
        QStringLiteral("Programming"),
        QStringLiteral("Quarterly"),
        QStringLiteral("Reference"),
        QStringLiteral("Religion"),
        QStringLiteral("Research Paper"),
        QStringLiteral("Romance"),
        QStringLiteral("Self-Improvement"),
        QStringLiteral("Short Stories"),
        QStringLiteral("Supplement"),
        QStringLiteral("Technical"),
        QStringLiteral("Weekly"),
        QStringLiteral("Women's Interest"),
        QStringLiteral("Yearbook"),
    };
    return types;
}

const QStringList &YearList()
{
    // The lambda runs at once, so a loop can fill the list while the static itself stays const.
    static const QStringList years = [] {
        QStringList list;
        // Both ends are included, which gives 21 entries: index 0 is "1980", index 20 is "2000",
        // and a year's index is the year less 1980.
        for (int year = 1980; year <= 2000; ++year)
            list.append(QString::number(year));
        return list;
    }();
    return years;
}

} // namespace shelfmark
