/*
 * Forwards the keyword unchanged to the platform, which shows the help.
 */
#include "HelpTopics.h"

#include "Platform.h"

namespace shelfmark {

void ShowHelpTopic(Platform &platform, const QString &keyword) { platform.showHelp(keyword); }

} // namespace shelfmark
