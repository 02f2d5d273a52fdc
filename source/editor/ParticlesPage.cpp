/*
 * Places, captions and paints the particles page in both window sizes. The detail window shows two
 * rows of knobs, two choice segments and the top view; the compact one hides those controls and
 * draws the cloud in their place.
 */
#include "PluginEditor.h"
#include "Readouts.h"

void ZellwinOrvaneTavrineEditor::layOutParticleControls()
{
    zwui::Knob* const firstRow[] { &particlesKnob, &particleTimeKnob, &particleGainKnob, &particleFeedbackKnob,
                                   &particleTimeDivKnob };
    zwui::Knob* const secondRow[] { &particleGainDivKnob, &particlePanDivKnob, &particleDistanceKnob,
                                    &fieldAzimuthKnob, &fieldElevationKnob };
    // Both rows share a pitch of 108 for knobs 100 wide, so the fifth starts at 694 and ends at
    // 794.
    for (int j = 0; j < 5; ++j)
    {
        firstRow[j]->setBounds(262 + 108 * j, 176, 100, 104);
        secondRow[j]->setBounds(262 + 108 * j, 292, 100, 104);
    }
    patternSegment.setBounds(262, 418, 260, 28);
    distributionSegment.setBounds(538, 418, 200, 28);
}

// The count is the one the engine published in the snapshot, while the time is read directly from
// its parameter.
juce::String ZellwinOrvaneTavrineEditor::particleSummaryText() const
{
    return juce::String(snapshot.activeParticles) + " particles  " + readouts::dot() + "  "
           + readouts::milliseconds(raw("particleTime")) + " ms";
}

void ZellwinOrvaneTavrineEditor::paintParticlesPage(juce::Graphics& g) const
{
    const auto left = juce::Justification::centredLeft;
    if (! detail)
    {
        // The controls stay hidden here, so their captions do too; the cloud
        // takes their place, the summary under it.
        const auto cloud = compactCloudBounds();
        paintTopView(g, cloud);
        // The caption starts 2 below the cloud: 126 + 160 + 2 gives 288, and its 16 pixels end at
        // 304, just above the knob row at 306.
        zwui::drawCaption(g, particleSummaryText(), { cloud.getX(), cloud.getBottom() + 2.0f, cloud.getWidth(), 16.0f },
                          juce::Justification::centred, zwui::palette::inkSoft, 11.0f);
        return;
    }

    zwui::drawCaption(g, "pattern", { 262, 404, 200, 12 }, left, zwui::palette::inkSoft, 11.5f);
    zwui::drawCaption(g, "distribution", { 538, 404, 200, 12 }, left, zwui::palette::inkSoft, 11.5f);
    paintTopView(g, topViewBounds());
    zwui::drawCaption(g, particleSummaryText(), { 762, 424, 320, 16 }, left, zwui::palette::inkSoft, 11.0f);
}
