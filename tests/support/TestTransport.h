#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// The host's transport as a test moves it: playing or stopped, at a position
// on the timeline in samples.
class TestTransport : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying(playing);
        info.setTimeInSamples(position);
        return info;
    }

    bool playing = false;
    juce::int64 position = 0;
};
