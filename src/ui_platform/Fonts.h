#pragma once

#include <QFont>

namespace shelfmark {

// The old program's faces and the installed fonts that stand in for them, in one place.
enum class Face { SansSerif, Serif, Arial, TimesNewRoman };

QFont programFont(Face face, qreal points, bool bold = false, bool italic = false);

} // namespace shelfmark
