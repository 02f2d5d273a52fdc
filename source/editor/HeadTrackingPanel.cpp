/*
 * Shows the head tracker's settings and activity, and writes the user's edits back to it. A
 * control's callback goes through change(), which edits a fresh copy of the tracker's settings,
 * hands it to configure() and calls refresh(). refresh() copies settings, listening state and
 * activity into members; the text functions and paint() read those members, so a frame is drawn
 * from one reading. The layout comes from one Spacing per size, shared by the height, the rows and
 * the columns.
 */
#include "HeadTrackingPanel.h"

#include "Readouts.h"

#include <cmath>

namespace
{
using Listening = orvane::HeadTracker::Listening;

// The section's rows, top to bottom, in each size: the compact window has
// the brand panel's column from its subtitle (ink to y 177) to its icon (ink
// from y 341); the detail window has room to breathe.
struct Spacing
{
    int padding, control, line, gap, lineGap, portWidth;
};
constexpr Spacing compactSpacing { 8, 20, 12, 4, 2, 54 };
constexpr Spacing detailSpacing { 10, 26, 15, 8, 3, 62 };

Spacing spacingFor(bool compact) noexcept
{
    return compact ? compactSpacing : detailSpacing;
}

// Has to add up the same strips that rows() takes off: four controls, three lines, three gaps and
// three line gaps. Compact gives 16 + 80 + 36 + 12 + 6 = 150, detail 20 + 104 + 45 + 24 + 9 = 202.
int heightFor(const Spacing& s) noexcept
{
    return 2 * s.padding + 4 * s.control + 3 * s.line + 3 * s.gap + 3 * s.lineGap;
}

constexpr int flipCaptionWidth = 30;

juce::Colour greyed() noexcept
{
    return zwui::palette::inkSoft.withAlpha(0.4f);
}
} // namespace

HeadTrackingPanel::HeadTrackingPanel(orvane::HeadTracker& trackerToShow) : tracker(trackerToShow)
{
    setName("head tracking");

    trackingToggle.setTooltip("Listen for a head tracker's orientation over OSC, so the echoes stay put in the room "
                              "as the head turns");
    trackingToggle.onClick = [this] { change([this](auto& s) { s.enabled = trackingToggle.getToggleState(); }); };

    portLabel.setTooltip("The UDP port the tracker sends to, 1024 to 65535: click to type");
    // One click opens the editor, and clicking elsewhere keeps what was typed instead of
    // discarding it.
    portLabel.setEditable(true, false, false);
    portLabel.setJustificationType(juce::Justification::centred);
    portLabel.setFont(zwui::figureFont(13.0f, false, 0.06f));
    portLabel.setColour(juce::Label::textColourId, zwui::palette::ink);
    portLabel.setColour(juce::Label::backgroundColourId, zwui::palette::paper);
    portLabel.setColour(juce::Label::outlineColourId, zwui::palette::ink);
    portLabel.setColour(juce::Label::outlineWhenEditingColourId, zwui::palette::accent);
    // The label makes a new text editor for each edit, so the limits are set each time one opens.
    // Five digits still admit 99999, which is why parsePort() checks the range afterwards.
    portLabel.onEditorShow = [this] {
        if (auto* editor = portLabel.getCurrentTextEditor())
            editor->setInputRestrictions(5, "0123456789");
    };
    portLabel.onTextChange = [this] { portTyped(); };

    reachSegment.getSegment(0).setTooltip("A tracker on this computer: listens on 127.0.0.1 only");
    reachSegment.getSegment(1).setTooltip("A tracker on another device: listens on every interface");
    reachSegment.onChoose = [this](int choice) { change([choice](auto& s) { s.network = choice == 1; }); };

    flipYawToggle.setTooltip("Turn the yaw the other way, for a tracker that reports it mirrored");
    flipPitchToggle.setTooltip("Turn the pitch the other way, for a tracker that reports it mirrored");
    flipRollToggle.setTooltip("Turn the roll the other way, for a tracker that reports it mirrored");
    flipYawToggle.onClick = [this] { change([this](auto& s) { s.flipYaw = flipYawToggle.getToggleState(); }); };
    flipPitchToggle.onClick = [this] { change([this](auto& s) { s.flipPitch = flipPitchToggle.getToggleState(); }); };
    flipRollToggle.onClick = [this] { change([this](auto& s) { s.flipRoll = flipRollToggle.getToggleState(); }); };

    recentreButton.getProperties().set(zwui::roleProperty, "ink");
    recentreButton.setTooltip("The way the head faces now becomes straight ahead");
    // Refreshes at once, so the angles do not wait for the next timer tick.
    recentreButton.onClick = [this] {
        tracker.recentre();
        refresh();
    };

    for (juce::Component* c : std::initializer_list<juce::Component*> {
             &trackingToggle, &portLabel, &reachSegment, &flipYawToggle, &flipPitchToggle, &flipRollToggle,
             &recentreButton })
        addAndMakeVisible(c);

    // Set by hand before refresh(), which touches the controls only when the settings differ from
    // shown. Without this, settings equal to the defaults would leave the controls as they were
    // constructed.
    shown = tracker.settings();
    showSettings();
    refresh();
}

// The compact section ends at y 182 + 150 = 332, above the icon's ink at 341; the detail one ends
// at 234 + 202 = 436.
juce::Rectangle<int> HeadTrackingPanel::boundsIn(bool detail) noexcept
{
    // In the brand panel's column, left of its rule at x 206.
    const int height = heightFor(spacingFor(! detail));
    return detail ? juce::Rectangle<int>(12, 234, 188, height) : juce::Rectangle<int>(12, 182, 188, height);
}

// The spacing depends on this flag as well as on the bounds, so the rows are laid out again here
// even if the size has not changed.
void HeadTrackingPanel::setCompact(bool shouldBeCompact)
{
    if (compact == shouldBeCompact)
        return;
    compact = shouldBeCompact;
    resized();
    repaint();
}

//==============================================================================
std::optional<int> HeadTrackingPanel::parsePort(const juce::String& typed)
{
    // The length test comes before the conversion, so the number is at most 99999 and cannot
    // overflow an int. Spaces around the digits are accepted; a sign, a decimal point or a letter
    // is refused.
    const auto text = typed.trim();
    if (text.isEmpty() || text.length() > 5 || ! text.containsOnly("0123456789"))
        return std::nullopt;
    const int port = text.getIntValue();
    if (port < orvane::TrackerSettings::lowestPort || port > orvane::TrackerSettings::highestPort)
        return std::nullopt;
    return port;
}

juce::String HeadTrackingPanel::degrees(double angle)
{
    // The sign is chosen after rounding, so 0.4 and -0.4 both print a plain 0, while 12.6 prints
    // +13.
    const auto whole = (int) std::lround(angle);
    return (whole > 0 ? "+" : "") + juce::String(whole) + readouts::degree();
}

// Goes by the state the tracker reports, not by the enabled setting, so a port that could not be
// opened is shown as such while the switch is on.
juce::String HeadTrackingPanel::addressText() const
{
    const auto port = juce::String(shown.port);
    switch (listening)
    {
        case Listening::listening:
            return shown.network ? "all interfaces :" + port : "127.0.0.1:" + port;
        case Listening::portUnavailable:
            return "port " + port + " unavailable";
        case Listening::off:
            break;
    }
    return "tracking off";
}

juce::String HeadTrackingPanel::rateText() const
{
    const double rate = activity.messagesPerSecond;
    if (listening != Listening::listening)
        return "no messages";
    // The rate is measured over a few tenths of a second; the first message
    // is news before that.
    if (rate <= 0.0)
        return activity.receiving ? "messages arriving" : "no messages";
    // The limit is 9.95 because one decimal would round anything from there up to 10.0: 9.94
    // prints 9.9 and 9.96 prints 10. The singular goes by the printed figure, so a rate of 0.98,
    // shown as 1.0, reads "1.0 message a second".
    const auto figure = rate < 9.95 ? juce::String(rate, 1) : juce::String((int) std::lround(rate));
    return figure + (figure == "1.0" ? " message a second" : " messages a second");
}

juce::String HeadTrackingPanel::angleText(int axis) const
{
    const double angle = axis == 0 ? activity.yaw : axis == 1 ? activity.pitch : activity.roll;
    return degrees(angle);
}

//==============================================================================
void HeadTrackingPanel::change(const std::function<void(orvane::TrackerSettings&)>& edit)
{
    // Starts from the tracker's own settings rather than from shown, which may be a tick old, so
    // that an edit to one field does not put back old values in the others.
    auto wanted = tracker.settings();
    edit(wanted);
    tracker.configure(wanted);
    refresh();
}

void HeadTrackingPanel::portTyped()
{
    // An accepted entry needs the rewrite below as well: typing 09000 while 9000 is in use changes
    // no setting, so refresh() would leave the label as typed.
    if (const auto port = parsePort(portLabel.getText()))
        change([port](auto& s) { s.port = *port; });
    // A refused entry goes back to the port in use.
    showSettings();
}

void HeadTrackingPanel::showSettings()
{
    // The switches are set without notification: a callback from here would run change(), which
    // calls refresh() and could lead back here.
    trackingToggle.setToggleState(shown.enabled, juce::dontSendNotification);
    reachSegment.setChoice(shown.network ? 1 : 0);
    flipYawToggle.setToggleState(shown.flipYaw, juce::dontSendNotification);
    flipPitchToggle.setToggleState(shown.flipPitch, juce::dontSendNotification);
    flipRollToggle.setToggleState(shown.flipRoll, juce::dontSendNotification);
    // A port still being typed is left alone, so a settings change that arrives on a timer tick
    // does not wipe it out.
    if (! portLabel.isBeingEdited())
        portLabel.setText(juce::String(shown.port), juce::dontSendNotification);
    recentreButton.setEnabled(shown.enabled);
}

void HeadTrackingPanel::refresh()
{
    // Compares what is printed rather than the raw figures, so a yaw moving from 12.1 to 12.4
    // degrees costs no repaint. Staleness is compared separately because it changes the colour
    // even when the text stays the same.
    const auto before = addressText() + rateText() + angleText(0) + angleText(1) + angleText(2);
    const bool wasStale = isStale();

    const auto settings = tracker.settings();
    listening = tracker.listening();
    activity = tracker.activity();
    if (settings != shown)
    {
        shown = settings;
        showSettings();
    }

    const auto after = addressText() + rateText() + angleText(0) + angleText(1) + angleText(2);
    if (after != before || isStale() != wasStale)
        repaint();
}

//==============================================================================
HeadTrackingPanel::Rows HeadTrackingPanel::rows() const noexcept
{
    // Each strip is cut from the top of what remains, so the order here is the order on screen. A
    // strip added here must be added to heightFor() too, or the last row is squeezed.
    const auto s = spacingFor(compact);
    auto area = getLocalBounds().reduced(s.padding);
    Rows r;
    r.toggleRow = area.removeFromTop(s.control);
    area.removeFromTop(s.gap);
    r.segmentRow = area.removeFromTop(s.control);
    area.removeFromTop(s.gap);
    r.addressLine = area.removeFromTop(s.line);
    area.removeFromTop(s.lineGap);
    r.rateLine = area.removeFromTop(s.line);
    area.removeFromTop(s.lineGap);
    r.angleLine = area.removeFromTop(s.line);
    area.removeFromTop(s.lineGap);
    r.flipRow = area.removeFromTop(s.control);
    area.removeFromTop(s.gap);
    r.recentreRow = area.removeFromTop(s.control);
    return r;
}

// The flips stand in three columns after their caption; each axis's angle
// is printed over its switch, so the switch names the figure too.
juce::Rectangle<int> HeadTrackingPanel::flipColumn(int axis) const noexcept
{
    const auto row = rows().flipRow.withTrimmedLeft(flipCaptionWidth);
    // The last column takes what the division leaves over: in the compact size the row is 188 - 16
    // - 30 = 142 wide, giving columns of 47, 47 and 48.
    const int width = row.getWidth() / 3;
    return row.withX(row.getX() + axis * width).withWidth(axis == 2 ? row.getRight() - row.getX() - 2 * width : width);
}

void HeadTrackingPanel::resized()
{
    const auto r = rows();
    const auto s = spacingFor(compact);
    auto toggleRow = r.toggleRow;
    // The port takes its fixed width from the right first and the switch gets the rest, in the
    // compact size 172 - 54 - 4 = 114.
    portLabel.setBounds(toggleRow.removeFromRight(s.portWidth));
    toggleRow.removeFromRight(s.gap);
    trackingToggle.setBounds(toggleRow);
    reachSegment.setBounds(r.segmentRow);

    zwui::Toggle* const flips[] { &flipYawToggle, &flipPitchToggle, &flipRollToggle };
    for (int axis = 0; axis < 3; ++axis)
    {
        // One pixel of overlap, as a choice segment's neighbours have.
        const auto column = flipColumn(axis);
        flips[axis]->setBounds(axis == 2 ? column : column.withTrimmedRight(-1));
    }
    recentreButton.setBounds(r.recentreRow);
}

void HeadTrackingPanel::paint(juce::Graphics& g)
{
    g.setColour(zwui::palette::paper);
    g.fillRoundedRectangle(getLocalBounds().toFloat(), 3.0f);

    const auto r = rows();
    const float text = compact ? 10.5f : 11.5f;
    const auto left = juce::Justification::centredLeft;
    const auto addressColour = isAddressRefusal() ? zwui::palette::danger : zwui::palette::inkSoft;
    zwui::drawCaption(g, addressText(), r.addressLine.toFloat(), left, addressColour, text);

    const auto activityColour = isStale() ? greyed() : zwui::palette::ink;
    zwui::drawCaption(g, rateText(), r.rateLine.toFloat(), left, activityColour, text);
    zwui::drawCaption(g, "head", r.angleLine.withWidth(flipCaptionWidth).toFloat(), left, zwui::palette::inkSoft,
                      text);
    for (int axis = 0; axis < 3; ++axis)
    {
        const auto column = flipColumn(axis);
        // Takes x and width from the switch's column but y and height from the angle line, which
        // keeps each figure centred over its switch.
        zwui::drawCaption(g, angleText(axis), r.angleLine.withX(column.getX()).withWidth(column.getWidth()).toFloat(),
                          juce::Justification::centred, activityColour, text);
    }
    zwui::drawCaption(g, "flip", r.flipRow.withWidth(flipCaptionWidth).toFloat(), left, zwui::palette::inkSoft,
                      text);
}
