#pragma once

#include "Style.h"

namespace zwui
{

// The strip across the top of the window: compare slots A and B, COPY, a
// status message, two components the owner hands in, and DETAIL at the end.
// The owner gives the buttons their actions.
class TopBar : public juce::Component
{
public:
    TopBar();

    // Lights A for 0, B for 1, neither otherwise.
    void setActiveSlot(int slot);

    // Not owned; added as visible children and placed by the bar.
    void setLeftComponent(juce::Component* component);
    void setRightComponent(juce::Component* component);

    void setStatus(const juce::String& text, bool highlighted);
    const juce::String& getStatusText() const noexcept { return statusText; }
    bool isStatusHighlighted() const noexcept { return statusHighlighted; }
    juce::Rectangle<int> getStatusArea() const noexcept { return statusArea; }


    void resized() override;
    void paint(juce::Graphics&) override;

    // The owner sets their click actions and the DETAIL caption.
    juce::TextButton slotA { "A" };
    juce::TextButton slotB { "B" };
    juce::TextButton copyButton { "COPY" };
    juce::TextButton detailButton { "DETAIL" };

private:
    juce::Component* leftComponent = nullptr;
    juce::Component* rightComponent = nullptr;
    juce::String statusText;
    bool statusHighlighted = false;
    juce::Rectangle<int> statusArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TopBar)
};

} // namespace zwui
