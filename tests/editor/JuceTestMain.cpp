#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <X11/Xlib.h>

namespace
{
// A bare X server (Xvfb in CI) runs no window manager, so the window-manager
// atoms JUCE looks up without creating do not exist, and JUCE then asks the
// server about atom 0, which ends the process. Making them first gives the
// windows the same footing they have on a desktop.
Display* atomKeeper = nullptr;

void makeWindowManagerAtoms()
{
    if (auto* display = atomKeeper = XOpenDisplay(nullptr))
    {
        for (const char* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING",
                                  "WM_CHANGE_STATE", "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE",
                                  "_NET_WM_STATE_HIDDEN" })
            XInternAtom(display, name, False);
        // Left open for the whole run (and reachable, so it is no leak): a
        // server resets, forgetting its atoms, when its last client leaves.
        XSync(display, False);
    }
}
} // namespace

// The framework's objects need its message manager; the test thread is the
// message thread.
int main(int argc, char** argv)
{
    makeWindowManagerAtoms();
    juce::ScopedJuceInitialiser_GUI juce;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
