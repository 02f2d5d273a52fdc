/*
 * Builds, shows and places the controls of a single tap, and paints the page with the whole tap
 * grid. The controls bind to the parameter tree through ids made from the tap index, while
 * painting reads those parameters back raw and takes the tap times from the editor's snapshot. The
 * captions are painted by the editor, not by the controls, so the coordinates in layOut and
 * paintTapPage have to be kept in step.
 */
#include "TapPage.h"

#include "ParamIds.h"
#include "Parameters.h"
#include "PluginEditor.h"
#include "Readouts.h"

namespace
{
const char* id(int t, ParamIds::TapField f)
{
    return ParamIds::tapId(t, f);
}
} // namespace

TapControls::TapControls(juce::AudioProcessorValueTreeState& tree, int t)
    : time(tree, id(t, ParamIds::TapField::Time), "Time", {}),
      gain(tree, id(t, ParamIds::TapField::Gain), "Gain", {}),
      feedback(tree, id(t, ParamIds::TapField::Feedback), "Feedback", {}),
      azimuth(tree, id(t, ParamIds::TapField::Azimuth), "Azimuth", {}),
      elevation(tree, id(t, ParamIds::TapField::Elevation), "Elevation", {}),
      distance(tree, id(t, ParamIds::TapField::Distance), "Distance", {}),
      division(tree, id(t, ParamIds::TapField::Division), {}),
      timing(tree, id(t, ParamIds::TapField::Timing), {}),
      on(tree, id(t, ParamIds::TapField::On), "ON", "ink")
{
    // Items must be in the box before the attachment is made, because the attachment selects the
    // parameter's current entry as it is constructed. Ids start at 1 since a ComboBox keeps 0 for
    // no selection.
    routing.addItemList(Parameters::routingChoiceNames(), 1);
    routingAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment>(
        tree, id(t, ParamIds::TapField::Routing), routing);
}

void TapControls::setVisible(bool shouldBeVisible)
{
    // Goes through components(), so a control added to the struct but not to that array would keep
    // its old visibility.
    for (auto* c : components())
        c->setVisible(shouldBeVisible);
}

void TapControls::layOut()
{
    zwui::Knob* const knobs[] { &time, &gain, &feedback, &azimuth, &elevation, &distance };
    // Knobs are 100 px wide at a 108 px pitch, leaving 8 px gaps; the sixth spans x 802 to 902.
    for (int j = 0; j < 6; ++j)
        knobs[j]->setBounds(262 + 108 * j, 424, 100, 104);
    routing.setBounds(262, 548, 220, 26);
    division.setBounds(498, 548, 200, 26);
    timing.setBounds(714, 548, 190, 26);
    on.setBounds(918, 548, 74, 26);
}

//==============================================================================
void ZellwinOrvaneTavrineEditor::paintTapPage(juce::Graphics& g) const
{
    using F = ParamIds::TapField;
    const auto left = juce::Justification::centredLeft;
    const auto tint = zwui::withAlphaByte(accent(), 41);

    for (int t = 0; t < ParamIds::numTaps; ++t)
    {
        // Cell geometry comes from tapCellBounds in both window sizes; only the text inset and the
        // angle line below depend on detail.
        const auto cell = tapCellBounds(t).toFloat();
        const float x = cell.getX(), y = cell.getY(), w = cell.getWidth();
        const bool selected = t == selectedTap;
        const bool on = raw(id(t, F::On)) > 0.5f;

        g.setColour(selected ? accent() : zwui::palette::paper);
        g.fillRect(cell);
        // The tint goes over the paper fill, so it must follow it. A selected cell skips it, being
        // filled with the accent already, and tells on from off by its text alone.
        if (on && !selected)
        {
            g.setColour(tint);
            g.fillRect(cell);
        }
        g.setColour(selected ? accent() : zwui::palette::ink);
        g.drawRect(cell, selected ? 1.8f : 1.0f);

        g.setColour(selected ? zwui::palette::paper : (on ? zwui::palette::ink : zwui::palette::inkSoft));
        g.setFont(zwui::figureFont(13.0f, true));
        g.drawText(juce::String(t + 1), juce::Rectangle<float>(x + 6, y + 3, w - 6, 18), left, true);

        // Leaves room for the tap number, up to two digits, in the same row before the time.
        const float p = detail ? 32.0f : 26.0f;
        g.setFont(zwui::figureFont(detail ? 11.5f : 10.5f));
        g.drawText(on ? readouts::milliseconds(snapshot.tapTimesMs[t]) + " ms" : juce::String("off"),
                   juce::Rectangle<float>(x + p, y + 3, w - p, 17), left, true);

        if (detail)
        {
            g.setFont(zwui::figureFont(11.0f));
            // Whole degrees, azimuth first: -30.4 and 15.2 read as -30 and 15.
            g.drawText(juce::String(juce::roundToInt(raw(id(t, F::Azimuth)))) + readouts::degree() + " / "
                           + juce::String(juce::roundToInt(raw(id(t, F::Elevation)))) + readouts::degree(),
                       juce::Rectangle<float>(x + 6, y + 26, w - 6, 14), left, true);
        }
    }

    if (detail)
    {
        paintTopView(g, topViewBounds());
        zwui::drawCaption(g, "selected tap  " + juce::String(selectedTap + 1), { 262, 395, 300, 16 }, left,
                          zwui::palette::ink, 11.0f);
        // These three captions share their x with the boxes placed by layOut (262, 498, 714) and
        // end at y 547, just above the boxes at 548.
        zwui::drawCaption(g, "routing", { 262, 533, 200, 14 }, left, zwui::palette::inkSoft, 11.5f);
        zwui::drawCaption(g, "division", { 498, 533, 200, 14 }, left, zwui::palette::inkSoft, 11.5f);
        zwui::drawCaption(g, "feel", { 714, 533, 200, 14 }, left, zwui::palette::inkSoft, 11.5f);
    }
}
