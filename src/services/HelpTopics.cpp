#include "HelpTopics.h"

#include "Platform.h"

namespace shelfmark {

void ShowHelpTopic(Platform &platform, const QString &keyword)
{
    platform.showHelpTopic(helpFileName(), HelpKeyCommand, keyword);
}

} // namespace shelfmark
