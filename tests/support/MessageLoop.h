#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace testsupport
{
// Runs the message loop until `done` holds, for at most five seconds, so
// timer-driven changes and other threads' progress are waited for however
// loaded the machine is. Returns whether `done` came to hold.
inline bool runMessageLoopUntil(const std::function<bool()>& done)
{
    const auto deadline = juce::Time::getMillisecondCounter() + 5000;
    while (! done())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
    }
    return true;
}
} // namespace testsupport
