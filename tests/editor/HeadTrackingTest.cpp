// The head tracking section and the turned head in the top view: the section
// stands only where the head turns the echoes (Headphones on a stereo
// track), in both sizes, clear of everything else; what is clicked and typed
// in it reaches the real tracker, whose state and messages (sent over UDP
// on this computer, as a tracker app sends them) it reports; and the head
// drawn in the top view faces where the headphones render it.
#include "EditorTestSupport.h"
#include "InkRecorder.h"
#include "Layouts.h"
#include "Readouts.h"
#include "TopView.h"

#include <juce_osc/juce_osc.h>

#include <cmath>

using edtest::EditorTest;

namespace
{
using Listening = orvane::HeadTracker::Listening;

// A port free on this computer now, for a tracker of the test's own.
int freePort()
{
    juce::DatagramSocket probe(false);
    if (! probe.bindToPort(0, "127.0.0.1"))
        return 0;
    return probe.getBoundPort();
}

void sendAngles(int port, float yaw, float pitch, float roll)
{
    juce::OSCSender sender;
    ASSERT_TRUE(sender.connect("127.0.0.1", port));
    ASSERT_TRUE(sender.send("/ypr", yaw, pitch, roll));
}

// Where the ink just outside the head leans, seen from its centre, as an
// azimuth on the plan: the ears balance each other, the nose does not.
struct Lean
{
    float azimuth = 0.0f;
    float weight = 0.0f; // how far it leans, in pixels of full ink
};

Lean inkLean(const juce::Image& picture, juce::Point<float> centre, float headRadius)
{
    float sx = 0.0f, sy = 0.0f;
    const auto box = juce::Rectangle<float>(4.0f * headRadius, 4.0f * headRadius).withCentre(centre).toNearestInt();
    for (int y = box.getY(); y < box.getBottom(); ++y)
        for (int x = box.getX(); x < box.getRight(); ++x)
        {
            const float dx = (float) x + 0.5f - centre.x, dy = (float) y + 0.5f - centre.y;
            const float d = std::hypot(dx, dy);
            if (d < 1.1f * headRadius || d > 1.7f * headRadius)
                continue;
            const float ink = 1.0f - (float) edtest::distance(picture.getPixelAt(x, y), zwui::palette::ink) / 207.0f;
            sx += juce::jmax(0.0f, ink) * dx / d;
            sy += juce::jmax(0.0f, ink) * dy / d;
        }
    return { juce::radiansToDegrees(std::atan2(sx, -sy)), std::hypot(sx, sy) };
}

juce::Image pictureOf(juce::Component& c)
{
    juce::Image picture(juce::Image::RGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g(picture);
    c.paintEntireComponent(g, true);
    return picture;
}

// The section's own texts, measured by their ink, and its controls: none
// covers another, all inside the section.
void expectNothingOverprintsIn(HeadTrackingPanel& panel)
{
    juce::Image scratch(juce::Image::RGB, panel.getWidth(), panel.getHeight(), true);
    edtest::InkRecorder recorder(scratch);
    {
        juce::Graphics g(recorder);
        panel.paint(g);
    }
    std::vector<std::pair<juce::String, juce::Rectangle<float>>> items;
    for (const auto& text : recorder.texts)
        items.push_back({ "text of " + juce::String(text.glyphs) + " glyphs", text.ink });
    for (auto* child : panel.getChildren())
        // Neighbouring switches share an outline, as a segment's do.
    {
        auto* button = dynamic_cast<juce::Button*>(child);
        items.push_back({ button != nullptr ? "button " + button->getButtonText() : "the port or the segment",
                          child->getBounds().toFloat().reduced(1.0f) });
    }
    ASSERT_GE(items.size(), 13u);

    const auto inside = panel.getLocalBounds().toFloat();
    for (size_t i = 0; i < items.size(); ++i)
    {
        EXPECT_TRUE(inside.contains(items[i].second)) << items[i].first << " leaves the section";
        for (size_t j = i + 1; j < items.size(); ++j)
            EXPECT_FALSE(items[i].second.intersects(items[j].second))
                << items[i].first << " at " << items[i].second.toString() << " overlaps " << items[j].first << " at "
                << items[j].second.toString();
    }
}
} // namespace

TEST_F(EditorTest, TheHeadTrackingSectionShowsOnlyOnHeadphonesOnAStereoTrackInBothSizes)
{
    const auto folder = juce::File(EDITOR_PICTURE_DIR).getChildFile("head-tracking");
    for (int layout : { (int) orvane::stereo, 2, 5, (int) orvane::ambisonicLayout(1) })
    {
        close();
        if (processor != nullptr)
            processor->releaseResources();
        makeProcessor(layout);
        auto& ed = open(false);
        for (bool detail : { false, true })
            for (bool headphones : { false, true })
            {
                const auto name = edtest::layoutLabel(layout) + (detail ? "-detail" : "-compact")
                                  + (headphones ? "-headphones" : "-speakers");
                SCOPED_TRACE(name.toStdString());
                setPlain("output", headphones ? 1.0f : 0.0f);
                ed.setDetail(detail);
                ed.refreshFromProcessor();

                auto& section = ed.headTrackingPanel;
                const bool expected = layout == orvane::stereo && headphones;
                ASSERT_EQ(section.isShowing(), expected);
                if (! expected)
                    continue;
                EXPECT_EQ(section.isCompact(), ! detail);
                pixels::writePng(folder, name, ed.createComponentSnapshot(ed.getLocalBounds()));

                const auto box = section.getBounds();
                EXPECT_TRUE(ed.getLocalBounds().contains(box));
                for (auto* child : ed.getChildren())
                {
                    if (child == &section || child == &ed.brandPanel || ! child->isVisible())
                        continue;
                    EXPECT_FALSE(child->getBounds().intersects(box)) << child->getName() << " under the section";
                }

                // On the brand panel's column, but over none of its marks:
                // the panel drawn alone is its bare colour under the section.
                const auto brand = pictureOf(ed.brandPanel);
                const auto panelColour = ed.brandPanel.getProduct().panelColour;
                EXPECT_EQ(edtest::countNear(brand, box, panelColour, 0), box.getWidth() * box.getHeight());
                const auto above = box.withY(box.getY() - 40);
                EXPECT_LT(edtest::countNear(brand, above, panelColour, 0), above.getWidth() * above.getHeight())
                    << "the probe sees the title's marks just above";

                expectNothingOverprintsIn(section);
            }
    }
}

TEST_F(EditorTest, TheHeadTrackingSectionsControlsReachTheTrackerAndReportIt)
{
    makeProcessor(orvane::stereo);
    setPlain("output", 1.0f);
    auto& ed = open(false);
    auto& section = ed.headTrackingPanel;
    auto& tracker = processor->headTracker();
    const int port = freePort();
    ASSERT_GT(port, 1023);

    // A typed port is taken when it is one; anything else goes back.
    const auto type = [&section](const juce::String& text) {
        section.portLabel.showEditor();
        auto* field = section.portLabel.getCurrentTextEditor();
        ASSERT_NE(field, nullptr);
        field->setText(text, false);
        section.portLabel.hideEditor(false);
    };
    type(juce::String(port));
    EXPECT_EQ(tracker.settings().port, port);
    for (const char* refused : { "80", "1023", "65536", "", "99999" })
    {
        SCOPED_TRACE(refused);
        type(refused);
        EXPECT_EQ(tracker.settings().port, port);
        EXPECT_EQ(section.portLabel.getText(), juce::String(port));
    }
    EXPECT_EQ(section.addressText(), "tracking off");

    // Clicked where the user clicks: the section takes the click over the
    // brand panel, which takes none.
    const auto toggleCentre = section.trackingToggle.getBounds().getCentre() + section.getPosition();
    clickAt(toggleCentre);
    EXPECT_TRUE(tracker.settings().enabled);
    EXPECT_EQ(tracker.listening(), Listening::listening);
    EXPECT_EQ(tracker.boundAddressForTest(), "127.0.0.1");
    EXPECT_EQ(section.addressText(), "127.0.0.1:" + juce::String(port));

    click(section.reachSegment.getSegment(1));
    EXPECT_TRUE(tracker.settings().network);
    EXPECT_TRUE(section.reachSegment.getSegment(1).getToggleState());
    EXPECT_FALSE(section.reachSegment.getSegment(0).getToggleState());
    EXPECT_EQ(section.addressText(), "all interfaces :" + juce::String(port));
    expectNothingOverprintsIn(section);
    click(section.reachSegment.getSegment(0));
    EXPECT_FALSE(tracker.settings().network);

    // Messages arrive: their rate and the head's angles, not greyed.
    EXPECT_EQ(section.rateText(), "no messages");
    EXPECT_TRUE(section.isStale());
    sendAngles(port, 30.0f, 10.0f, -5.0f);
    ASSERT_TRUE(testsupport::runMessageLoopUntil([&] {
        sendAngles(port, 30.0f, 10.0f, -5.0f);
        ed.refreshFromProcessor();
        return section.rateText().contains("second") && std::abs(tracker.activity().yaw) > 29.0;
    }));
    EXPECT_FALSE(section.isStale());
    const auto either = [](const juce::String& shown, const char* magnitude) {
        return shown == "+" + juce::String(magnitude) + readouts::degree()
               || shown == "-" + juce::String(magnitude) + readouts::degree();
    };
    EXPECT_TRUE(either(section.angleText(0), "30")) << section.angleText(0);
    EXPECT_TRUE(either(section.angleText(1), "10")) << section.angleText(1);
    EXPECT_TRUE(either(section.angleText(2), "5")) << section.angleText(2);

    // RECENTRE makes the way the head faces straight ahead.
    click(section.recentreButton);
    ASSERT_TRUE(testsupport::runMessageLoopUntil([&] {
        ed.refreshFromProcessor();
        return section.angleText(0) == "0" + readouts::degree();
    }));

    // A flip per axis.
    click(section.flipYawToggle);
    click(section.flipRollToggle);
    EXPECT_TRUE(tracker.settings().flipYaw);
    EXPECT_FALSE(tracker.settings().flipPitch);
    EXPECT_TRUE(tracker.settings().flipRoll);
    click(section.flipPitchToggle);
    EXPECT_TRUE(tracker.settings().flipPitch);

    // Nothing for a second: greyed.
    ASSERT_TRUE(testsupport::runMessageLoopUntil([&] {
        ed.refreshFromProcessor();
        return section.isStale();
    }));

    // A port another program holds is refused, and the section says so in
    // the danger colour.
    juce::DatagramSocket holder(false);
    const int taken = freePort();
    ASSERT_TRUE(holder.bindToPort(taken, "127.0.0.1"));
    type(juce::String(taken));
    EXPECT_EQ(tracker.listening(), Listening::portUnavailable);
    EXPECT_TRUE(section.isAddressRefusal());
    EXPECT_EQ(section.addressText(), "port " + juce::String(taken) + " unavailable");
    EXPECT_GT(edtest::countNear(pictureOf(section), section.getLocalBounds(), zwui::palette::danger, 60), 8);
    expectNothingOverprintsIn(section);
    pixels::writePng(juce::File(EDITOR_PICTURE_DIR).getChildFile("head-tracking"), "port-unavailable-compact",
                     ed.createComponentSnapshot(ed.getLocalBounds()));
    ed.setDetail(true);
    expectNothingOverprintsIn(section);

    // Turned off from the section: the tracker lets the port go.
    click(section.trackingToggle);
    EXPECT_FALSE(tracker.settings().enabled);
    EXPECT_EQ(tracker.listening(), Listening::off);
}

// The head faces where the headphones render it: a tracked yaw turns the
// nose round the plan, and the nose leaves straight ahead.
TEST_F(EditorTest, TheTopViewsHeadTurnsWithTheTrackedYaw)
{
    makeProcessor(orvane::stereo);
    setPlain("output", 1.0f);
    auto& ed = open(true);
    const int port = freePort();
    ASSERT_GT(port, 1023);
    orvane::TrackerSettings settings;
    settings.enabled = true;
    settings.port = port;
    processor->headTracker().configure(settings);
    ASSERT_EQ(processor->headTracker().listening(), Listening::listening);

    const auto area = ed.topViewBounds();
    const auto lean = [&area](const juce::Image& picture) {
        return inkLean(picture, area.getCentre(), topview::headRadius(area));
    };

    runBlock();
    ed.refreshFromProcessor();
    const auto atRest = lean(ed.createComponentSnapshot(ed.getLocalBounds()));
    EXPECT_GT(atRest.weight, 2.0f) << "the nose stands out";
    EXPECT_NEAR(atRest.azimuth, 0.0f, 8.0f);

    ASSERT_TRUE(testsupport::runMessageLoopUntil([&] {
        sendAngles(port, 90.0f, 0.0f, 0.0f);
        for (int i = 0; i < 8; ++i)
            runBlock();
        ed.refreshFromProcessor();
        return std::abs(std::abs(ed.getSnapshot().headYaw) - 90.0f) < 1.0f;
    }));
    EXPECT_TRUE(ed.getSnapshot().headTurnActive);
    const float yaw = ed.getSnapshot().headYaw;
    const auto turned = ed.createComponentSnapshot(ed.getLocalBounds());
    pixels::writePng(juce::File(EDITOR_PICTURE_DIR).getChildFile("head-tracking"), "head-turned-detail", turned);
    const auto turnedLean = lean(turned);
    EXPECT_GT(turnedLean.weight, 2.0f);
    EXPECT_NEAR(turnedLean.azimuth, yaw, 8.0f);

    // The README's picture: the taps where the room puts them, the head
    // turned 40 degrees to the left among them.
    setPlain("mode", 1.0f);
    ASSERT_TRUE(testsupport::runMessageLoopUntil([&] {
        sendAngles(port, 40.0f, 0.0f, 0.0f);
        for (int i = 0; i < 8; ++i)
            runBlock();
        ed.refreshFromProcessor();
        return std::abs(ed.getSnapshot().headYaw + 40.0f) < 1.0f;
    }));
    pixels::writePng(juce::File(EDITOR_PICTURE_DIR).getChildFile("head-tracking"), "head-turned-taps-detail",
                     ed.createComponentSnapshot(ed.getLocalBounds()));
}

// The tracker's own thread keeps receiving while windows open and close on
// the message thread and the audio thread renders the turned head.
TEST_F(EditorTest, OpeningAndClosingWhileTheTrackerReceivesIsSafe)
{
    makeProcessor(orvane::stereo);
    setPlain("output", 1.0f);
    const int port = freePort();
    ASSERT_GT(port, 1023);
    orvane::TrackerSettings settings;
    settings.enabled = true;
    settings.port = port;
    settings.flipRoll = true;
    processor->headTracker().configure(settings);

    std::atomic<bool> sending { true };
    std::thread tracker([&sending, port] {
        juce::OSCSender sender;
        if (! sender.connect("127.0.0.1", port))
            return;
        for (int i = 0; sending; ++i)
        {
            sender.send("/ypr", (float) (i % 360 - 180), 5.0f, 0.0f);
            juce::Thread::sleep(2);
        }
    });
    {
        edtest::AudioThread audio(*processor);
        for (int round = 0; round < 6; ++round)
        {
            auto& ed = open(round % 2 == 1);
            for (int tick = 0; tick < 5; ++tick)
            {
                juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
                ed.refreshFromProcessor();
                ed.repaint();
            }
            EXPECT_TRUE(ed.headTrackingPanel.isShowing());
            EXPECT_TRUE(ed.headTrackingPanel.trackingToggle.getToggleState());
            close();
        }
        EXPECT_GT(audio.blocks(), 0);
    }
    sending = false;
    tracker.join();

    EXPECT_EQ(processor->headTracker().settings(), settings) << "the windows left the settings alone";
    EXPECT_EQ(processor->headTracker().listening(), Listening::listening);
}
