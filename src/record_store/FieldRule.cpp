/*
 * Brings text to the form a field stores, and checks stored bytes against that form. normalized
 * works on bytes and writes a line break as 13 10, while pastedText works on UTF-16 text and
 * writes it as one newline, so their lengths can differ for the same text. fittingLength and
 * faultAt change nothing and judge a byte by its neighbour.
 */
#include "FieldRule.h"

#include <algorithm>

namespace shelfmark {

QByteArray FieldRule::normalized(QByteArray bytes, qsizetype *nulsDropped)
{
    if (nulsDropped)
        *nulsDropped = 0;
    const auto special = [](char byte) { return byte == '\0' || byte == '\r' || byte == '\n'; };
    // Bytes with none of the three come back as they are, without a second buffer.
    if (std::none_of(bytes.begin(), bytes.end(), special))
        return bytes;
    // Written in place: a lone line end grows to two bytes, so twice the room is enough.
    QByteArray result(bytes.size() * 2, Qt::Uninitialized);
    char *out = result.data();
    qsizetype nuls = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char byte = bytes[i];
        if (byte == '\0') {
            ++nuls;
        } else if (byte == '\r' || byte == '\n') {
            // Skipping the 10 of a pair keeps it one break: 13 13 10 becomes 13 10 13 10.
            if (byte == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
            *out++ = '\r';
            *out++ = '\n';
        } else {
            *out++ = byte;
        }
    }
    result.truncate(out - result.constData());
    if (nulsDropped)
        *nulsDropped = nuls;
    return result;
}

QString FieldRule::pastedText(QStringView text)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isNull())
            continue;
        if (c == u'\r') {
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            result.append(u'\n');
        } else {
            result.append(c);
        }
    }
    return result;
}

qsizetype FieldRule::fittingLength(QByteArrayView bytes, qsizetype width)
{
    if (bytes.size() <= width)
        return bytes.size();
    // For "ab" 13 10 and width 3 the answer is 2. bytes[width] exists, as the size exceeds width
    // here.
    if (width > 0 && bytes[width - 1] == '\r' && bytes[width] == '\n')
        return width - 1;
    return width;
}

QString FieldRule::faultAt(QByteArrayView field, qsizetype index)
{
    const char byte = field[index];
    if (byte == '\0')
        return QStringLiteral("a NUL, which ShelfMark never stores");
    // In 13 13 10 only index 0 is at fault.
    const bool paired = byte == '\r'   ? index + 1 < field.size() && field[index + 1] == '\n'
                        : byte == '\n' ? index > 0 && field[index - 1] == '\r'
                                       : true;
    if (!paired)
        return QStringLiteral("a line break byte outside a 13 10 pair, which ShelfMark never "
                              "writes");
    return QString();
}

} // namespace shelfmark
