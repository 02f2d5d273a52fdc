#include "Layouts.h"
#include "ParamIds.h"
#include "PluginEditor.h"

#include <cmath>

namespace
{
// Higher speakers and taps are drawn nearer the listener, never closer than
// 0.55 of the ring.
float heightPull(float elevationDegrees)
{
    return 1.0f - juce::jlimit(0.0f, 0.45f, elevationDegrees / 200.0f);
}

juce::Point<float> onPlan(float cx, float cy, float azimuthDegrees, float radius)
{
    const auto a = (float) ((double) azimuthDegrees * juce::MathConstants<double>::pi / 180.0);
    return { cx + std::sin(a) * radius, cy - std::cos(a) * radius };
}
} // namespace

void ZellwinOrvaneTavrineEditor::paintTopView(juce::Graphics& g, juce::Rectangle<float> area) const
{
    const float cx = area.getCentreX();
    const float cy = area.getCentreY();
    const float r = 0.4f * juce::jmin(area.getWidth(), area.getHeight());

    g.setColour(zwui::palette::ink);
    g.drawEllipse(cx - r, cy - r, 2.0f * r, 2.0f * r, 1.2f);
    g.setColour(zwui::palette::rule);
    g.drawEllipse(cx - 0.6f * r, cy - 0.6f * r, 1.2f * r, 1.2f * r, 1.0f);

    zwui::drawCaption(g, "top view", { area.getX(), area.getY() - 2.0f, area.getWidth(), 14.0f },
                      juce::Justification::centredLeft, zwui::palette::inkSoft, 10.5f);

    const int speakers = juce::jmax(1, snapshot.numChannels);
    for (int i = 0; i < speakers; ++i)
    {
        const auto speaker = orvane::speakerPosition(snapshot.layoutKind, i);
        const auto p = onPlan(cx, cy, speaker.azimuth, r * heightPull(speaker.elevation));
        g.setColour(speaker.positional ? zwui::palette::ink : zwui::palette::rule);
        g.fillEllipse(p.x - 3.5f, p.y - 3.5f, 7.0f, 7.0f);
        g.setFont(zwui::figureFont(10.5f));
        g.drawText(orvane::channelName(snapshot.layoutKind, i),
                   juce::Rectangle<float>(p.x - 18.0f, p.y + 4.0f, 36.0f, 13.0f), juce::Justification::centred,
                   false);
    }

    if (page != tapsPage)
        return;

    const float az = raw(ParamIds::tapId(selectedTap, ParamIds::TapField::Azimuth));
    const float el = raw(ParamIds::tapId(selectedTap, ParamIds::TapField::Elevation));
    const auto tap = onPlan(cx, cy, az, r * 0.72f * heightPull(el));

    g.setColour(accent());
    g.drawLine(cx, cy, tap.x, tap.y, 1.6f);
    g.fillEllipse(tap.x - 6.5f, tap.y - 6.5f, 13.0f, 13.0f);

    g.setColour(zwui::palette::paper);
    g.setFont(zwui::figureFont(9.5f, true));
    g.drawText(juce::String(selectedTap + 1), juce::Rectangle<float>(tap.x - 8.0f, tap.y - 6.0f, 16.0f, 12.0f),
               juce::Justification::centred, false);
}
