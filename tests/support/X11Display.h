#pragma once

#include <cstdint>
#include <vector>

// The X display the UI tests run on, reached directly where the framework
// cannot help. Kept apart from the tests because Xlib's macros clash with
// the test framework's names.
namespace testsupport
{
// A bare X server (Xvfb in CI) runs no window manager, so the window-manager
// atoms JUCE looks up without creating do not exist, and JUCE then asks the
// server about atom 0, which ends the process. Making them first gives the
// windows the same footing they have on a desktop. Call before JUCE starts.
void makeWindowManagerAtoms();

// What the screen shows in a rectangle, windows of other processes and
// embedded windows included: 0xAARRGGBB per pixel, row by row; empty when
// the area cannot be read.
std::vector<std::uint32_t> grabScreen(int x, int y, int width, int height);
} // namespace testsupport
