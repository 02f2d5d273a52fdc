#include "../support/X11Display.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

// The framework's objects need its message manager; the test thread is the
// message thread. The plug-in's windows are shown on the display.
int main(int argc, char** argv)
{
    testsupport::makeWindowManagerAtoms();
    juce::ScopedJuceInitialiser_GUI juce;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
