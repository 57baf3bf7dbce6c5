#pragma once

// How the messages of a book list's import name its text, in the tool and in the window alike.

#include "FieldNames.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace shelfmark {

// Text from a file, fit for a message on one line: control characters as \xHH, so that a NUL
// or a CR cannot cut or garble the line.
QString shown(QStringView text);
// A header name for a message: shown(), cut at sixty characters with the length of the whole
// name (length; the reader may keep only its start).
QString shownName(const QString &name, qint64 length);
// A field as the tool's CSV, JSON and messages name it.
inline QLatin1String columnName(Field field) { return QLatin1String(fieldNames(field).name); }
// A column or field name as lists and --map spell it: letter case, outer blanks and runs of
// blanks inside do not count.
QString foldedName(QStringView name);
// The field a folded name names, by its name in the tool or its caption in the window.
std::optional<Field> fieldNamedBy(const QString &folded);
// "1 record", "2 records".
QString plural(qint64 count, const char *one, const char *many);

} // namespace shelfmark
