/*
 * Checks which controls each page shows, where they stand, and how clicks on the channel list and
 * tap grid choose the channel or tap whose controls appear. The helpers count visible components
 * over all groups, so a group left showing by mistake raises the total. Click positions come from
 * the editor's own row and cell rectangles, which follow the current window size, while expected
 * control bounds are written out as numbers. Selection works in both sizes, but the controls
 * appear only in the detailed one.
 */
#include "EditorTestSupport.h"

using edtest::EditorTest;

namespace
{
using R = juce::Rectangle<int>;

// Counts single components, not groups. A channel has six (three knobs, two segment rows and a
// switch), so 6 means one channel is showing and 12 would mean two.
int visibleChannelGroups(ZellwinOrvaneTavrineEditor& ed)
{
    int n = 0;
    for (auto& g : ed.channelControls)
        for (auto* c : g->components())
            n += c->isVisible() ? 1 : 0;
    return n;
}

// A tap has ten components: six knobs, the routing box, two segment rows and a switch.
int visibleTapGroups(ZellwinOrvaneTavrineEditor& ed)
{
    int n = 0;
    for (auto& g : ed.tapControls)
        for (auto* c : g->components())
            n += c->isVisible() ? 1 : 0;
    return n;
}

int visibleParticleControls(ZellwinOrvaneTavrineEditor& ed)
{
    int n = 0;
    for (auto* c : ed.particleControls())
        n += c->isVisible() ? 1 : 0;
    return n;
}
} // namespace

TEST_F(EditorTest, EachPageShowsOnlyItsOwnControlsAndOnlyInTheDetailSize)
{
    makeProcessor(5);
    for (bool expanded : { false, true })
    {
        auto& ed = open(expanded);
        EXPECT_EQ(ed.channelControls.size(), 12u);
        EXPECT_EQ(ed.tapControls.size(), 16u);
        for (int page = 0; page < 3; ++page)
        {
            ed.selectPage(page);
            const bool d = expanded;
            // The && binds tighter than the ?:, so 6 is expected only when the window is detailed
            // and the page is the channel page.
            EXPECT_EQ(visibleChannelGroups(ed), d && page == 0 ? 6 : 0) << "page " << page << " detail " << d;
            EXPECT_EQ(visibleTapGroups(ed), d && page == 1 ? 10 : 0) << "page " << page << " detail " << d;
            EXPECT_EQ(visibleParticleControls(ed), d && page == 2 ? 12 : 0) << "page " << page << " detail " << d;
        }
    }
}

TEST_F(EditorTest, TheSelectedChannelsControlsStandBesideTheList)
{
    makeProcessor(5);
    auto& ed = open(true);
    ed.selectPage(0);
    clickAt(ed.channelRowBounds(7).getCentre());
    ASSERT_EQ(ed.getSelectedChannel(), 7);
    auto& g = *ed.channelControls[7];
    EXPECT_TRUE(g.time.isShowing());
    // Channel 0's controls must be hidden once row 7 is chosen, as all channels share this one
    // place.
    EXPECT_FALSE(ed.channelControls[0]->time.isVisible());
    // The list ends at 802, so the knobs start 26 pixels to its right and then step by 110.
    EXPECT_EQ(g.time.getBounds(), R(828, 418, 104, 104));
    EXPECT_EQ(g.gain.getBounds(), R(938, 418, 104, 104));
    EXPECT_EQ(g.feedback.getBounds(), R(1048, 418, 104, 104));
    EXPECT_EQ(g.division.getBounds(), R(902, 528, 218, 26));
    EXPECT_EQ(g.timing.getBounds(), R(902, 562, 218, 26));
    EXPECT_EQ(g.active.getBounds(), R(1128, 528, 52, 60));
    EXPECT_EQ(g.active.getButtonText(), "ON");
    EXPECT_EQ(g.time.getTitle(), "Time");
    EXPECT_EQ(g.division.getNumSegments(), 7);
    EXPECT_EQ(g.timing.getNumSegments(), 3);

    // The controls are bound to this channel's parameters.
    g.time.getSlider().setValue(1234.0, juce::sendNotificationSync);
    EXPECT_NEAR(plain("ch8Time"), 1234.0f, 0.1f);
}

TEST_F(EditorTest, TheSelectedTapsControlsStandUnderTheGrid)
{
    auto& ed = open(true);
    ed.selectPage(1);
    clickAt(ed.tapCellBounds(10).getCentre());
    ASSERT_EQ(ed.getSelectedTap(), 10);
    auto& g = *ed.tapControls[10];
    zwui::Knob* knobs[] { &g.time, &g.gain, &g.feedback, &g.azimuth, &g.elevation, &g.distance };
    const char* titles[] { "Time", "Gain", "Feedback", "Azimuth", "Elevation", "Distance" };
    for (int j = 0; j < 6; ++j)
    {
        // Knobs are 100 wide with gaps of 8, so the last one, j = 5, starts at 802.
        EXPECT_EQ(knobs[j]->getBounds(), R(262 + 108 * j, 424, 100, 104)) << titles[j];
        EXPECT_EQ(knobs[j]->getTitle(), titles[j]);
        EXPECT_TRUE(knobs[j]->isShowing());
    }
    EXPECT_EQ(g.routing.getBounds(), R(262, 548, 220, 26));
    EXPECT_EQ(g.division.getBounds(), R(498, 548, 200, 26));
    EXPECT_EQ(g.timing.getBounds(), R(714, 548, 190, 26));
    EXPECT_EQ(g.on.getBounds(), R(918, 548, 74, 26));
    EXPECT_EQ(g.routing.getNumItems(), 16);
    EXPECT_EQ(g.routing.getItemText(4), "CH1");

    // A combo box keeps id 0 for no selection, so ids run one above the item index: id 6 is item
    // 5, and the parameter reads 5.
    g.routing.setSelectedId(6, juce::sendNotificationSync); // "CH2"
    EXPECT_EQ(plain("tap11Routing"), 5.0f);
}

TEST_F(EditorTest, TheParticleControlsStandInTwoRows)
{
    auto& ed = open(true);
    ed.selectPage(2);
    struct Row
    {
        zwui::Knob* knob;
        const char* title;
        R bounds;
    };
    // Five knobs to a row in steps of 108, the second row 116 lower. The pointers lead into the
    // open editor, so the table is good only while that window lives.
    const Row rows[] {
        { &ed.particlesKnob, "Particles", { 262, 176, 100, 104 } },
        { &ed.particleTimeKnob, "Time", { 370, 176, 100, 104 } },
        { &ed.particleGainKnob, "Gain", { 478, 176, 100, 104 } },
        { &ed.particleFeedbackKnob, "Feedback", { 586, 176, 100, 104 } },
        { &ed.particleTimeDivKnob, "Time Div.", { 694, 176, 100, 104 } },
        { &ed.particleGainDivKnob, "Gain Div.", { 262, 292, 100, 104 } },
        { &ed.particlePanDivKnob, "Pan Div.", { 370, 292, 100, 104 } },
        { &ed.particleDistanceKnob, "Distance", { 478, 292, 100, 104 } },
        { &ed.fieldAzimuthKnob, "Field Az", { 586, 292, 100, 104 } },
        { &ed.fieldElevationKnob, "Field El", { 694, 292, 100, 104 } },
    };
    for (const auto& row : rows)
    {
        EXPECT_EQ(row.knob->getBounds(), row.bounds) << row.title;
        EXPECT_EQ(row.knob->getTitle(), row.title);
        EXPECT_TRUE(row.knob->isShowing()) << row.title;
    }
    EXPECT_EQ(ed.patternSegment.getBounds(), R(262, 418, 260, 28));
    EXPECT_EQ(ed.distributionSegment.getBounds(), R(538, 418, 200, 28));
    EXPECT_EQ(ed.patternSegment.getNumSegments(), 4);
    EXPECT_EQ(ed.distributionSegment.getNumSegments(), 2);
}

TEST_F(EditorTest, ClickingARowOrCellSelectsItInBothSizes)
{
    makeProcessor(5); // 12 channels
    for (bool expanded : { false, true })
    {
        auto& ed = open(expanded);
        ed.selectPage(0);
        // Each click moves to a different row, so a click that is ignored shows up. The last one,
        // 6, is the selection the margin click must leave alone.
        for (int row : { 11, 4, 0, 6 })
        {
            clickAt(ed.channelRowBounds(row).getCentre());
            EXPECT_EQ(ed.getSelectedChannel(), row) << (expanded ? "detail" : "compact");
        }
        // A click in the margin changes nothing.
        clickAt({ 250, 300 });
        // The lists start at x = 262, so x = 250 hits no row.
        EXPECT_EQ(ed.getSelectedChannel(), 6);

        ed.selectPage(1);
        for (int cell : { 15, 3, 8 })
        {
            clickAt(ed.tapCellBounds(cell).getCentre());
            EXPECT_EQ(ed.getSelectedTap(), cell) << (expanded ? "detail" : "compact");
        }
        // Choosing three cells in turn still leaves just one tap's controls visible, and the
        // channel chosen earlier shows none.
        EXPECT_EQ(visibleTapGroups(ed), expanded ? 10 : 0);
        EXPECT_EQ(visibleChannelGroups(ed), 0);
    }
}

TEST_F(EditorTest, ASelectionMadeInTheCompactWindowShowsOnceItIsDetailed)
{
    makeProcessor(1);
    auto& ed = open(false);
    ed.selectPage(0);
    clickAt(ed.channelRowBounds(1).getCentre());
    EXPECT_EQ(ed.getSelectedChannel(), 1);
    EXPECT_EQ(visibleChannelGroups(ed), 0);

    // Rows past the layout's channels take no clicks.
    clickAt(ed.channelRowBounds(4).getCentre());
    // The editor gives a rectangle even for a row the layout does not have, so the click lands
    // there and has to be ignored.
    EXPECT_EQ(ed.getSelectedChannel(), 1);

    // The button resizes this same editor, so ed stays valid and the selection carries over.
    click(ed.topBar.detailButton);
    EXPECT_TRUE(ed.channelControls[1]->time.isShowing());
    EXPECT_EQ(visibleChannelGroups(ed), 6);
}

TEST_F(EditorTest, RowAndCellRectanglesFollowTheSize)
{
    auto& ed = open(false);
    // Compact rows fill two columns of six, 25 pixels apart: row 7 is the second row of the
    // right-hand column, at y = 140 + 25.
    EXPECT_EQ(ed.channelRowBounds(0), R(262, 140, 340, 23));
    EXPECT_EQ(ed.channelRowBounds(7), R(612, 165, 340, 23));
    EXPECT_EQ(ed.tapCellBounds(9), R(346, 200, 78, 46));
    ed.setDetail(true);
    EXPECT_EQ(ed.channelRowBounds(11), R(262, 456, 540, 24));
    // The detailed grid is four cells wide in steps of 134, so cell 6 stands in the third column,
    // at 262 + 2 * 134 = 530.
    EXPECT_EQ(ed.tapCellBounds(6), R(530, 226, 126, 50));
    EXPECT_EQ(ed.topViewBounds(), juce::Rectangle<float>(874.0f, 160.0f, 290.0f, 240.0f));
}
