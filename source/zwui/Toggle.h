#pragma once

#include "Style.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <vector>

namespace zwui
{

// A lettered switch for one boolean parameter; filled while on.
class Toggle : public juce::ToggleButton
{
public:
    // role: "ink", "accent" or "danger".
    Toggle(juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId, const juce::String& label,
           const juce::String& role);
    // A switch for a setting that is no parameter: it flips itself when
    // clicked, and its owner reads it (onClick, getToggleState).
    Toggle(const juce::String& label, const juce::String& role);
    ~Toggle() override;

    bool isAttached() const noexcept { return attachment != nullptr; }

private:
    std::unique_ptr<juce::ButtonParameterAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Toggle)
};

// A row of adjoining segments for one choice parameter, the current choice lit.
class ChoiceSegment : public juce::Component
{
public:
    // With no labels, a choice parameter's own choice names are used.
    ChoiceSegment(juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId,
                  const juce::StringArray& labels);
    // A choice that is no parameter: a click lights nothing by itself but
    // calls onChoose, and the owner shows what is chosen with setChoice.
    explicit ChoiceSegment(const juce::StringArray& labels);
    ~ChoiceSegment() override;

    std::function<void(int)> onChoose;
    void setChoice(int index);

    int getNumSegments() const noexcept { return (int) segments.size(); }
    juce::TextButton& getSegment(int index) { return *segments[(size_t) index]; }
    bool isAttached() const noexcept { return attachment != nullptr; }

    // A segment's share of the row: wider captions get more room.
    static double weightOf(const juce::String& caption);

    void resized() override;

private:
    void addSegments(const juce::StringArray& captions);
    void showChoice(float plainValue);

    std::vector<std::unique_ptr<juce::TextButton>> segments;
    std::unique_ptr<juce::ParameterAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ChoiceSegment)
};

} // namespace zwui
