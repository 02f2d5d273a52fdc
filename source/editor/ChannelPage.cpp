/*
 * Places and shows the six controls of a single channel, and paints the channel table around them.
 * The painting has two forms chosen by the editor's detail flag: a compact list of name, time and
 * feedback, or a five-column table with a highlighted row, captions for the controls and the top
 * view. Row count and names come from the snapshot, the figures from the parameters through raw(),
 * and both share the ids built by id().
 */
#include "ChannelPage.h"

#include "Layouts.h"
#include "ParamIds.h"
#include "PluginEditor.h"
#include "Readouts.h"

namespace
{
const char* id(int c, ParamIds::ChannelField f)
{
    return ParamIds::channelId(c, f);
}
} // namespace

// The channel index serves only to look up the six parameter ids, so an object stays with the
// channel it was built for.
ChannelControls::ChannelControls(juce::AudioProcessorValueTreeState& tree, int c)
    : time(tree, id(c, ParamIds::ChannelField::Time), "Time", {}),
      gain(tree, id(c, ParamIds::ChannelField::Gain), "Gain", {}),
      feedback(tree, id(c, ParamIds::ChannelField::Feedback), "Feedback", {}),
      division(tree, id(c, ParamIds::ChannelField::Division), {}),
      timing(tree, id(c, ParamIds::ChannelField::Timing), {}),
      active(tree, id(c, ParamIds::ChannelField::Active), "ON", "ink")
{
}

void ChannelControls::setVisible(bool shouldBeVisible)
{
    for (auto* c : components())
        c->setVisible(shouldBeVisible);
}

// Fixed editor coordinates, which the captions painted at the end of paintChannelPage must match.
// The toggle spans both selectors: 528 to 588 covers division (528 to 554) and timing (562 to
// 588).
void ChannelControls::layOut()
{
    time.setBounds(828, 418, 104, 104);
    gain.setBounds(938, 418, 104, 104);
    feedback.setBounds(1048, 418, 104, 104);
    division.setBounds(902, 528, 218, 26);
    timing.setBounds(902, 562, 218, 26);
    active.setBounds(1128, 528, 52, 60);
}

//==============================================================================
juce::String ZellwinOrvaneTavrineEditor::channelPageSummaryText() const
{
    return "selected channel  " + juce::String(orvane::channelName(snapshot.speakerKind(), selectedChannel));
}

// The channel voices of an Ambisonics field play on speakers no room has:
// the set is named as virtual.
juce::String ZellwinOrvaneTavrineEditor::channelSetText() const
{
    return orvane::isAmbisonic(snapshot.layoutKind) ? "virtual 7.1.4 channel set" : "7.1.4 channel set";
}

void ZellwinOrvaneTavrineEditor::paintChannelPage(juce::Graphics& g) const
{
    using F = ParamIds::ChannelField;
    using zwui::palette::ink;
    const auto left = juce::Justification::centredLeft;

    if (detail)
    {
        // These positions are the detail row's text offsets added to 262: offset 4 gives 266, 96
        // gives 358, 380 gives 642. A column moves only if both are changed.
        const std::pair<const char*, juce::Rectangle<float>> headers[] {
            { "channel", { 266, 152, 70, 14 } }, { "time", { 358, 152, 70, 14 } }, { "gain", { 458, 152, 70, 14 } },
            { "feedback", { 548, 152, 70, 14 } }, { "tempo", { 642, 152, 100, 14 } },
        };
        for (const auto& [text, area] : headers)
            zwui::drawCaption(g, text, area, left, zwui::palette::inkSoft, 11.5f);
    }
    else
    {
        zwui::drawCaption(g, channelSetText(), { 262, 128, 300, 14 }, left, zwui::palette::inkSoft, 11.5f);
    }

    const int rows = snapshot.speakerCount();
    for (int i = 0; i < rows; ++i)
    {
        const auto row = channelRowBounds(i);
        const int x = row.getX(), y = row.getY(), w = row.getWidth(), h = row.getHeight();
        // The compact list never marks a row, even though selectedChannel keeps its value.
        const bool selected = detail && i == selectedChannel;

        if (selected)
        {
            g.setColour(zwui::withAlphaByte(accent(), 36));
            g.fillRect(row);
        }
        // Drawn after the highlight, on the row's last pixel line, so the tint can't cover it.
        g.setColour(zwui::palette::rule);
        g.fillRect(x, y + h - 1, w, 1);

        g.setColour(ink);
        g.setFont(zwui::figureFont(12.0f, selected));
        g.drawText(orvane::channelName(snapshot.speakerKind(), i), x + 4, y, w - 4, h, left, true);

        const float time = raw(id(i, F::Time));
        const float feedback = raw(id(i, F::Feedback));
        const bool active = raw(id(i, F::Active)) > 0.5f;

        if (detail)
        {
            const float gain = raw(id(i, F::Gain));
            g.setFont(zwui::figureFont(12.0f));
            // An inactive channel loses only its time here; the compact list keeps the time and
            // puts OFF in place of the feedback.
            g.drawText(active ? readouts::milliseconds(time) + " ms" : juce::String("-"), x + 96, y, 90, h, left, true);
            // The unit belongs to the second branch alone: -99 reads "-inf", while -98.5 reads
            // "-98.5 dB".
            g.drawText(gain <= -99.0f ? juce::String("-inf") : juce::String(gain, 1) + " dB", x + 196, y, 84, h, left,
                       true);
            g.drawText(juce::String(juce::roundToInt(feedback)) + " %", x + 286, y, 86, h, left, true);
            g.drawText(readouts::divisionLabel((int) raw(id(i, F::Division))) + " "
                           + readouts::timingName((int) raw(id(i, F::Timing))),
                       x + 380, y, 130, h, left, true);
        }
        else
        {
            g.setFont(zwui::figureFont(11.0f));
            g.drawText(readouts::milliseconds(time) + " ms", x + 60, y, 80, h, left, true);
            g.drawText(active ? juce::String(juce::roundToInt(feedback)) + " %" : juce::String("OFF"), x + 180, y, 70,
                       h, left, true);
        }
    }

    if (detail)
    {
        zwui::drawCaption(g, channelPageSummaryText(), { 828, 403, 300, 14 }, left, ink, 11.0f);
        zwui::drawCaption(g, "division", { 828, 533, 70, 14 }, left, zwui::palette::inkSoft, 11.5f);
        zwui::drawCaption(g, "feel", { 828, 567, 70, 14 }, left, zwui::palette::inkSoft, 11.5f);
        paintTopView(g, topViewBounds());
    }
}
