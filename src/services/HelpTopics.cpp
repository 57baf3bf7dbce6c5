#include "HelpTopics.h"

#include "../ui_platform/Platform.h"

namespace shelfmark {

void ShowHelpTopic(Platform &platform, const QString &keyword)
{
    platform.showHelpTopic(helpFileName(), HelpKeyCommand, keyword);
}

} // namespace shelfmark
