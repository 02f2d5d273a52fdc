#include "ZwuiTestSupport.h"

#include <gtest/gtest.h>

using namespace zwuitest;
using juce::Rectangle;

TEST(TopBar, ButtonsTooltipsAndActiveSlot)
{
    zwui::TopBar bar;
    EXPECT_EQ(bar.slotA.getButtonText(), "A");
    EXPECT_EQ(bar.slotB.getButtonText(), "B");
    EXPECT_EQ(bar.copyButton.getButtonText(), "COPY");
    EXPECT_EQ(bar.detailButton.getButtonText(), "DETAIL");
    EXPECT_EQ(bar.slotA.getTooltip(), "Recall the A setting");
    EXPECT_EQ(bar.slotB.getTooltip(), "Recall the B setting");
    EXPECT_EQ(bar.copyButton.getTooltip(), "Copy the selected setting to the other slot");
    EXPECT_EQ(bar.detailButton.getTooltip(), "Show or hide the detailed controls");
    for (auto* b : { &bar.slotA, &bar.slotB, &bar.copyButton, &bar.detailButton })
    {
        EXPECT_EQ(zwui::roleOf(*b), "ink");
        EXPECT_TRUE(b->isVisible());
        EXPECT_EQ(b->getParentComponent(), &bar);
    }

    struct Case
    {
        int slot;
        bool a, b;
    };
    for (const auto& c : { Case { 0, true, false }, Case { 1, false, true }, Case { 2, false, false },
                           Case { -1, false, false }, Case { 0, true, false } })
    {
        SCOPED_TRACE(c.slot);
        bar.setActiveSlot(c.slot);
        EXPECT_EQ(bar.slotA.getToggleState(), c.a);
        EXPECT_EQ(bar.slotB.getToggleState(), c.b);
    }
}

// Buttons from the left, DETAIL at the right end, the hosted components
// beside them, and the status in what is left between; nothing gets a
// negative width when the bar is too narrow.
TEST(TopBar, Layout)
{
    struct Case
    {
        const char* name;
        int width;
        bool withLeft, withRight;
        Rectangle<int> left, a, b, copy, detail, right, status;
    };
    const Case cases[] = {
        { "plain", 700, false, false, {}, { 10, 0, 34, 32 }, { 43, 0, 34, 32 }, { 84, 0, 58, 32 },
          { 608, 0, 92, 32 }, {}, { 154, 0, 434, 32 } },
        { "editor", 912, true, true, { 0, 0, 230, 32 }, { 240, 0, 34, 32 }, { 273, 0, 34, 32 },
          { 314, 0, 58, 32 }, { 820, 0, 92, 32 }, { 726, 0, 86, 32 }, { 384, 0, 330, 32 } },
        { "left_only", 912, true, false, { 0, 0, 230, 32 }, { 240, 0, 34, 32 }, { 273, 0, 34, 32 },
          { 314, 0, 58, 32 }, { 820, 0, 92, 32 }, {}, { 384, 0, 416, 32 } },
        { "narrow_detail_squeezed", 150, false, true, {}, { 10, 0, 34, 32 }, { 43, 0, 34, 32 },
          { 84, 0, 58, 32 }, { 142, 0, 8, 32 }, { 142, 0, 0, 32 }, { 154, 0, 0, 32 } },
        { "narrow_copy_cut", 100, false, false, {}, { 10, 0, 34, 32 }, { 43, 0, 34, 32 }, { 84, 0, 16, 32 },
          { 100, 0, 0, 32 }, {}, { 112, 0, 0, 32 } },
        { "narrow_left_takes_all", 200, true, false, { 0, 0, 200, 32 }, { 210, 0, 0, 32 }, { 209, 0, 0, 32 },
          { 216, 0, 0, 32 }, { 200, 0, 0, 32 }, {}, { 228, 0, 0, 32 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Stage stage;
        zwui::TopBar bar;
        juce::ComboBox presets;
        juce::TextButton bypass("BYPASS");
        stage.add(bar, { 0, 0, c.width, 32 });
        if (c.withLeft)
            bar.setLeftComponent(&presets);
        if (c.withRight)
            bar.setRightComponent(&bypass);

        if (c.withLeft)
        {
            EXPECT_EQ(presets.getBounds(), c.left);
            EXPECT_TRUE(presets.isVisible());
            EXPECT_EQ(presets.getParentComponent(), &bar);
        }
        EXPECT_EQ(bar.slotA.getBounds(), c.a);
        EXPECT_EQ(bar.slotB.getBounds(), c.b);
        EXPECT_EQ(bar.copyButton.getBounds(), c.copy);
        EXPECT_EQ(bar.detailButton.getBounds(), c.detail);
        if (c.withRight)
        {
            EXPECT_EQ(bypass.getBounds(), c.right);
        }
        EXPECT_EQ(bar.getStatusArea(), c.status);

        bar.setStatus("BYPASSED", true);
        bar.setActiveSlot(0);
        render(bar, juce::String("topbar_") + c.name, 2.0f);
    }
}

namespace
{
constexpr float scale = 2.0f;

int statusWidth(const zwui::TopBar& bar)
{
    return bar.getStatusArea().getWidth();
}

// The pixels of a status text in its colour, between two x positions.
int textPixels(const juce::Image& image, int fromX, int toX, juce::Colour colour)
{
    const juce::Rectangle<int> area { (int) ((float) fromX * scale), 0, (int) ((float) (toX - fromX) * scale),
                                      (int) (32 * scale) };
    return countNear(image, area, colour, 40);
}
} // namespace

// A plain status is inkSoft, right-aligned, and shortened with an ellipsis
// when its area is too small.
TEST(TopBar, PlainStatusIsRightAlignedAndShortened)
{
    Stage stage;
    zwui::TopBar wide, narrow;
    stage.add(wide, { 0, 0, 700, 32 });
    stage.add(narrow, { 0, 40, 296, 32 });
    ASSERT_EQ(statusWidth(narrow), 30);
    wide.setStatus("WET KILL", false);
    narrow.setStatus("WET KILL", false);

    const auto full = render(wide, "topbar_status_wet_kill", scale);
    const auto cut = render(narrow, "topbar_status_wet_kill_ellipsis", scale);
    const auto soft = zwui::palette::inkSoft;

    const int fullPixels = textPixels(full, 154, 588, soft);
    EXPECT_GT(fullPixels, 60);
    EXPECT_LE(distance(farthestFrom(full, { 154 * 2, 0, 434 * 2, 64 }, zwui::palette::paper), soft), 6);
    // Right-aligned: the text ends at the area's right edge and is shorter
    // than the area.
    EXPECT_EQ(textPixels(full, 588, 608, soft), 0);
    EXPECT_GT(textPixels(full, 570, 588, soft), 0);
    EXPECT_EQ(textPixels(full, 154, 500, soft), 0);

    // Shortened: everything stays inside the 30 px area, with less of it.
    const int cutPixels = textPixels(cut, 154, 184, soft);
    EXPECT_GT(cutPixels, 10);
    EXPECT_LT(cutPixels, fullPixels * 3 / 4);
    EXPECT_EQ(textPixels(cut, 142, 154, soft), 0);
    EXPECT_EQ(textPixels(cut, 184, 204, soft), 0);
}

// A highlighted status is a pill in the accent colour, text width plus 20,
// right-aligned to the area; it is never cut and may reach left past it.
TEST(TopBar, HighlightedStatusIsAnUncutPill)
{
    const auto accent = zwui::palette::accent;
    const auto pillText = zwui::palette::paper;
    const float textWidth = juce::GlyphArrangement::getStringWidth(zwui::textFont(11.5f, true, 0.1f), "BYPASSED");

    Stage stage;
    zwui::TopBar wide, narrow;
    stage.add(wide, { 0, 0, 700, 32 });
    stage.add(narrow, { 0, 40, 300, 32 });
    wide.setStatus("BYPASSED", true);
    narrow.setStatus("BYPASSED", true);
    EXPECT_EQ(wide.getStatusText(), "BYPASSED");
    EXPECT_TRUE(wide.isStatusHighlighted());

    // The bar's own drawing, without the buttons on top of it.
    const auto pillOf = [&](zwui::TopBar& bar, const juce::String& name)
    {
        const auto image = renderWith(bar.getWidth(), bar.getHeight(), scale,
                                      [&bar](juce::Graphics& g) { bar.paint(g); }, name);
        const float right = (float) bar.getStatusArea().getRight();
        const float left = right - (textWidth + 20.0f);
        EXPECT_LE(distance(pixelAt(image, right - 1.5f, 3.0f, scale), accent), 2);
        EXPECT_LE(distance(pixelAt(image, left + 1.5f, 3.0f, scale), accent), 2);
        EXPECT_LE(distance(pixelAt(image, left + 1.5f, 29.0f, scale), accent), 2);
        EXPECT_LE(distance(pixelAt(image, left - 1.5f, 3.0f, scale), zwui::palette::paper), 2);
        EXPECT_LE(distance(pixelAt(image, right + 1.5f, 3.0f, scale), zwui::palette::paper), 2);
        EXPECT_LE(distance(farthestFrom(image, { (int) (left * scale), 0, (int) (textWidth * scale + 40), 64 }, accent),
                           pillText),
                  6);
        return textPixels(image, (int) left, (int) right + 1, pillText);
    };

    const int wideText = pillOf(wide, "topbar_status_bypassed_paint");
    const int narrowText = pillOf(narrow, "topbar_status_bypassed_narrow_paint");
    EXPECT_GT(wideText, 60);
    EXPECT_EQ(narrowText, wideText);
    // The narrow bar's area is 34 px; the pill starts well left of it and
    // shows in the gap after COPY.
    ASSERT_EQ(statusWidth(narrow), 34);
    EXPECT_LT((float) narrow.getStatusArea().getRight() - (textWidth + 20.0f), (float) narrow.getStatusArea().getX());
    const auto whole = render(narrow, "topbar_status_bypassed_narrow", scale);
    EXPECT_LE(distance(pixelAt(whole, 148.0f, 3.0f, scale), accent), 2);

    // Under another look and feel there is no accent to fill the pill with.
    zwui::TopBar foreign;
    foreign.setSize(700, 32);
    foreign.setStatus("BYPASSED", true);
    const auto plain = render(foreign, "topbar_status_bypassed_foreign_look", scale);
    EXPECT_EQ(countNear(plain, { 154 * 2, 0, 434 * 2, 64 }, accent, 10), 0);
    EXPECT_GT(countNear(plain, { 154 * 2, 0, 434 * 2, 64 }, zwui::palette::ink, 40), 40);
}

TEST(TopBar, EditorLikePicture)
{
    TestProcessor processor;
    Stage stage;
    zwui::TopBar bar;
    juce::ComboBox presets;
    presets.addItemList({ "Custom", "Wide Hall" }, 1);
    presets.setSelectedId(2, juce::dontSendNotification);
    zwui::Toggle bypass(processor.tree, "kill", "BYPASS", "danger");
    stage.add(bar, { 0, 0, 912, 32 });
    bar.setLeftComponent(&presets);
    bar.setRightComponent(&bypass);
    bar.setActiveSlot(1);
    processor.setPlain("kill", 1.0f);
    bar.setStatus("BYPASSED", true);

    const auto image = render(bar, "topbar_editor", 2.0f);
    // B is lit in ink with paper letters; A is paper with ink letters.
    EXPECT_LE(distance(pixelAt(image, 277.0f, 4.0f, 2.0f), zwui::palette::ink), 2);
    EXPECT_LE(distance(pixelAt(image, 245.0f, 4.0f, 2.0f), zwui::palette::paper), 2);
    EXPECT_LE(distance(pixelAt(image, 730.0f, 4.0f, 2.0f), zwui::palette::accent), 2);
}
