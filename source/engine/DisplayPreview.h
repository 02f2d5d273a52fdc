#pragma once

#include "EngineDisplay.h"
#include "EngineSettings.h"
#include "Layouts.h"

namespace orvane
{

// The tap time the engine plays for these settings: tempo sync, then wall
// snap at the tap's own distance from the wall; 0..5000 ms.
double effectiveTapTimeMs(const EngineSettings& settings, int tap) noexcept;

// What the engine will show once it runs with these settings, from a motion
// clock at its start: the display of an engine that has not processed a block
// yet (a host that keeps the plug-in suspended while its transport stands).
// The meters read "never measured". Not for the audio thread: it generates a
// particle cloud of its own.
EngineDisplay previewDisplay(const EngineSettings& settings, LayoutKind layout, double sampleRate) noexcept;

} // namespace orvane
