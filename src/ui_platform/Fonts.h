#pragma once

#include <QFont>

namespace shelfmark {

// The old program's faces and the installed fonts that stand in for them, in one place.
enum class Face { SansSerif, Serif, Arial, TimesNewRoman };

QFont programFont(Face face, qreal points, bool bold = false, bool italic = false);

// The font with every property its own. A widget given a font that sets nothing of its own
// (the application's, or a dialog's that was never set) takes its parent's instead, such as a
// frame's caption font.
QFont ownFont(QFont font);

} // namespace shelfmark
