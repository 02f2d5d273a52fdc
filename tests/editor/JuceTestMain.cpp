#include "../support/X11Display.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <cstdlib>

// The framework's objects need its message manager; the test thread is the
// message thread.
// ORVANE_BARE_DISPLAY=1 leaves the display as bare as a fresh virtual server
// is, without the window-manager atoms a desktop has: windows must open there
// too (see EditorOnABareDisplay in CMakeLists.txt).
int main(int argc, char** argv)
{
    if (std::getenv("ORVANE_BARE_DISPLAY") == nullptr)
        testsupport::makeWindowManagerAtoms();
    juce::ScopedJuceInitialiser_GUI juce;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
