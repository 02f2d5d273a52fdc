#include "TopView.h"

#include "EditorPage.h"
#include "HeadTrackingPanel.h"
#include "Layouts.h"
#include "ParamIds.h"
#include "PluginEditor.h"
#include "Readouts.h"
#include "zwui.h"

#include <array>
#include <cmath>

namespace topview
{
namespace
{
// Voices stand inside the speaker ring, at this share of its radius.
constexpr float voiceRing = 0.72f;

// Higher speakers and voices are drawn nearer the listener, never closer
// than 0.55 of their ring.
float heightPull(float elevationDegrees) noexcept
{
    return 1.0f - juce::jlimit(0.0f, 0.45f, elevationDegrees / 200.0f);
}

// A level from -36 dB (0) to +6 dB (1), the span voice gains live in.
float gainLevel(float linearGain) noexcept
{
    if (! (linearGain > 1.0e-4f))
        return 0.0f;
    return juce::jlimit(0.0f, 1.0f, (20.0f * std::log10(linearGain) + 36.0f) / 42.0f);
}

// An echo level at a speaker from -60 dB (0) to 0 dB (1).
float meterLevel(float db) noexcept
{
    return juce::jlimit(0.0f, 1.0f, (db + 60.0f) / 60.0f);
}

void paintRings(juce::Graphics& g, juce::Point<float> c, float r)
{
    g.setColour(zwui::palette::ink);
    g.drawEllipse(c.x - r, c.y - r, 2.0f * r, 2.0f * r, 1.2f);
    g.setColour(zwui::palette::rule);
    g.drawEllipse(c.x - 0.6f * r, c.y - 0.6f * r, 1.2f * r, 1.2f * r, 1.0f);
}

void paintEchoGlows(juce::Graphics& g, juce::Point<float> c, float r, const DisplaySnapshot& s, juce::Colour accent)
{
    for (int i = 0; i < s.speakerCount(); ++i)
    {
        const auto speaker = orvane::speakerPosition(s.speakerKind(), i);
        const float level = meterLevel(s.wetPeakDb[i]);
        if (! speaker.positional || level <= 0.0f)
            continue;
        const auto p = onPlan(c, speaker.azimuth, speaker.elevation, r);
        const float radius = 5.0f + 9.0f * level;
        // A light halo with a firm ring whose size reads as the level. On
        // headphones the stereo pair's levels light the virtual front left
        // and right, which stand where the pair would; on an Ambisonics
        // field each channel voice lights its virtual speaker.
        g.setColour(accent.withAlpha(0.08f + 0.22f * level));
        g.fillEllipse(p.x - radius, p.y - radius, 2.0f * radius, 2.0f * radius);
        g.setColour(accent.withAlpha(0.55f + 0.45f * level));
        g.drawEllipse(p.x - radius, p.y - radius, 2.0f * radius, 2.0f * radius, 1.6f);
    }
}

// A speaker's name hangs under its dot. The names are drawn last, each on a
// tag of paper, so that no glow, ring or neighbouring dot runs through the
// letters.
struct SpeakerLabel
{
    const char* name = "";
    juce::Point<float> dot;
    juce::Colour colour;
};

struct SpeakerLabels
{
    std::array<SpeakerLabel, orvane::maxChannels> items {};
    int count = 0;

    void add(const char* name, juce::Point<float> dot, juce::Colour colour) noexcept
    {
        if (count < (int) items.size())
            items[(size_t) count++] = { name, dot, colour };
    }
};

void paintLabels(juce::Graphics& g, const SpeakerLabels& labels)
{
    const auto font = zwui::figureFont(10.5f);
    g.setFont(font);
    for (int i = 0; i < labels.count; ++i)
    {
        const auto& label = labels.items[(size_t) i];
        const auto box = juce::Rectangle<float>(label.dot.x - 18.0f, label.dot.y + 4.0f, 36.0f, 13.0f);
        const float width = juce::GlyphArrangement::getStringWidth(font, label.name);
        g.setColour(zwui::palette::paper);
        g.fillRoundedRectangle(juce::Rectangle<float>(width + 4.0f, 11.0f).withCentre(box.getCentre()), 2.0f);
        g.setColour(label.colour);
        g.drawText(label.name, box, juce::Justification::centred, false);
    }
}

void paintSpeakers(juce::Graphics& g, juce::Point<float> c, float r, const DisplaySnapshot& s, SpeakerLabels& labels)
{
    for (int i = 0; i < s.speakerCount(); ++i)
    {
        const auto speaker = orvane::speakerPosition(s.layoutKind, i);
        const auto name = orvane::channelName(s.layoutKind, i);
        if (! speaker.positional)
        {
            // The LFE has no direction: a small mark at the listener, so it
            // never covers the speaker it shares an azimuth with.
            g.setColour(zwui::palette::rule);
            g.fillRect(c.x - 3.0f, c.y - 3.0f, 6.0f, 6.0f);
            labels.add(name, c, zwui::palette::rule);
            continue;
        }
        const auto p = onPlan(c, speaker.azimuth, speaker.elevation, r);
        g.setColour(zwui::palette::ink);
        g.fillEllipse(p.x - 3.5f, p.y - 3.5f, 7.0f, 7.0f);
        labels.add(name, p, zwui::palette::ink);
    }
}

// The speakers a headphone track is rendered through, or an Ambisonics
// field's channel voices play on: hollow and faint, since none of them
// stands in the room. The LFE is left out; it has no
// direction and the head stands where its mark would.
void paintVirtualSpeakers(juce::Graphics& g, juce::Point<float> c, float r, SpeakerLabels& labels)
{
    constexpr auto layout = orvane::surround714;
    for (int i = 0; i < orvane::channelCount(layout); ++i)
    {
        const auto speaker = orvane::speakerPosition(layout, i);
        if (! speaker.positional)
            continue;
        const auto p = onPlan(c, speaker.azimuth, speaker.elevation, r);
        g.setColour(zwui::palette::ink.withAlpha(0.12f));
        g.fillEllipse(p.x - 3.5f, p.y - 3.5f, 7.0f, 7.0f);
        g.setColour(zwui::palette::ink.withAlpha(0.4f));
        g.drawEllipse(p.x - 3.5f, p.y - 3.5f, 7.0f, 7.0f, 1.0f);
        labels.add(orvane::channelName(layout, i), p, zwui::palette::inkSoft.withAlpha(0.6f));
    }
}

juce::Rectangle<float> circle(juce::Point<float> c, float radius) noexcept
{
    return { c.x - radius, c.y - radius, 2.0f * radius, 2.0f * radius };
}

// An Ambisonics field has no speakers to show, only directions: its guide
// is faint, so the echoes stay what the eye finds. The horizon is the ring
// voices at ear level stand on, ticked every 30 degrees and longer every
// 90, with the front marked since no centre speaker shows it. The dashed
// rings are where sources 30 and 60 degrees up land (higher is drawn nearer
// the listener), the cross the zenith above the listener's head.
void paintFieldGuide(juce::Graphics& g, juce::Point<float> c, float r)
{
    const float horizon = r * voiceRing;
    g.setColour(zwui::palette::rule);
    g.drawEllipse(circle(c, r), 1.0f);

    g.setColour(zwui::palette::inkSoft.withAlpha(0.55f));
    g.drawEllipse(circle(c, horizon), 1.0f);
    for (int azimuth = -150; azimuth <= 180; azimuth += 30)
    {
        const float length = azimuth % 90 == 0 ? 8.0f : 4.0f;
        const auto from = onPlan(c, (float) azimuth, 0.0f, horizon);
        const auto to = onPlan(c, (float) azimuth, 0.0f, horizon + length);
        g.drawLine(from.x, from.y, to.x, to.y, 1.0f);
    }
    const auto tip = onPlan(c, 0.0f, 0.0f, horizon + 15.0f);
    juce::Path front;
    front.addTriangle(tip.x, tip.y, tip.x - 3.5f, tip.y + 5.0f, tip.x + 3.5f, tip.y + 5.0f);
    g.fillPath(front);

    g.setColour(zwui::palette::rule);
    const float dashes[] { 3.0f, 3.0f };
    for (const float elevation : { 30.0f, 60.0f })
    {
        juce::Path ring;
        ring.addEllipse(circle(c, horizon * heightPull(elevation)));
        juce::Path dashed;
        juce::PathStrokeType(1.0f).createDashedStroke(dashed, ring, dashes, 2);
        g.fillPath(dashed);
    }
    g.drawLine(c.x - 4.0f, c.y, c.x + 4.0f, c.y, 1.0f);
    g.drawLine(c.x, c.y - 4.0f, c.x, c.y + 4.0f, 1.0f);
}

// Seen from above: ears either side and the nose towards azimuth 0, the
// whole head turned by its yaw (positive to the right, clockwise on the
// plan, as azimuths go).
void paintListenerHead(juce::Graphics& g, juce::Point<float> c, float radius, float yawDegrees)
{
    juce::Graphics::ScopedSaveState turned(g);
    g.addTransform(juce::AffineTransform::rotation(juce::degreesToRadians(yawDegrees), c.x, c.y));

    juce::Path nose;
    nose.addTriangle(c.x - 0.45f * radius, c.y - 0.75f * radius, c.x + 0.45f * radius, c.y - 0.75f * radius, c.x,
                     c.y - 1.6f * radius);
    g.setColour(zwui::palette::ink);
    g.fillPath(nose);

    const auto disc = [c](float dx, float rr) {
        return juce::Rectangle<float>(2.0f * rr, 2.0f * rr).withCentre({ c.x + dx, c.y });
    };
    for (const float side : { -1.0f, 1.0f })
    {
        const auto ear = disc(side * radius, 0.32f * radius);
        g.setColour(zwui::palette::paper);
        g.fillEllipse(ear);
        g.setColour(zwui::palette::ink);
        g.drawEllipse(ear, 1.2f);
    }
    g.setColour(zwui::palette::paper);
    g.fillEllipse(disc(0.0f, radius));
    g.setColour(zwui::palette::ink);
    g.drawEllipse(disc(0.0f, radius), 1.4f);
}

// Pitch and roll do not show on a plan seen from above, so while a tracker
// listens all three angles are printed beside it.
void paintHeadAngles(juce::Graphics& g, juce::Rectangle<float> area, const TopViewScene& scene)
{
    const std::pair<const char*, float> angles[] { { "yaw", scene.headYaw },
                                                   { "pitch", scene.headPitch },
                                                   { "roll", scene.headRoll } };
    auto lines = headAnglesArea(area);
    const float lineHeight = lines.getHeight() / 3.0f;
    for (const auto& [name, angle] : angles)
    {
        auto line = lines.removeFromTop(lineHeight);
        zwui::drawCaption(g, name, line.removeFromLeft(32.0f), juce::Justification::centredLeft,
                          zwui::palette::inkSoft, 9.5f);
        zwui::drawCaption(g, HeadTrackingPanel::degrees(angle), line, juce::Justification::centredLeft,
                          zwui::palette::ink, 9.5f);
    }
}

void paintSelectedTap(juce::Graphics& g, juce::Point<float> c, juce::Point<float> tap, int number, juce::Colour accent)
{
    g.setColour(accent);
    g.drawLine(c.x, c.y, tap.x, tap.y, 1.6f);
    g.fillEllipse(tap.x - 6.5f, tap.y - 6.5f, 13.0f, 13.0f);
    g.setColour(zwui::palette::paper);
    g.setFont(zwui::figureFont(9.5f, true));
    g.drawText(juce::String(number), juce::Rectangle<float>(tap.x - 8.0f, tap.y - 6.0f, 16.0f, 12.0f),
               juce::Justification::centred, false);
}

void paintTaps(juce::Graphics& g, juce::Point<float> c, float r, const TopViewScene& scene)
{
    const auto& s = *scene.snapshot;
    const int selected = juce::jlimit(0, orvane::numTaps - 1, scene.selectedTap);
    for (int t = 0; t < orvane::numTaps; ++t)
    {
        if (t == selected || ! s.tapOn[t])
            continue;
        const auto p = onPlan(c, s.tapAzimuth[t], s.tapElevation[t], r * voiceRing);
        const float level = gainLevel(s.tapGain[t]);
        g.setColour(scene.accent.withAlpha(0.3f));
        g.drawLine(c.x, c.y, p.x, p.y, 1.0f);
        g.setColour(scene.accent.withAlpha(0.45f + 0.45f * level));
        g.fillEllipse(p.x - 4.0f, p.y - 4.0f, 8.0f, 8.0f);
    }

    const bool live = s.tapOn[selected];
    const auto tap = live ? onPlan(c, s.tapAzimuth[selected], s.tapElevation[selected], r * voiceRing)
                          : onPlan(c, scene.selectedAzimuth, scene.selectedElevation, r * voiceRing);
    paintSelectedTap(g, c, tap, selected + 1, scene.accent);
}

// A hundred dots drawn as four paths, one per brightness step: one fill
// each rather than one per particle keeps the view cheap at 24 frames a
// second.
void paintParticles(juce::Graphics& g, juce::Point<float> c, float r, const TopViewScene& scene)
{
    constexpr int steps = 4;
    juce::Path dots[steps];
    const auto& s = *scene.snapshot;
    const float dotScale = juce::jlimit(0.6f, 1.0f, r / 96.0f);
    for (int k = 0; k < s.particlesShown; ++k)
    {
        const float level = gainLevel(s.particleGain[k]);
        const int step = juce::jlimit(0, steps - 1, (int) (level * steps));
        const float d = dotScale * (2.5f + 1.5f * (float) step);
        const auto p = onPlan(c, s.particleAzimuth[k], s.particleElevation[k], r * voiceRing);
        dots[step].addEllipse(p.x - 0.5f * d, p.y - 0.5f * d, d, d);
    }
    for (int step = 0; step < steps; ++step)
    {
        if (dots[step].isEmpty())
            continue;
        g.setColour(scene.accent.withAlpha(0.35f + 0.65f * (float) step / (float) (steps - 1)));
        g.fillPath(dots[step]);
    }
}
} // namespace

float ringRadius(juce::Rectangle<float> area) noexcept
{
    return juce::jmax(0.0f, juce::jmin(0.4f * juce::jmin(area.getWidth(), area.getHeight()),
                                       0.5f * area.getHeight() - 18.0f));
}

juce::Point<float> onPlan(juce::Point<float> centre, float azimuthDegrees, float elevationDegrees,
                          float radius) noexcept
{
    const auto a = (float) ((double) azimuthDegrees * juce::MathConstants<double>::pi / 180.0);
    const float reach = radius * heightPull(elevationDegrees);
    return { centre.x + std::sin(a) * reach, centre.y - std::cos(a) * reach };
}

float headRadius(juce::Rectangle<float> area) noexcept
{
    return juce::jlimit(7.0f, 11.0f, 0.11f * ringRadius(area));
}

juce::Rectangle<float> headAnglesArea(juce::Rectangle<float> area) noexcept
{
    return { area.getX(), area.getBottom() - 39.0f, 72.0f, 39.0f };
}

juce::Rectangle<float> paintedArea(juce::Rectangle<float> area) noexcept
{
    return area.withTop(area.getY() - 3.0f).expanded(2.0f);
}

juce::String caption(const TopViewScene& scene)
{
    const auto kind = scene.snapshot != nullptr ? scene.snapshot->layoutKind : orvane::stereo;
    const auto view = "top view  " + readouts::dot() + "  ";
    if (scene.headphones)
        return view + "headphones, virtual 7.1.4";
    if (orvane::isAmbisonic(kind))
    {
        // The channel page draws the virtual set its voices play on.
        const auto speakers = scene.page == channelsPage ? ", virtual 7.1.4" : "";
        return view + readouts::formatName(kind) + speakers;
    }
    return "top view";
}

void paint(juce::Graphics& g, juce::Rectangle<float> area, const TopViewScene& scene)
{
    jassert(scene.snapshot != nullptr);
    const auto c = area.getCentre();
    const float r = ringRadius(area);
    const bool field = orvane::isAmbisonic(scene.snapshot->layoutKind);

    // A field's channel page shows the virtual set its voices play on, drawn
    // as headphones draw theirs; its other pages show directions only.
    if (field && scene.page != channelsPage)
        paintFieldGuide(g, c, r);
    else
        paintRings(g, c, r);
    zwui::drawCaption(g, caption(scene), { area.getX(), area.getY() - 2.0f, area.getWidth(), 14.0f },
                      juce::Justification::centredLeft, zwui::palette::inkSoft, 10.5f);

    if (scene.page == channelsPage)
        paintEchoGlows(g, c, r, *scene.snapshot, scene.accent);
    SpeakerLabels labels;
    if (scene.headphones)
    {
        paintVirtualSpeakers(g, c, r, labels);
        paintListenerHead(g, c, headRadius(area), scene.headYaw);
        if (scene.headTracking)
            paintHeadAngles(g, area, scene);
    }
    else if (field)
    {
        if (scene.page == channelsPage)
            paintVirtualSpeakers(g, c, r, labels);
    }
    else
    {
        paintSpeakers(g, c, r, *scene.snapshot, labels);
    }
    paintLabels(g, labels);

    if (scene.page == tapsPage)
        paintTaps(g, c, r, scene);
    else if (scene.page == particlesPage)
        paintParticles(g, c, r, scene);
}
} // namespace topview

//==============================================================================
// The editor's view: its snapshot, page and selection, and the selected tap's
// own settings for when the engine shows no taps.
void ZellwinOrvaneTavrineEditor::paintTopView(juce::Graphics& g, juce::Rectangle<float> area) const
{
    TopViewScene scene;
    scene.snapshot = &snapshot;
    scene.page = page;
    scene.selectedTap = selectedTap;
    scene.selectedAzimuth = raw(ParamIds::tapId(selectedTap, ParamIds::TapField::Azimuth));
    scene.selectedElevation = raw(ParamIds::tapId(selectedTap, ParamIds::TapField::Elevation));
    scene.accent = accent();
    scene.headphones = snapshot.layoutKind == orvane::stereo && juce::roundToInt(raw("output")) == 1;
    if (scene.headphones && snapshot.headTurnActive)
    {
        scene.headYaw = snapshot.headYaw;
        scene.headPitch = snapshot.headPitch;
        scene.headRoll = snapshot.headRoll;
    }
    scene.headTracking = scene.headphones && headTrackingPanel.isTrackingOn();
    topview::paint(g, area, scene);
}
