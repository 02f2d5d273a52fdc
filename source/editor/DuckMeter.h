#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// How far the ducking has the echoes down right now: a bar that grows from
// the left as the cut deepens, over the whole of the depth's travel, so that
// one cut reads as the same length whatever depth is set.
class DuckMeter : public juce::Component, public juce::SettableTooltipClient
{
public:
    static constexpr float fullScaleDb = 40.0f; // the deepest depth there is

    DuckMeter();

    // 0, or the negative cut in dB; repaints only when the bar would move.
    void setReductionDb(float reductionDb);
    float getReductionDb() const noexcept { return (float) shownTenths * 0.1f; }

    // The bar's share of the meter, 0 to 1.
    static float fillFor(float reductionDb) noexcept;

    void paint(juce::Graphics&) override;

private:
    int shownTenths = 0;
};
