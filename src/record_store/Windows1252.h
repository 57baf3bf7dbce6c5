#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace shelfmark {

// The catalogue stores one byte per character in Windows-1252. The five bytes the code page
// leaves undefined map to the C1 controls of the same value, so every byte survives a round trip.
QString decodeWindows1252(QByteArrayView bytes);
// A character the code page cannot hold becomes '?'.
QByteArray encodeWindows1252(QStringView text);

// A field box shows a line break as one "\n"; the file holds it as the two bytes 13, 10.
// A lone 13 or 10 in the file is shown as a line break as well. The box's text becomes field
// bytes by FieldRule: a NUL is left out.
QString boxTextFromField(QByteArrayView bytes);
QByteArray fieldFromBoxText(QStringView text);
// How many bytes fieldFromBoxText() gives: a line break counts two, a NUL none.
int storedLength(QStringView text);

} // namespace shelfmark
