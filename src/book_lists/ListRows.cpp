/*
 * Turns one CSV row into a catalogue record, working field by field rather than column by column.
 * For each field, valueFor() picks a column's text, which is composed, encoded and normalised
 * before its size is checked against the field's width, each step taking the result of the one
 * before. Problems gather as notes while the loop goes on, and the outcome is worked out from
 * those notes at the end, so one pass can report the troubles of several fields. Only an empty row
 * or one with too many values returns before the record is touched.
 */
#include "ListRows.h"

#include "FieldNames.h"
#include "FieldRule.h"
#include "KnownColumns.h"
#include "ListText.h"
#include "Windows1252.h"

#include <algorithm>

namespace shelfmark {
namespace {

// The first character of text that Windows-1252 cannot hold, or a null QString; count
// receives how many there are.
QString unstorableCharacter(const QString &text, const QByteArray &encoded, qint64 &count)
{
    count = 0;
    if (!encoded.contains('?'))
        return QString();
    const QString stored = decodeWindows1252(encoded);
    QString first;
    for (qsizetype i = 0, j = 0; i < text.size() && j < stored.size(); ++i, ++j) {
        // A surrogate pair is two units of text but one byte of encoded, so i moves two places for
        // j's one; otherwise the text after the pair would be compared out of step.
        const bool pair =
            text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        if (stored[j] != text[i]) {
            if (first.isNull())
                first = text.mid(i, pair ? 2 : 1);
            ++count;
        }
        i += pair ? 1 : 0;
    }
    return first;
}

QString described(const QString &character)
{
    // At least four hex digits are written: U+0142 keeps its zero, while the pair D83D DE00 gives
    // U+1F600.
    const char32_t code = character.size() == 2
                              ? QChar::surrogateToUcs4(character.at(0), character.at(1))
                              : character.at(0).unicode();
    return QStringLiteral("\"%1\" (U+%2)")
        .arg(shown(character),
             QStringLiteral("%1").arg(uint(code), 4, 16, QLatin1Char('0')).toUpper());
}

// text in NFC: text itself, or the composed form kept in storage. NFC changes nothing in text
// without a combining mark or a character that composes, all of which lie from U+0300 up.
const QString &composed(const QString &text, QString &storage)
{
    // The reference returned is to text or to storage, so both must outlive its use.
    for (const QChar c : text) {
        if (c.unicode() >= 0x300) {
            storage = text.normalized(QString::NormalizationForm_C);
            return storage;
        }
    }
    return text;
}

// Whether every value of the row is empty and none is quoted: a row of delimiters only, as
// spreadsheets leave below the data (--csv quotes the first value of an empty record).
bool isEmptyRow(const CsvRow &row)
{
    return !row.quoted && row.cut.isEmpty()
           && std::all_of(row.values.cbegin(), row.values.cend(),
                          [](const QString &value) { return value.isEmpty(); });
}

// The value field takes from the row: the first of its columns that is not empty, as people's
// files hold it; column is set to where it came from, or -1. A binding that is no book type
// counts as empty, and is told in notes.
QString valueFor(const CsvRow &row, const ImportColumns &columns, Field field, qsizetype &column,
                 QList<RowNote> &notes)
{
    // Stays -1 only when none of the field's columns lies within the row, as can happen in a short
    // one.
    column = -1;
    for (const qsizetype c : columns.sourcesOf(field)) {
        if (c >= row.values.size())
            continue;
        const QString &given = row.values.at(c);
        const ValueRule rule = columns.ruleOf(c);
        QString value = asStored(field, rule == ValueRule::None ? given : withRule(rule, given));
        if (rule == ValueRule::BookTypeOnly && value.isEmpty() && !given.isEmpty())
            notes.append(
                {RowNote::Kind::NotABookType, int(c), field, 1,
                 QStringLiteral("\"%1\" is no book type; Type left empty").arg(shown(given))});
        // The first column reached is kept even when empty, which tells an empty value from a
        // missing one. With column 3 empty and "1998" in column 5, column goes from 3 to 5; were
        // both empty, it would stay 3.
        if (!value.isEmpty() || column < 0) {
            column = c;
            if (!value.isEmpty())
                return value;
        }
    }
    return QString();
}

} // namespace

QString rowPlace(qint64 number, int line, int column)
{
    if (column < 0)
        return QStringLiteral("record %1 (line %2)").arg(number).arg(line);
    return QStringLiteral("record %1 (line %2, column %3)").arg(number).arg(line).arg(column + 1);
}

RowShape recordFromRow(const CsvRow &row, const ImportColumns &columns, const ListOptions &options,
                       BookRecord &record, QList<RowNote> &notes)
{
    notes.clear();
    // Tested before the number of values, so a row of bare delimiters longer than the header is
    // skipped, not refused.
    if (isEmptyRow(row))
        return RowShape::Empty;
    if (row.count > columns.count()) {
        notes.append({RowNote::Kind::TooManyValues, -1, std::nullopt, 1,
                      QStringLiteral("%1 values where the header has %2; not written")
                          .arg(row.count)
                          .arg(columns.count())});
        return RowShape::Refused;
    }
    // From here on record is overwritten even if the row ends up Refused, so its content counts
    // only for Record and Short.
    record.clear();
    for (qsizetype c = 0; c < row.values.size(); ++c) {
        if (columns.isUnnamed(c) && !row.values.at(c).isEmpty() && !options.ignoreUnknown)
            notes.append({RowNote::Kind::UnderNoHeader, int(c), std::nullopt, 1,
                          QStringLiteral("a value under no header; not written")});
    }
    for (const FieldNames &names : kFieldNames) {
        const Field field = names.field;
        qsizetype c = -1;
        const QString found = valueFor(row, columns, field, c, notes);
        if (c < 0)
            continue;
        const int width = fieldWidth(field);
        const auto note = [&](RowNote::Kind kind, const QString &text, qint64 count = 1) {
            notes.append({kind, int(c), field, count, columnName(field) + u' ' + text});
        };
        const auto cut = std::find_if(row.cut.cbegin(), row.cut.cend(),
                                      [&](const auto &entry) { return entry.first == c; });
        // An entry of cut pairs a column with the full length of its value, of which found comes
        // from the start alone. The refusal ends this field's turn, not the loop, so later fields
        // are still checked.
        if (cut != row.cut.cend() && !options.cutLongFields) {
            note(RowNote::Kind::TooLong, QStringLiteral("is %1 characters, more than its %2 "
                                                        "bytes; not written")
                                             .arg(cut->second)
                                             .arg(width));
            continue;
        }
        QString composedValue;
        // Composing has to come before encoding: "e" followed by U+0301 becomes the single
        // character U+00E9, which Windows-1252 holds, while the bare combining mark would count as
        // unstorable.
        const QString &value = composed(found, composedValue);
        QByteArray encoded = encodeWindows1252(value);
        qint64 unstorable = 0;
        const QString bad = unstorableCharacter(value, encoded, unstorable);
        if (!bad.isNull()) {
            if (!options.replaceUnstorable) {
                note(RowNote::Kind::Unstorable,
                     QStringLiteral("holds %1, which a catalogue cannot store (Windows-1252); "
                                    "not written")
                         .arg(described(bad)),
                     unstorable);
                continue;
            }
            note(RowNote::Kind::Replaced,
                 QStringLiteral("holds %1; stored as \"?\"").arg(described(bad)), unstorable);
        }
        qsizetype nuls = 0;
        // The width is compared with these bytes, not with the text, because normalising changes
        // the length: NULs go, and a lone LF grows to CR LF.
        const QByteArray bytes = FieldRule::normalized(std::move(encoded), &nuls);
        if (nuls > 0)
            note(RowNote::Kind::NulsLeftOut,
                 QStringLiteral("holds %1, left out").arg(plural(nuls, "NUL", "NULs")), nuls);
        if (bytes.size() > width || cut != row.cut.cend()) {
            if (options.cutLongFields) {
                note(RowNote::Kind::Cut,
                     QStringLiteral("is %1 %2; cut to its %3")
                         .arg(cut != row.cut.cend() ? cut->second : bytes.size())
                         .arg(QLatin1String(cut != row.cut.cend() ? "characters" : "bytes"))
                         .arg(FieldRule::fittingLength(bytes, width)));
            } else {
                // Only values read whole get here, since cut ones were refused above, so
                // bytes.size() is the full length.
                note(RowNote::Kind::TooLong, QStringLiteral("is %1 bytes, more than its %2; not "
                                                            "written")
                                                 .arg(bytes.size())
                                                 .arg(width));
            }
        }
        record.SetField(field, bytes);
    }
    // refuses() goes by the order of RowNote::Kind: TooLong refuses the row, while Cut and
    // Replaced, which come after Unstorable, let it through.
    if (std::any_of(notes.cbegin(), notes.cend(), [](const RowNote &n) { return n.refuses(); }))
        return RowShape::Refused;
    return row.count < columns.count() ? RowShape::Short : RowShape::Record;
}

} // namespace shelfmark
