/*
 * Renders the editor into an image and compares single pixels with the palette, within a tolerance
 * that leaves room for blending and smoothed edges. The tests set parameters, open the window
 * compact or in detail, click by position and only then take the picture, since an image shows the
 * state at the moment of rendering. Probe points come from the editor's own bounds where it offers
 * them and are fixed window coordinates elsewhere, so moving the layout means moving those too.
 */
#include "EditorTestSupport.h"
#include "Layouts.h"

#include <cmath>

using edtest::EditorTest;
using edtest::distance;

namespace
{
// The colour a translucent tint should leave on an opaque base. Alpha is a byte: 41 lets through
// 41/255, about 16 per cent, of the top colour.
juce::Colour over(juce::Colour base, juce::Colour top, int alpha)
{
    return base.overlaidWith(zwui::withAlphaByte(top, alpha));
}
} // namespace

TEST_F(EditorTest, EveryPageInEverySizeIsDrawnAndKept)
{
    const char* pageNames[] { "channels", "taps", "particles" };
    for (int layout : { 1, 2, 5, int(orvane::ambisonicLayout(3)), int(orvane::ambisonicLayout(1)) })
    {
        makeProcessor(layout);
        // Set before the window opens, and run through one silent block, so each picture starts
        // from the same settings.
        setPlain("wallSnap", 1.0f);
        setPlain("tap2On", 1.0f);
        setPlain("ch2Active", 0.0f);
        runBlock();
        for (bool expanded : { false, true })
        {
            auto& ed = open(expanded);
            for (int page = 0; page < 3; ++page)
            {
                ed.selectPage(page);
                // Stereo has only rows 0 and 1, so row 3 can't be clicked there.
                if (page == 0)
                    clickAt(ed.channelRowBounds(layout == 1 ? 1 : 3).getCentre());
                if (page == 1)
                    clickAt(ed.tapCellBounds(2).getCentre());
                const auto image = render();
                // A wrong width ends the test here, because the fixed probe points below would
                // then mean nothing.
                ASSERT_EQ(image.getWidth(), expanded ? 1200 : 980);
                savePicture(image, edtest::layoutLabel(layout) + "-" + (expanded ? "detail-" : "compact-")
                                       + pageNames[page]);

                // Paper behind everything, the rule under the top bar, the
                // brand panel's colour.
                EXPECT_LE(distance(image.getPixelAt(248, 300), zwui::palette::paper), 2);
                EXPECT_LE(distance(image.getPixelAt(ed.getWidth() - 10, ed.getHeight() - 10), zwui::palette::paper), 2);
                EXPECT_LE(distance(image.getPixelAt(600, 60), zwui::palette::ink), 12);
                EXPECT_LE(distance(image.getPixelAt(150, expanded ? 420 : 330), zwui::palette::accent), 2);
            }
        }
        // The editor refers to its processor, so it has to go first.
        close();
        processor.reset();
    }
}

// Cells count from 0 and parameter names from 1: tap5On belongs to cell 4 and tap6On to cell 5.
// Clicking cell 6 leaves both of those unselected, so their on and off looks can be compared.
TEST_F(EditorTest, TapCellsShowSelectionOnAndOff)
{
    makeProcessor();
    setPlain("tap5On", 1.0f);
    setPlain("tap6On", 0.0f);
    for (bool expanded : { false, true })
    {
        auto& ed = open(expanded);
        ed.selectPage(1);
        clickAt(ed.tapCellBounds(6).getCentre());
        const auto image = render();
        const auto accent = ed.lookAndFeel.getAccent();
        // Samples near the cell's lower right corner, where the background is expected rather than
        // text or outline.
        const auto probe = [&](int t) {
            const auto cell = ed.tapCellBounds(t);
            return image.getPixelAt(cell.getRight() - 6, cell.getBottom() - 5);
        };
        EXPECT_LE(distance(probe(6), accent), 2) << "selected cell";
        EXPECT_LE(distance(probe(4), over(zwui::palette::paper, accent, 41)), 2) << "tinted while on";
        EXPECT_LE(distance(probe(5), zwui::palette::paper), 2) << "off, untinted";
        // The outline of an unselected cell.
        const auto cell = ed.tapCellBounds(5);
        // Two loose bounds together: a thin line may cover the pixel only partly and so miss pure
        // ink, but bare paper must fail.
        EXPECT_LE(distance(image.getPixelAt(cell.getX(), cell.getCentreY()), zwui::palette::ink), 100);
        EXPECT_GT(distance(image.getPixelAt(cell.getX(), cell.getCentreY()), zwui::palette::paper), 60);
        // The selected cell's text is paper on accent.
        EXPECT_GT(edtest::countNear(image, ed.tapCellBounds(6).reduced(3), zwui::palette::paper, 30), 10);
    }
}

TEST_F(EditorTest, ChannelSelectionIsMarkedOnlyInTheDetailList)
{
    makeProcessor(2);
    for (bool expanded : { false, true })
    {
        auto& ed = open(expanded);
        clickAt(ed.channelRowBounds(4).getCentre());
        const auto image = render();
        const auto row = ed.channelRowBounds(4);
        // A point just inside the row's upper right corner, where only the selection tint could
        // change the paper.
        const auto p = image.getPixelAt(row.getRight() - 4, row.getY() + 3);
        const auto marked = over(zwui::palette::paper, ed.lookAndFeel.getAccent(), 36);
        if (expanded)
            EXPECT_LE(distance(p, marked), 2);
        else
            EXPECT_LE(distance(p, zwui::palette::paper), 2);
        // Row divider.
        EXPECT_LE(distance(image.getPixelAt(row.getRight() - 4, row.getBottom() - 1), zwui::palette::rule), 2);
    }
}

TEST_F(EditorTest, TopViewPlacesSpeakersAndTheSelectedTap)
{
    // Turns an azimuth in degrees into a pixel, with 0 straight up and positive angles to the
    // right; the full ring is 0.4 of the shorter side. In a 300 by 300 area centred on (200, 200)
    // the ring's radius is 120, so azimuth 0 gives (200, 80) and -110 gives (87, 241), left and
    // slightly behind.
    const auto plan = [](juce::Rectangle<float> area, float az, float radiusShare) {
        const float r = 0.4f * juce::jmin(area.getWidth(), area.getHeight()) * radiusShare;
        const double a = az * juce::MathConstants<double>::pi / 180.0;
        return juce::Point<int>((int) std::floor(area.getCentreX() + std::sin(a) * r),
                                (int) std::floor(area.getCentreY() - std::cos(a) * r));
    };

    // The LFE has no direction: its mark stands at the listener in the rule
    // colour, and the centre speaker ahead keeps its ink.
    makeProcessor(2);
    auto& ed = open(true);
    auto image = render();
    const auto area = ed.topViewBounds();
    EXPECT_LE(distance(image.getPixelAt(plan(area, 0, 1).x, plan(area, 0, 1).y), zwui::palette::ink), 4);
    EXPECT_LE(distance(image.getPixelAt((int) area.getCentreX(), (int) area.getCentreY()), zwui::palette::rule), 4);
    EXPECT_LE(distance(image.getPixelAt(plan(area, -110, 1).x, plan(area, -110, 1).y), zwui::palette::ink), 4);

    // No tap pointer off the tap page; on it, the selected tap's pointer.
    setPlain("tap3Azimuth", 90.0f);
    setPlain("tap3Elevation", 100.0f);
    // Expected to the right of the listener, at 0.72 x 0.55 = 0.396 of the ring's radius.
    const auto tap = plan(area, 90, 0.72f * 0.55f);
    // The tap is already placed but its page isn't chosen yet, so paper here shows that the page,
    // not the parameter, brings up the pointer.
    EXPECT_LE(distance(render().getPixelAt(tap.x + 5, tap.y), zwui::palette::paper), 2);
    ed.selectPage(1);
    // Cell 2 is tap 3, the one placed above.
    clickAt(ed.tapCellBounds(2).getCentre());
    image = render();
    EXPECT_LE(distance(image.getPixelAt(tap.x + 5, tap.y), ed.lookAndFeel.getAccent()), 4);
    // Along the line from the listener.
    EXPECT_LE(distance(image.getPixelAt((int) area.getCentreX() + 15, (int) area.getCentreY()),
                       ed.lookAndFeel.getAccent()),
              60);
    // ed dangles from here on; only the copied area is used again, for the mono window in the same
    // detail size.
    close();
    processor.reset();

    // Mono: one ink dot straight ahead on the ring; no top view when compact.
    makeProcessor(0);
    auto& mono = open(true);
    image = render();
    EXPECT_LE(distance(image.getPixelAt(plan(area, 0, 1).x, plan(area, 0, 1).y), zwui::palette::ink), 4);
    mono.setDetail(false);
    // Read again after setDetail, as the bounds belong to the new size. The box below surrounds
    // the spot where the front speaker's dot would be.
    const auto compactArea = mono.topViewBounds();
    const auto top = plan(compactArea, 0, 1);
    EXPECT_EQ(edtest::countNear(render(), { top.x - 10, top.y - 5, 20, 10 }, zwui::palette::ink, 30), 0);
}

TEST_F(EditorTest, BrandIconDrawsALineAndThreeRisingDots)
{
    juce::Image image(juce::Image::RGB, 100, 100, true);
    {
        // The inner scope ends the drawing before any pixel is read.
        juce::Graphics g(image);
        ZellwinOrvaneTavrineEditor::drawBrandIcon(g, { 10.0f, 10.0f, 80.0f, 80.0f }, juce::Colours::white);
    }
    // The line lies at 10 + 0.45 x 80 = 46. The dots step right by 0.22 of the width and up by 6
    // pixels, which puts the probes at (47, 40), (65, 34) and (82, 28).
    const float y0 = 10.0f + 0.45f * 80.0f;
    EXPECT_EQ(image.getPixelAt(50, (int) y0), juce::Colours::white);
    for (int i = 1; i <= 3; ++i)
    {
        const int cx = (int) (10.0f + (0.25f + 0.22f * (float) i) * 80.0f);
        EXPECT_EQ(image.getPixelAt(cx, (int) (y0 - 6.0f * (float) i)), juce::Colours::white) << i;
    }
    // The image starts out black, so a black corner shows that the icon paints no background.
    EXPECT_EQ(image.getPixelAt(15, 15), juce::Colours::black);
}
