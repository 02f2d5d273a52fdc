/*
 * Renders a brand panel 236 px wide and checks by pixel where the icon, title block, hairline and
 * vertical mark land. The tests start from one sample product, vary the height, the icon painter,
 * compact mode or the second title line, and compare the pictures with palette colours or with
 * each other. Coordinates are panel pixels, one image pixel each, so the rectangles can be read as
 * layout measures.
 */
#include "ZwuiTestSupport.h"

#include <gtest/gtest.h>

#include <optional>

using namespace zwuitest;

namespace
{
// The editor's icon: a horizon line with three rising dots.
void drawIcon(juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour)
{
    g.setColour(colour);
    // In the 80 px square at (22, 636) of a 786 px panel the line lies at 636 + 36 = 672, and the
    // dots centre near (59.6, 666), (77.2, 660) and (94.8, 654), clear of the line and inside the
    // square.
    const float y0 = area.getY() + 0.45f * area.getHeight();
    g.drawLine(area.getX(), y0, area.getRight(), y0, 2.0f);
    for (int i = 1; i <= 3; ++i)
        g.fillEllipse(juce::Rectangle<float>(6.0f, 6.0f).withCentre(
            { area.getX() + (0.25f + 0.22f * (float) i) * area.getWidth(), y0 - 6.0f * (float) i }));
}

zwui::Product product()
{
    // The middle dot is two UTF-8 bytes, so the subtitle has to go through fromUTF8; a plain
    // literal is taken as ASCII.
    return { zwui::palette::accent, zwui::palette::paper, "Orvane", "Tavrine",
             juce::String::fromUTF8("Multichannel \xc2\xb7 7.1.4"), drawIcon };
}

constexpr int width = 236;

// The rows of an area where something is drawn on the panel colour.
std::optional<juce::Range<int>> inkedRows(const juce::Image& image, juce::Rectangle<int> area, juce::Colour panel)
{
    // A row counts when its colour farthest from the panel is more than 50 away, so faint
    // smoothing is passed over. The union also takes in blank rows between lines of text: ink in
    // rows 100 to 110 and 120 to 130 gives [100, 131), the end being one past the last inked row.
    // With no ink the optional stays empty.
    std::optional<juce::Range<int>> rows;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        if (distance(farthestFrom(image, { area.getX(), y, area.getWidth(), 1 }, panel), panel) > 50)
            rows = rows ? rows->getUnionWith(juce::Range<int>(y, y + 1)) : juce::Range<int>(y, y + 1);
    return rows;
}
} // namespace

TEST(BrandPanel, IconOnlyAbove360Pixels)
{
    // 360 is the last height without an icon and 361 the first with one, which pins the limit
    // exactly.
    for (const int height : { 360, 361, 476, 786 })
    {
        SCOPED_TRACE(height);
        // Declared inside the loop, so a call recorded at one height cannot pass for one at the
        // next.
        std::optional<std::pair<juce::Rectangle<float>, juce::Colour>> call;
        auto p = product();
        p.icon = [&call](juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour)
        {
            call = std::make_pair(area, colour);
            drawIcon(g, area, colour);
        };
        zwui::BrandPanel panel(p);
        panel.setSize(width, height);
        const auto image = render(panel, "brand_panel_height_" + juce::String(height));

        const juce::Rectangle<int> iconArea { 22, height - 150, 80, 80 };
        if (height <= 360)
        {
            EXPECT_FALSE(call.has_value());
            EXPECT_EQ(countNear(image, iconArea, zwui::palette::paper, 40), 0);
        }
        else
        {
            // Ends the test if the painter was not called, because the checks after it dereference
            // the record.
            ASSERT_TRUE(call.has_value());
            EXPECT_EQ(call->first, iconArea.toFloat());
            EXPECT_EQ(call->second, zwui::palette::paper);
            // The line alone fills 80 x 2 = 160 pixels, so 80 leaves room for smoothing but not
            // for a missing line.
            EXPECT_GT(countNear(image, iconArea, zwui::palette::paper, 40), 80);
        }
    }

    // No icon painter, no icon.
    auto p = product();
    p.icon = nullptr;
    zwui::BrandPanel panel(p);
    panel.setSize(width, 786);
    const auto image = render(panel, "brand_panel_no_icon");
    EXPECT_EQ(countNear(image, { 22, 636, 80, 80 }, zwui::palette::paper, 40), 0);
}

// Compact and detail differ only in the marks, title and subtitle on the
// left; the hairline, the vertical mark and the icon stay put.
TEST(BrandPanel, CompactMovesOnlyTheTitleBlock)
{
    zwui::BrandPanel panel(product());
    panel.setSize(width, 786);
    // Both start true, so the false values checked below must come from the panel.
    bool clicks = true, childClicks = true;
    panel.getInterceptsMouseClicks(clicks, childClicks);
    EXPECT_FALSE(clicks);
    EXPECT_FALSE(childClicks);

    const auto detail = render(panel, "brand_panel_detail");
    panel.setCompact(true);
    EXPECT_TRUE(panel.isCompact());
    const auto compact = render(panel, "brand_panel_compact");

    const auto same = [&](juce::Rectangle<int> area)
    {
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (detail.getPixelAt(x, y) != compact.getPixelAt(x, y))
                    return false;
        return true;
    };
    EXPECT_TRUE(same({ width - 31, 0, 31, 786 }));   // hairline and vertical mark
    EXPECT_TRUE(same({ 0, 400, width - 31, 386 })); // icon and the empty lower part
    EXPECT_FALSE(same({ 0, 0, width - 31, 250 }));

    const auto panelColour = zwui::palette::accent;
    EXPECT_EQ(detail.getPixelAt(5, 400), panelColour);
    // 0xd9 is 217 of 255: the hairline is about 85 % paper over the panel colour, and the
    // tolerance of 2 absorbs rounding in the blend.
    EXPECT_LE(distance(detail.getPixelAt(width - 30, 400),
                       panelColour.overlaidWith(zwui::palette::paper.withAlpha((juce::uint8) 0xd9))),
              2);
    EXPECT_LE(distance(detail.getPixelAt(width - 30, 10), panelColour), 2); // the hairline starts at 20

    // The vertical mark runs down from y = 22 between 22 and 9 px from the
    // right edge, and no further out.
    const auto mark = inkedRows(detail, { width - 22, 0, 13, 786 }, zwui::palette::accent);
    ASSERT_TRUE(mark.has_value());
    EXPECT_NEAR(mark->getStart(), 23, 2);
    EXPECT_GT(mark->getLength(), 100);
    EXPECT_LT(mark->getEnd(), 22 + 200);
    EXPECT_EQ(countNear(detail, { width - 8, 0, 8, 786 }, zwui::palette::paper, 40), 0);

    // The rule under the tag line: 1.5 px at 86 (detail) and 74 (compact).
    EXPECT_EQ(detail.getPixelAt(100, 86), zwui::palette::paper);
    EXPECT_EQ(compact.getPixelAt(100, 74), zwui::palette::paper);
}

TEST(BrandPanel, OneLineTitleLiftsTheSubtitle)
{
    struct Case
    {
        bool compact;
        float titleSize;
    };
    for (const auto& c : { Case { false, 34.0f }, Case { true, 27.0f } })
    {
        SCOPED_TRACE(c.compact);
        auto twoLines = product();
        auto oneLine = product();
        oneLine.titleLine2 = {};
        zwui::BrandPanel a(twoLines), b(oneLine);
        for (auto* panel : { &a, &b })
        {
            panel->setSize(width, 476);
            panel->setCompact(c.compact);
        }
        const auto suffix = c.compact ? juce::String("_compact") : juce::String("_detail");
        const auto imageA = render(a, "brand_panel_two_line_title" + suffix);
        const auto imageB = render(b, "brand_panel_one_line_title" + suffix);

        // The subtitle is the lowest text in the title block.
        const juce::Rectangle<int> block { 22, 90, width - 52, 200 };
        // The block ends at x = 206, where the hairline begins, and at y = 290, above the icon at
        // 326; ink from either would count as text and hide the subtitle's last row.
        const auto rowsA = inkedRows(imageA, block, zwui::palette::accent);
        const auto rowsB = inkedRows(imageB, block, zwui::palette::accent);
        ASSERT_TRUE(rowsA && rowsB);
        // Losing a title line lifts the subtitle by one line height, 1.12 times the font size:
        // 38.08 px in detail and 30.24 px in compact. Row ends are whole numbers, so 38 or 39 and
        // 30 or 31 pass.
        EXPECT_NEAR(rowsA->getEnd() - rowsB->getEnd(), 1.12f * c.titleSize, 1.0f);
    }
}
