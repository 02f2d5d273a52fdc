/*
 * Checks the formatting functions of readouts on plain values, then the lines the editor shows,
 * comparing the text it reports with an expected string and often also counting pixels in a
 * rendered picture, so that a right string drawn in the wrong place or colour still fails. Where a
 * text depends on engine state, parameters are set first, runBlock lets the engine take them up,
 * and opening the editor or calling refreshFromProcessor brings the result to the window. The
 * areas are fixed coordinates of the compact and detail layouts, so moving a line in the window
 * means moving its rectangle here.
 */
#include "EditorTestSupport.h"
#include "Readouts.h"

using edtest::EditorTest;

namespace
{
// The middle dot, U+00B7, is two bytes in UTF-8, so it has to go through fromUTF8 to become one
// character.
const juce::String dot = juce::String::fromUTF8("\xc2\xb7");

// Pixels of a line's rectangle that are clearly not paper, when the
// strongest of them is of the line's colour (small text is mostly
// antialiased edges, so its exact colour shows only in its darkest pixels).
int inked(const juce::Image& image, juce::Rectangle<float> area, juce::Colour colour)
{
    // Rounded outwards to keep partly covered edge pixels, then clipped to the picture; an area
    // wholly outside it gives an empty box and a count of 0.
    const auto box = area.getSmallestIntegerContainer().getIntersection(image.getBounds());
    int count = 0;
    juce::Colour strongest = zwui::palette::paper;
    for (int y = box.getY(); y < box.getBottom(); ++y)
        for (int x = box.getX(); x < box.getRight(); ++x)
        {
            const auto c = image.getPixelAt(x, y);
            if (edtest::distance(c, zwui::palette::paper) > 50)
                ++count;
            if (edtest::distance(c, zwui::palette::paper) > edtest::distance(strongest, zwui::palette::paper))
                strongest = c;
        }
    // The whole count is dropped when the strongest pixel is nearer to another text colour, so
    // text in the wrong colour counts as none. A result of 0 therefore means no text of this
    // colour, not a blank area.
    const auto others = { zwui::palette::ink, zwui::palette::inkSoft, zwui::palette::accent };
    for (auto other : others)
        if (other != colour && edtest::distance(strongest, other) < edtest::distance(strongest, colour))
            return 0;
    return count;
}
} // namespace

TEST(ReadoutFormats, TimesKeepOneDecimalOnlyBelowOneHundredMilliseconds)
{
    // The number of decimals is chosen before rounding: 99.96 is below 100 and keeps its decimal,
    // reading 100.0, while 100.0 itself reads 100.
    EXPECT_EQ(readouts::milliseconds(62.5), "62.5");
    EXPECT_EQ(readouts::milliseconds(0.0), "0.0");
    EXPECT_EQ(readouts::milliseconds(99.96), "100.0");
    EXPECT_EQ(readouts::milliseconds(100.0), "100");
    EXPECT_EQ(readouts::milliseconds(250.4), "250");
    EXPECT_EQ(readouts::milliseconds(4999.6), "5000");

    // Indices outside the tables fall back instead of failing: divisions 7 and -1 read as 1/4, and
    // timing 5 as Straight.
    EXPECT_EQ(readouts::divisionLabel(3), "1/8");
    EXPECT_EQ(readouts::divisionLabel(6), "1/64");
    EXPECT_EQ(readouts::divisionLabel(7), "1/4");
    EXPECT_EQ(readouts::divisionLabel(-1), "1/4");
    EXPECT_EQ(readouts::timingName(1), "Dotted");
    EXPECT_EQ(readouts::timingName(2), "Triplet");
    EXPECT_EQ(readouts::timingName(5), "Straight");

    // A room beyond 40 m travels like one of 40 m but reads as it is.
    EXPECT_EQ(readouts::wallSnapLine(50.0), "WALL SNAP " + dot + " 50.0 m  " + dot + " 116.6 ms");
    // The travel time has a lower limit too: 8.7 ms is what sound at 343 m/s needs for 3 m, where
    // 1 m would take 2.9 ms.
    EXPECT_EQ(readouts::wallSnapLine(1.0), "WALL SNAP " + dot + " 1.0 m  " + dot + " 8.7 ms");

    // The time is handed in and printed as given; being synced adds the division, here the
    // fallback for 9, and the tempo.
    readouts::Readout r;
    r.subject = "C";
    r.synced = true;
    r.division = 9;
    r.timeMs = 500.0;
    r.bpm = 120.0;
    EXPECT_EQ(readouts::readoutLine(r), "C  1/4  500 ms   @ 120.0 BPM");
}

TEST_F(EditorTest, ReadoutLineNamesWhatIsEditedWithItsEffectiveTime)
{
    struct Case
    {
        const char* name;
        int layout;
        int page;
        // Counted from 0, so 4 selects the channel whose parameters begin with ch5; -1 goes with
        // the particle page, where nothing is clicked.
        int select; // row or cell to click
        std::vector<std::pair<const char*, float>> params;
        const char* expected;
    };
    // At 120 BPM a quarter lasts 500 ms, so dotted it reads 750 ms, and a straight eighth reads
    // 250 ms. The line shows the division without its timing, so only the time reveals the dot.
    // Synced particles gain the tempo but no division, and keep their 45 ms.
    const Case cases[] {
        { "stereo channel, free time", 1, 0, 0, { { "ch1Time", 250.0f } }, "L  250 ms" },
        { "channel below 100 ms", 1, 0, 1, { { "ch2Time", 62.5f } }, "R  62.5 ms" },
        { "5.1 surround channel", 2, 0, 4, { { "ch5Time", 1000.0f } }, "Ls  1000 ms" },
        { "7.1.4 heights follow the buffer order", 5, 0, 6, { { "ch7Time", 300.0f } }, "Ltf  300 ms" },
        { "7.1.4 rear after the heights", 5, 0, 10, { { "ch11Time", 300.0f } }, "Lrs  300 ms" },
        { "synced channel", 1, 0, 1,
          { { "tempoSync", 1.0f }, { "bpm", 120.0f }, { "ch2Division", 2.0f }, { "ch2Timing", 1.0f } },
          "R  1/4  750 ms   @ 120.0 BPM" },
        { "free tap shows the engine's time", 1, 1, 2, { { "tap3Time", 62.5f } }, "TAP 3  62.5 ms" },
        { "synced tap", 1, 1, 2,
          { { "tempoSync", 1.0f }, { "bpm", 120.0f }, { "swing", 0.0f }, { "tap3Division", 3.0f }, { "tap3Timing", 0.0f } },
          "TAP 3  1/8  250 ms   @ 120.0 BPM" },
        { "particles", 1, 2, -1, { { "particleCount", 48.0f }, { "particleTime", 320.0f } }, "48 particles  320 ms" },
        { "synced particles keep their own time", 1, 2, -1,
          { { "tempoSync", 1.0f }, { "bpm", 97.5f }, { "particleTime", 45.0f } },
          "32 particles  45.0 ms   @ 97.5 BPM" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        makeProcessor(c.layout);
        for (const auto& [id, value] : c.params)
            setPlain(id, value);
        // The block runs before the editor opens, since the line shows the time the engine works
        // with.
        runBlock();
        for (bool expanded : { false, true })
        {
            auto& ed = open(expanded);
            ed.selectPage(c.page);
            if (c.page == 0)
                clickAt(ed.channelRowBounds(c.select).getCentre());
            else if (c.page == 1)
                clickAt(ed.tapCellBounds(c.select).getCentre());
            EXPECT_EQ(ed.readoutText(), juce::String(c.expected)) << (expanded ? "detail" : "compact");

            // k is how far the readout starts to the right of x = 262, which gives 692 in the
            // compact window and 926 in detail.
            const float k = expanded ? 664.0f : 430.0f, y0 = expanded ? 112.0f : 102.0f;
            const auto area = juce::Rectangle<float>(262.0f + k, y0 - 2.0f, (float) ed.getWidth() - 288.0f - k, 22.0f);
            const auto image = render();
            EXPECT_GT(inked(image, area.withWidth(180.0f), zwui::palette::inkSoft), 30);
        }
        // The editor goes before the processor it is attached to; the next case builds both anew.
        close();
        processor.reset();
    }
}

TEST_F(EditorTest, WallSnapLineAppearsWhileTheEngineSnaps)
{
    makeProcessor();
    auto& ed = open(true);
    ed.selectPage(2);
    runBlock();
    ed.refreshFromProcessor();
    EXPECT_EQ(ed.wallSnapText(), "");
    const auto area = juce::Rectangle<float>(262.0f, 139.0f, 400.0f, 17.0f);
    // Wall snap has not been switched on yet, so there must be no accent ink where the line will
    // stand.
    EXPECT_EQ(inked(render(), area, ed.lookAndFeel.getAccent()), 0);

    setPlain("wallSnap", 1.0f);
    setPlain("roomSize", 12.0f);
    runBlock();
    ed.refreshFromProcessor();
    // 12 m at 343 m/s takes 34.99 ms, shown as 35.0.
    EXPECT_EQ(ed.wallSnapText(), "WALL SNAP " + dot + " 12.0 m  " + dot + " 35.0 ms");
    EXPECT_GT(inked(render(), area, ed.lookAndFeel.getAccent()), 40);

    // In the compact window it stands under the readout.
    ed.setDetail(false);
    EXPECT_GT(inked(render(), { 692.0f, 123.0f, 262.0f, 16.0f }, ed.lookAndFeel.getAccent()), 40);
}

TEST_F(EditorTest, MixStatusLineTellsOfTheKillInBothSizesAndOfTheMixInDetail)
{
    makeProcessor(2);
    setPlain("dryWet", 42.4f);
    // Index 0 is compact and 1 is detail. The pass without kill fills both, so false has to stay
    // first in the loop below for the kill pass to have something to compare with.
    int notPaperWithoutKill[2] {};
    for (bool kill : { false, true })
        for (bool expanded : { false, true })
        {
            SCOPED_TRACE(juce::String(kill ? "kill " : "no kill ") + (expanded ? "detail" : "compact"));
            setPlain("kill", kill ? 1.0f : 0.0f);
            runBlock();
            auto& ed = open(expanded);
            ed.selectPage(0);
            const auto status = juce::Rectangle<int>(262, expanded ? 711 : 407, 440, 16);
            const auto image = render();
            savePicture(image, juce::String("mix-") + (kill ? "kill-" : "wet-") + (expanded ? "detail" : "compact"));
            const auto accent = ed.lookAndFeel.getAccent();
            // This counts the pixels within 50 of paper, so the rest of the 440 x 16 area is what
            // has been drawn on.
            const int written = edtest::countNear(image, status, zwui::palette::paper, 50);
            const int notPaper = status.getWidth() * status.getHeight() - written;
            if (! kill)
                notPaperWithoutKill[expanded ? 1 : 0] = notPaper;

            if (kill)
            {
                EXPECT_EQ(ed.mixStatusText(), "WET KILL " + dot + " the delay layer is muted, the dry signal is kept");
                // In detail the baseline already holds the WET line, so the longer kill text must
                // add more than 40 pixels to that.
                EXPECT_GT(notPaper, notPaperWithoutKill[expanded ? 1 : 0] + 40);
                EXPECT_GT(inked(image, status.toFloat().withTrimmedTop(3.0f), accent), 40);
            }
            else if (expanded)
            {
                EXPECT_EQ(ed.mixStatusText(), "WET " + dot + " 42 %");
                EXPECT_GT(inked(image, status.toFloat(), zwui::palette::inkSoft), 20);
            }
            else
            {
                EXPECT_EQ(ed.mixStatusText(), "");
            }

            if (expanded)
            {
                EXPECT_EQ(ed.countsText(), "16 taps  " + dot + "  100 particles  " + dot + "  6 channels");
                EXPECT_GT(inked(image, { 712.0f, 711.0f, 340.0f, 16.0f }, zwui::palette::inkSoft), 20);
            }
            // The divider above the mix section.
            EXPECT_LE(edtest::distance(image.getPixelAt(300, expanded ? 590 : 306), zwui::palette::rule), 8);
        }
}

TEST_F(EditorTest, FooterNamesTheFormatTheHintAndTheBrand)
{
    // The layouts 1, 5 and 0 have 2, 12 and 1 channels, and the rate is shown in kHz with one
    // decimal.
    for (auto [layout, rate, expected] : { std::tuple { 1, 48000.0, "7.1.4  " + dot + "  48.0 kHz  " + dot + "  2 ch" },
                                           std::tuple { 5, 44100.0, "7.1.4  " + dot + "  44.1 kHz  " + dot + "  12 ch" },
                                           std::tuple { 0, 96000.0, "7.1.4  " + dot + "  96.0 kHz  " + dot + "  1 ch" } })
    {
        makeProcessor(layout, rate);
        for (bool expanded : { false, true })
        {
            auto& ed = open(expanded);
            EXPECT_EQ(ed.footerFormatText(), expected);
            const float b = (float) ed.getWidth() - 288.0f, yf = (float) ed.getHeight() - 52.0f;
            const auto image = render();
            // The footer's width b is split into 45 % for the format, 55 % less 84 pixels for the
            // hint, and the last 84 pixels for the brand, so ink in one part can't pass for
            // another's.
            EXPECT_GT(inked(image, { 262.0f, yf - 1.0f, 0.45f * b, 18.0f }, zwui::palette::inkSoft), 30);
            EXPECT_GT(inked(image, { 262.0f + 0.45f * b, yf - 1.0f, 0.55f * b - 84.0f, 18.0f }, zwui::palette::inkSoft), 30);
            EXPECT_GT(edtest::countNear(image, juce::Rectangle<int>(262 + (int) b - 84, (int) yf, 84, 16),
                                        zwui::palette::ink, 20),
                      20);
        }
        close();
        processor.reset();
    }
}

TEST_F(EditorTest, PageSummariesCountWhatTheEngineGenerated)
{
    makeProcessor(5);
    setPlain("particleCount", 64.0f);
    setPlain("particleTime", 99.9f);
    auto& ed = open(true);
    ed.selectPage(2);
    // The engine has not run with the new count yet.
    EXPECT_EQ(ed.particleSummaryText(), "32 particles  " + dot + "  99.9 ms");
    // The time followed its parameter at once, but the count changes from 32 to 64 only after a
    // block and a refresh.
    runBlock();
    ed.refreshFromProcessor();
    EXPECT_EQ(ed.particleSummaryText(), "64 particles  " + dot + "  99.9 ms");
    EXPECT_GT(inked(render(), { 762.0f, 424.0f, 320.0f, 16.0f }, zwui::palette::inkSoft), 30);

    ed.selectPage(0);
    // Row 11 is the last of the twelve in 7.1.4.
    clickAt(ed.channelRowBounds(11).getCentre());
    EXPECT_EQ(ed.channelPageSummaryText(), "selected channel  Rrs");
}
