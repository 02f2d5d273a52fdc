#pragma once

// The hosted bundle set up as bench/BenchCase.h's particles case: 100
// particles with Float motion, through the parameters a host sets.
#include <juce_audio_processors/juce_audio_processors.h>

namespace bench
{
inline void setHostedParticles(juce::AudioPluginInstance& plugin)
{
    for (auto* p : plugin.getParameters())
    {
        const auto name = p->getName(64);
        if (name == "Mode") p->setValueNotifyingHost(p->getValueForText("PARTICLES"));
        if (name == "Particle Count") p->setValueNotifyingHost(p->getValueForText("100"));
        if (name == "Motion") p->setValueNotifyingHost(p->getValueForText("Float"));
        if (name == "Motion Speed") p->setValueNotifyingHost(p->getValueForText("0.35"));
        if (name == "Dry / Wet") p->setValueNotifyingHost(p->getValueForText("50"));
        if (name == "Particle Feedback") p->setValueNotifyingHost(p->getValueForText("30"));
    }
}
} // namespace bench
