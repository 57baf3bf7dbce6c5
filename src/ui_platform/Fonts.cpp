/*
 * Builds the program's fonts from a face, size and style. Each face is a list of families in order
 * of preference, so a missing one falls back to the next.
 */
#include "Fonts.h"

#include <QStringList>

namespace shelfmark {

QFont programFont(Face face, qreal points, bool bold, bool italic)
{
    QFont font;
    switch (face) {
    case Face::SansSerif:
        // The old bitmap sans face; Liberation Sans has the same proportions as its
        // outline successor.
        font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
                          QStringLiteral("DejaVu Sans")});
        break;
    case Face::Serif:
        font.setFamilies({QStringLiteral("Liberation Serif"), QStringLiteral("Times New Roman"),
                          QStringLiteral("DejaVu Serif")});
        break;
    case Face::Arial:
        // The same families as SansSerif, but here Arial itself comes first where it is installed.
        font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans"),
                          QStringLiteral("DejaVu Sans")});
        break;
    case Face::TimesNewRoman:
        font.setFamilies({QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"),
                          QStringLiteral("DejaVu Serif")});
        break;
    }
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

// Marks every property as set without changing its value; the font is taken by value, so the
// caller's own stays as it was.
QFont ownFont(QFont font)
{
    font.setResolveMask(QFont::AllPropertiesResolved);
    return font;
}

} // namespace shelfmark
