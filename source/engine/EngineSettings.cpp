#include "EngineSettings.h"

namespace orvane
{

void applyLinkAll(EngineSettings& settings) noexcept
{
    if (! settings.linkAll)
        return;
    for (int c = 1; c < maxChannels; ++c)
        settings.channels[c].time = settings.channels[0].time;
}

} // namespace orvane
