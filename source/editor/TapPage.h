#pragma once

#include "zwui.h"

#include <array>
#include <memory>

// The controls of one tap, shown under the tap grid in the detail window
// while that tap is selected.
struct TapControls
{
    TapControls(juce::AudioProcessorValueTreeState& tree, int tapIndex);

    zwui::Knob time;
    zwui::Knob gain;
    zwui::Knob feedback;
    zwui::Knob azimuth;
    zwui::Knob elevation;
    zwui::Knob distance;
    juce::ComboBox routing;
    // Declared after its box, so it lets go of the box before the box goes.
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> routingAttachment;
    zwui::ChoiceSegment division;
    zwui::ChoiceSegment timing;
    zwui::Toggle on;

    std::array<juce::Component*, 10> components() noexcept
    {
        return { &time, &gain, &feedback, &azimuth, &elevation, &distance, &routing, &division, &timing, &on };
    }

    void setVisible(bool shouldBeVisible);
    void layOut();

    JUCE_DECLARE_NON_COPYABLE(TapControls)
};
