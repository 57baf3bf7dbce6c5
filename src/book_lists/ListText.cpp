/*
 * Makes text from a file fit for import messages, and folds names so that spellings differing in
 * case or blanks compare equal.
 */
#include "ListText.h"

namespace shelfmark {

QString shown(QStringView text)
{
    QString result;
    for (const QChar c : text) {
        // toUpper() applies to the digits alone, so a CR becomes \x0D with a small x.
        if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0))
            result += QStringLiteral("\\x")
                      + QStringLiteral("%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
        else
            result += c;
    }
    return result;
}

QString shownName(const QString &name, qint64 length)
{
    constexpr qsizetype kShown = 60;
    if (length <= kShown)
        return shown(name);
    // Cut before escaping, so no \xHH is split, though escapes can make the result longer than
    // sixty characters.
    return shown(QStringView(name).left(kShown))
           + QStringLiteral("... (%1 characters)").arg(length);
}

QString plural(qint64 count, const char *one, const char *many)
{
    return QStringLiteral("%1 %2").arg(count).arg(QLatin1String(count == 1 ? one : many));
}

QString foldedName(QStringView name) { return name.toString().simplified().toCaseFolded(); }

std::optional<Field> fieldNamedBy(const QString &folded)
{
    for (const FieldNames &names : kFieldNames) {
        // folded must already come from foldedName(): the table's side is case-folded, so a raw
        // "Title" would match nothing.
        if (foldedName(QString::fromLatin1(names.name)) == folded
            || foldedName(QString::fromLatin1(names.caption)) == folded)
            return names.field;
    }
    return std::nullopt;
}

} // namespace shelfmark
