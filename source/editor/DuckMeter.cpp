/*
 * Holds the cut as whole tenths of a decibel and asks for a repaint when that number changes; the
 * bar is drawn from the stored tenths, not from the value passed in.
 */
#include "DuckMeter.h"

#include "zwui.h"

#include <cmath>

DuckMeter::DuckMeter()
{
    setName("duck meter");
    setTooltip("How far the ducking has the echoes down");
    setInterceptsMouseClicks(false, false);
}

float DuckMeter::fillFor(float reductionDb) noexcept
{
    if (! std::isfinite(reductionDb))
        return 0.0f;
    // A cut of -10 dB fills 10 / 40 = 0.25 of the width; a positive value clamps to an empty bar.
    return juce::jlimit(0.0f, 1.0f, -reductionDb / fullScaleDb);
}

void DuckMeter::setReductionDb(float reductionDb)
{
    // A tenth of a decibel is under a pixel at any width the window gives it.
    const int tenths = std::isfinite(reductionDb) ? juce::roundToInt(reductionDb * 10.0f) : 0;
    if (tenths == shownTenths)
        return;
    shownTenths = tenths;
    repaint();
}

void DuckMeter::paint(juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat().reduced(0.5f);
    g.setColour(zwui::palette::rule);
    g.fillRect(area);
    const float fill = fillFor(getReductionDb());
    if (fill > 0.0f)
    {
        g.setColour(zwui::palette::accent);
        g.fillRect(area.withWidth(area.getWidth() * fill));
    }
    g.setColour(zwui::palette::inkSoft);
    g.drawRect(area, 1.0f);
}
