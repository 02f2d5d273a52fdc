#pragma once

#include "Style.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace zwui
{

// A juce::Slider that drags six times finer while Shift is held.
class Slider : public juce::Slider
{
public:
    using juce::Slider::Slider;

    static constexpr double normalDragPixels = 220.0;
    static constexpr double fineDragPixels = 1320.0;

    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;

private:
    void followShift(const juce::MouseEvent&);
};

// A rotary control for one continuous parameter: the knob, an editable value
// box under it, and an upper-case title at the bottom.
class Knob : public juce::Component
{
public:
    Knob(juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId, const juce::String& title,
         const juce::String& suffix);
    ~Knob() override;

    Slider& getSlider() noexcept { return slider; }
    const juce::String& getTitle() const noexcept { return title; }
    bool isAttached() const noexcept { return attachment != nullptr; }

    void resized() override;
    void paint(juce::Graphics&) override;

private:
    static float captionHeightToFit(const juce::String& text, float width);

    juce::String title;
    Slider slider;
    std::unique_ptr<juce::SliderParameterAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Knob)
};

} // namespace zwui
