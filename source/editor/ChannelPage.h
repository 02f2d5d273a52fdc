#pragma once

#include "zwui.h"

#include <array>

// The controls of one output channel, shown beside the channel list in the
// detail window while that channel is selected.
struct ChannelControls
{
    ChannelControls(juce::AudioProcessorValueTreeState& tree, int channelIndex);

    zwui::Knob time;
    zwui::Knob gain;
    zwui::Knob feedback;
    zwui::ChoiceSegment division;
    zwui::ChoiceSegment timing;
    zwui::Toggle active;

    std::array<juce::Component*, 6> components() noexcept
    {
        return { &time, &gain, &feedback, &division, &timing, &active };
    }

    void setVisible(bool shouldBeVisible);
    void layOut();

    JUCE_DECLARE_NON_COPYABLE(ChannelControls)
};
