#pragma once

#include "DisplaySnapshot.h"

#include <juce_graphics/juce_graphics.h>

// The plan of the listening room: the listener at the centre, the speakers
// of the layout round a ring (on an Ambisonics field, which has none, a
// guide to directions), and what the engine is doing in it, live: the
// echo level at each speaker on the channel page, every tap that sounds on
// the tap page, the particle cloud on the particles page. It draws from a
// snapshot only, so it needs no window and no processor.
struct TopViewScene
{
    const DisplaySnapshot* snapshot = nullptr;
    int page = 0;
    int selectedTap = 0;
    // The selected tap's own settings, drawn while the engine shows no taps
    // (another mode plays, or the tap is off).
    float selectedAzimuth = 0.0f;
    float selectedElevation = 0.0f;
    juce::Colour accent;
    // A stereo track played on headphones: the listener's head at the centre
    // and the virtual 7.1.4 set the echoes are rendered through, faint, in
    // place of the stereo pair.
    bool headphones = false;
    // On headphones, where the listener's head faces (degrees: yaw positive
    // to the right, pitch up, roll to the right shoulder): the head is drawn
    // turned by its yaw, the echoes staying where they are in the room.
    float headYaw = 0.0f;
    float headPitch = 0.0f;
    float headRoll = 0.0f;
    // A head tracker listens: the three angles are printed in a corner.
    bool headTracking = false;
};

namespace topview
{
// Radius of the speaker ring: 0.4 of the area's smaller side, less where the
// labels under the lowest speaker would otherwise leave the area.
float ringRadius(juce::Rectangle<float> area) noexcept;

// Where a direction lands on the plan: azimuth 0 ahead (up), positive to the
// right; higher sources are drawn nearer the listener.
juce::Point<float> onPlan(juce::Point<float> centre, float azimuthDegrees, float elevationDegrees,
                          float radius) noexcept;

// The listener's head drawn on headphones, centred in the area; its nose
// points ahead, up, and turns with the head's yaw.
float headRadius(juce::Rectangle<float> area) noexcept;

// The corner the head's angles are printed in while a tracker listens:
// bottom left, clear of the ring and its labels.
juce::Rectangle<float> headAnglesArea(juce::Rectangle<float> area) noexcept;

// The line over the view: "top view", and what it is seen through when no
// speakers of the track are drawn (headphones, an Ambisonics field).
juce::String caption(const TopViewScene&);

// Everything the drawing may touch, for repainting the view alone.
juce::Rectangle<float> paintedArea(juce::Rectangle<float> area) noexcept;

void paint(juce::Graphics&, juce::Rectangle<float> area, const TopViewScene&);
} // namespace topview
