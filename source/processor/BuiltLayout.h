#pragma once

// The one track layout a binary of the plug-in is built for, if any. An LV2
// plug-in's ports are fixed when the host reads its description, so each LV2
// binary is built for one layout, fixes it as it loads, and every instance
// starts in it; the VST3 bundle takes whichever layout a host offers and
// starts in stereo.
namespace orvane::built
{
constexpr int anyLayout = -1;

void fixLayout(int layoutKind) noexcept;
int fixedLayout() noexcept;
} // namespace orvane::built
