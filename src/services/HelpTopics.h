#pragma once

#include <QString>

namespace shelfmark {

class Platform;

// Opens the help at the topic carrying the keyword ("Introduction", "Add", "Search", "Goto",
// "Print", "Display Sort", "Display Type"); does not wait for the viewer.
void ShowHelpTopic(Platform &platform, const QString &keyword);

} // namespace shelfmark
