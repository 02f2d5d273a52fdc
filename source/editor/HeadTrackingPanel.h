#pragma once

#include "HeadTracker.h"
#include "zwui.h"

#include <functional>
#include <optional>

// The head tracker's section of the window: whether it listens, on which
// UDP port and to whom (this computer or the network), whether messages
// arrive and the orientation they bring, a recentre and a flip per axis.
// It stands in the left column, under the title, only while Output is
// Headphones on a stereo track, where the head turns the echoes. It talks to
// the tracker alone, from the message thread: the settings are no
// parameters.
class HeadTrackingPanel : public juce::Component
{
public:
    explicit HeadTrackingPanel(orvane::HeadTracker& trackerToShow);

    // Where the section stands in the window, clear of the brand panel's
    // title and icon.
    static juce::Rectangle<int> boundsIn(bool detail) noexcept;

    void setCompact(bool shouldBeCompact);
    bool isCompact() const noexcept { return compact; }

    // Follows the tracker: its settings (a restored project may change
    // them), its listening and its activity. On the editor's timer.
    void refresh();
    // As the tracker's settings stood at the last refresh.
    bool isTrackingOn() const noexcept { return shown.enabled; }

    void paint(juce::Graphics&) override;
    void resized() override;

    // The lines the section prints, as drawn this frame (before upper-casing).
    juce::String addressText() const;
    juce::String rateText() const;
    juce::String angleText(int axis) const; // 0 yaw, 1 pitch, 2 roll
    bool isAddressRefusal() const noexcept { return listening == orvane::HeadTracker::Listening::portUnavailable; }
    // Nothing arrived for a second: the rate and the angles are greyed.
    bool isStale() const noexcept { return ! activity.receiving; }

    // A typed port, when it is a whole number in the tracker's range.
    static std::optional<int> parsePort(const juce::String& typed);
    static juce::String degrees(double angle);

    // The controls are public so that tests can reach them as a user would.
    zwui::Toggle trackingToggle { "HEAD TRACKING", "ink" };
    juce::Label portLabel;
    zwui::ChoiceSegment reachSegment { juce::StringArray { "This computer", "Network" } };
    zwui::Toggle flipYawToggle { "YAW", "ink" };
    zwui::Toggle flipPitchToggle { "PITCH", "ink" };
    zwui::Toggle flipRollToggle { "ROLL", "ink" };
    juce::TextButton recentreButton { "RECENTRE" };

private:
    struct Rows
    {
        juce::Rectangle<int> toggleRow, segmentRow, addressLine, rateLine, angleLine, flipRow, recentreRow;
    };
    Rows rows() const noexcept;
    juce::Rectangle<int> flipColumn(int axis) const noexcept;

    void change(const std::function<void(orvane::TrackerSettings&)>& edit);
    void portTyped();
    void showSettings();

    orvane::HeadTracker& tracker;
    orvane::TrackerSettings shown;
    orvane::HeadTracker::Listening listening = orvane::HeadTracker::Listening::off;
    orvane::HeadTracker::Activity activity;
    bool compact = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(HeadTrackingPanel)
};
