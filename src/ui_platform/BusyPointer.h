#pragma once

#include "Platform.h"

namespace shelfmark {

// The busy pointer from construction until end() or the end of the scope, whichever comes
// first, so that no way out of a long step (a failure included) leaves it on.
class BusyPointer
{
public:
    explicit BusyPointer(Platform &platform) : m_platform(&platform)
    {
        m_platform->setBusyPointer(true);
    }
    ~BusyPointer() { end(); }
    BusyPointer(const BusyPointer &) = delete;
    BusyPointer &operator=(const BusyPointer &) = delete;

    // The normal pointer again, before something is shown or asked.
    void end()
    {
        if (m_platform)
            m_platform->setBusyPointer(false);
        m_platform = nullptr;
    }

private:
    Platform *m_platform;
};

} // namespace shelfmark
