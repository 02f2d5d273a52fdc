// The HEADPHONES switch and what the top view shows while a stereo track is
// listened to on headphones: the listener's head and the virtual 7.1.4 set
// the echoes are rendered through. Also: speaker names stay readable over
// the echo glows, which used to run through them.
#include "EditorTestSupport.h"
#include "InkRecorder.h"
#include "Layouts.h"
#include "TopView.h"

#include <algorithm>
#include <cmath>

using edtest::EditorTest;
using edtest::distance;

namespace
{
// How far a colour lies from the line between paper and ink: antialiased
// text on paper stays on it; a glow showing through lies off it.
int offTheInkLine(juce::Colour c)
{
    const auto paper = zwui::palette::paper;
    const auto ink = zwui::palette::ink;
    const float dr = (float) ink.getRed() - (float) paper.getRed();
    const float dg = (float) ink.getGreen() - (float) paper.getGreen();
    const float db = (float) ink.getBlue() - (float) paper.getBlue();
    const float t = juce::jlimit(0.0f, 1.0f,
                                 (((float) c.getRed() - (float) paper.getRed()) * dr
                                  + ((float) c.getGreen() - (float) paper.getGreen()) * dg
                                  + ((float) c.getBlue() - (float) paper.getBlue()) * db)
                                     / (dr * dr + dg * dg + db * db));
    const auto expected = paper.interpolatedWith(ink, t);
    return distance(c, expected);
}

juce::Point<int> pixelOf(juce::Point<float> p)
{
    return { (int) std::floor(p.x), (int) std::floor(p.y) };
}

// Loud noise through the processor until the echoes are heard at every
// speaker.
void playUntilEveryEchoIsHeard(ZellwinOrvaneTavrineProcessor& processor)
{
    const int channels = processor.getTotalNumOutputChannels();
    juce::AudioBuffer<float> buffer(channels, 256);
    juce::Random random(3);
    juce::MidiBuffer midi;
    for (int i = 0; i < 100; ++i)
    {
        for (int c = 0; c < channels; ++c)
            for (int n = 0; n < buffer.getNumSamples(); ++n)
                buffer.setSample(c, n, random.nextFloat() - 0.5f);
        processor.processBlock(buffer, midi);
    }
}
} // namespace

TEST_F(EditorTest, TheHeadphonesSwitchSetsOutputAndFollowsTheHost)
{
    makeProcessor(1);
    for (bool expanded : { false, true })
    {
        auto& ed = open(expanded);
        auto& toggle = ed.headphonesToggle;
        EXPECT_EQ(toggle.getButtonText(), "HEADPHONES");
        EXPECT_TRUE(toggle.isAttached());
        EXPECT_TRUE(toggle.isEnabled());
        EXPECT_FALSE(toggle.getToggleState());
        EXPECT_EQ(plain("output"), 0.0f);

        clickAt(toggle.getBounds().getCentre());
        EXPECT_EQ(plain("output"), 1.0f) << "Headphones";
        EXPECT_TRUE(toggle.getToggleState());
        click(toggle);
        EXPECT_EQ(plain("output"), 0.0f) << "Speakers";

        setPlain("output", 1.0f);
        EXPECT_TRUE(toggle.getToggleState()) << "the host's choice shows";
        setPlain("output", 0.0f);
        EXPECT_FALSE(toggle.getToggleState());
    }
}

TEST_F(EditorTest, TheHeadphonesSwitchIsGreyedAndDeadOffAStereoTrack)
{
    // Every speaker layout and every Ambisonics order.
    for (int layout = orvane::mono; layout <= orvane::ambisonic7; ++layout)
    {
        SCOPED_TRACE(edtest::layoutLabel(layout).toStdString());
        makeProcessor(layout);
        auto& ed = open(true);
        auto& toggle = ed.headphonesToggle;
        const bool stereo = layout == 1;
        EXPECT_TRUE(toggle.isShowing());
        EXPECT_EQ(toggle.isEnabled(), stereo);
        // The outline is ink while the switch acts, the rule's grey while not.
        const auto outline = render().getPixelAt(toggle.getX() + 1, toggle.getBounds().getCentreY());
        EXPECT_LE(distance(outline, stereo ? zwui::palette::ink : zwui::palette::rule), 4);

        clickAt(toggle.getBounds().getCentre());
        EXPECT_EQ(plain("output"), stereo ? 1.0f : 0.0f);
        close();
        processor->releaseResources();
    }

    // The host changes the track's layout under an open window.
    makeProcessor(1);
    auto& ed = open(false);
    const auto relayout = [this, &ed](int layout) {
        processor->releaseResources();
        juce::AudioProcessor::BusesLayout buses;
        buses.inputBuses.add(edtest::channelSetOf(layout));
        buses.outputBuses.add(edtest::channelSetOf(layout));
        ASSERT_TRUE(processor->setBusesLayout(buses));
        processor->prepareToPlay(48000.0, 256);
        ed.refreshFromProcessor();
    };
    relayout(2);
    EXPECT_FALSE(ed.headphonesToggle.isEnabled());
    relayout(1);
    EXPECT_TRUE(ed.headphonesToggle.isEnabled());
}

TEST_F(EditorTest, TheHeadAndTheVirtualSetShowOnlyOnHeadphonesOnAStereoTrack)
{
    struct Case
    {
        int layout;
        bool headphones;
        bool expanded;
        int page;
        bool headShown;
    };
    const Case cases[] {
        { 1, false, true, 0, false },
        { 1, true, true, 0, true },
        { 1, true, true, 1, true },
        { 1, true, false, 2, true }, // the compact window's particle cloud
        { 2, true, true, 0, false }, // 5.1 plays to its speakers whatever the choice
        { 5, true, true, 2, false },
    };
    for (const auto& c : cases)
    {
        const auto name = juce::String(c.headphones ? "headphones-" : "speakers-") + edtest::layoutLabel(c.layout)
                          + (c.expanded ? "-detail-" : "-compact-") + juce::String(c.page);
        SCOPED_TRACE(name.toStdString());
        makeProcessor(c.layout);
        setPlain("output", c.headphones ? 1.0f : 0.0f);
        auto& ed = open(c.expanded);
        ed.selectPage(c.page);
        ed.refreshFromProcessor();
        const auto image = render();
        savePicture(image, "top-view-" + name);

        const auto area = ed.shownTopViewBounds();
        ASSERT_FALSE(area.isEmpty());
        const auto centre = area.getCentre();
        const float r = topview::ringRadius(area);
        const float head = topview::headRadius(area);
        const auto at = [&](juce::Point<float> p) { return image.getPixelAt(pixelOf(p).x, pixelOf(p).y); };

        // The nose, ahead of the head, and the head's outline behind it.
        const auto nose = at({ centre.x, centre.y - 1.15f * head });
        const auto back = at({ centre.x, centre.y + head });
        if (c.headShown)
        {
            EXPECT_LE(distance(nose, zwui::palette::ink), 40) << "nose";
            EXPECT_LE(distance(back, zwui::palette::ink), 90) << "back of the head";
        }
        else
        {
            EXPECT_LE(distance(nose, zwui::palette::paper), 2) << "nothing ahead of the listener";
        }

        // A rear height speaker only the 7.1.4 set has: faint, never ink.
        const auto rearHeight = at(topview::onPlan(centre, -135.0f, 45.0f, r));
        if (c.headShown)
        {
            EXPECT_GT(distance(rearHeight, zwui::palette::paper), 10) << rearHeight.toDisplayString(false);
            EXPECT_GT(distance(rearHeight, zwui::palette::ink), 120) << rearHeight.toDisplayString(false);
        }
        else if (c.layout != 5)
        {
            EXPECT_LE(distance(rearHeight, zwui::palette::paper), 2);
        }

        // The stereo pair's left speaker, just inside the ring line: solid
        // ink on speakers, only the faint virtual speaker on headphones.
        if (c.layout == 1)
        {
            const auto left = at(topview::onPlan(centre, -30.0f, 0.0f, r - 2.5f));
            EXPECT_EQ(distance(left, zwui::palette::ink) <= 30, ! c.headphones) << left.toDisplayString(false);
        }
        close();
        processor->releaseResources();
    }
}

TEST_F(EditorTest, SpeakerNamesStayReadableOverTheirGlows)
{
    for (const bool headphones : { false, true })
    {
        const int layout = headphones ? 1 : 2;
        SCOPED_TRACE(headphones ? "stereo on headphones" : "5.1");
        makeProcessor(layout);
        setPlain("mode", 0.0f);
        setPlain("output", headphones ? 1.0f : 0.0f);
        auto& ed = open(true);
        playUntilEveryEchoIsHeard(*processor);
        ed.refreshFromProcessor();

        juce::Image picture(juce::Image::RGB, ed.getWidth(), ed.getHeight(), true);
        edtest::InkRecorder recorder(picture);
        {
            juce::Graphics g(recorder);
            ed.paint(g);
        }
        savePicture(picture, juce::String("glow-labels-") + (headphones ? "headphones" : "51"));

        const auto area = ed.topViewBounds();
        int checked = 0;
        for (int i = 0; i < processor->getTotalNumOutputChannels(); ++i)
        {
            const auto speaker = orvane::speakerPosition(layout, i);
            if (! speaker.positional)
                continue;
            ASSERT_GT(ed.getSnapshot().wetPeakDb[i], -40.0f) << "channel " << i << " glows";
            const auto dot = topview::onPlan(area.getCentre(), speaker.azimuth, speaker.elevation,
                                             topview::ringRadius(area));
            const auto label = std::find_if(recorder.texts.begin(), recorder.texts.end(), [dot](const auto& text) {
                return text.ink.getCentre().getDistanceFrom({ dot.x, dot.y + 10.5f }) < 6.0f;
            });
            ASSERT_NE(label, recorder.texts.end()) << orvane::channelName(layout, i);

            // Inside the name's ink only the text and its paper show.
            const auto box = label->ink.getSmallestIntegerContainer();
            int worst = 0;
            for (int y = box.getY(); y < box.getBottom(); ++y)
                for (int x = box.getX(); x < box.getRight(); ++x)
                    worst = juce::jmax(worst, offTheInkLine(picture.getPixelAt(x, y)));
            EXPECT_LE(worst, 6) << orvane::channelName(layout, i);
            ++checked;
        }
        EXPECT_EQ(checked, headphones ? 2 : 5);
        close();
        processor->releaseResources();
        processor.reset();
    }
}
