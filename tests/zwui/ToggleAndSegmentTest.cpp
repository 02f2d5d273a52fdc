/*
 * Checks that the toggle and the choice row stay in step with their parameter in both directions.
 * Clicks go in through the mouse handlers and come out as gestures recorded by TestProcessor,
 * while setPlain plays the part of the host and the buttons must follow. The rest covers captions,
 * tooltips, how the row is divided and the drawn colours, read from rendered images. The processor
 * is declared before the controls bound to its tree, so it is destroyed after them.
 */
#include "ZwuiTestSupport.h"

#include <gtest/gtest.h>

using namespace zwuitest;
using Event = TestProcessor::Event;

namespace
{
// begin, one change, end: one complete gesture on one parameter.
void expectOneGesture(const std::vector<Event>& events, const juce::String& id)
{
    // Guards the indexing below. A fatal failure here leaves only this helper, and the calling
    // test carries on.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].kind, Event::begin);
    EXPECT_EQ(events[1].kind, Event::change);
    EXPECT_EQ(events[2].kind, Event::end);
    for (const auto& e : events)
        EXPECT_EQ(e.id, id);
}

// Returns the indices of all lit segments instead of a single one, so a test also notices when
// none or several are lit.
std::vector<int> litSegments(zwui::ChoiceSegment& segment)
{
    std::vector<int> lit;
    for (int i = 0; i < segment.getNumSegments(); ++i)
        if (segment.getSegment(i).getToggleState())
            lit.push_back(i);
    return lit;
}
} // namespace

TEST(Toggle, ClickIsOneGestureAndFollowsTheParameter)
{
    TestProcessor processor;
    Stage stage;
    zwui::Toggle toggle(processor.tree, "kill", "WET KILL", "ink");
    stage.add(toggle, { 0, 0, 104, 26 });

    EXPECT_EQ(toggle.getButtonText(), "WET KILL");
    EXPECT_EQ(zwui::roleOf(toggle), "ink");
    EXPECT_EQ(toggle.getTooltip(), "WET KILL  |  Wet Kill");
    EXPECT_FALSE(toggle.getToggleState());

    // The click has to reach the parameter as well as the button: both states and the recorded
    // events are checked.
    click(toggle);
    EXPECT_TRUE(toggle.getToggleState());
    EXPECT_FLOAT_EQ(processor.plain("kill"), 1.0f);
    expectOneGesture(processor.events, "kill");

    // Automation, presets and slot recalls show up at once.
    processor.setPlain("kill", 0.0f);
    // No message loop runs between setPlain and this check, so the button must have been updated
    // within the call.
    EXPECT_FALSE(toggle.getToggleState());
    processor.setPlain("kill", 1.0f);
    EXPECT_TRUE(toggle.getToggleState());

    const auto on = render(toggle, "toggle_wet_kill_on", 2.0f);
    // Component point (5, 4) at scale 2 is image pixel (10, 8), near the top left corner, where
    // the fill of the lit button shows.
    EXPECT_LE(distance(pixelAt(on, 5.0f, 4.0f, 2.0f), zwui::palette::ink), 2);
}

TEST(Toggle, UnboundToggleFlipsButChangesNothing)
{
    TestProcessor processor;
    Stage stage;
    zwui::Toggle toggle(processor.tree, "noSuchParameter", "SPARE", "danger");
    stage.add(toggle, { 0, 0, 104, 26 });

    EXPECT_FALSE(toggle.isAttached());
    // There is no parameter to take a name from, so the part after the separator stays empty.
    EXPECT_EQ(toggle.getTooltip(), "SPARE  |  ");
    click(toggle);
    EXPECT_TRUE(toggle.getToggleState());
    // The list covers every parameter of the processor, so this also rules out a click that lands
    // on the wrong one.
    EXPECT_TRUE(processor.events.empty());
}

//==============================================================================
TEST(ChoiceSegment, CaptionsTooltipsAndRoles)
{
    TestProcessor processor;
    // An empty caption list makes the row take its captions from the choices of the parameter.
    zwui::ChoiceSegment fromChoices(processor.tree, "motionType", {});
    ASSERT_EQ(fromChoices.getNumSegments(), motionChoices().size());
    for (int i = 0; i < fromChoices.getNumSegments(); ++i)
    {
        auto& segment = fromChoices.getSegment(i);
        EXPECT_EQ(segment.getButtonText(), motionChoices()[i].toUpperCase());
        EXPECT_EQ(segment.getTooltip(), "Motion Type  |  " + motionChoices()[i]);
        EXPECT_EQ(zwui::roleOf(segment), "accent");
        // A segment must not flip itself when clicked, otherwise clicking the lit one would switch
        // it off while the parameter still holds that choice.
        EXPECT_FALSE(segment.getClickingTogglesState());
        EXPECT_TRUE(segment.isVisible());
    }

    zwui::ChoiceSegment custom(processor.tree, "motionType", { "Still", "Spin" });
    ASSERT_EQ(custom.getNumSegments(), 2);
    EXPECT_EQ(custom.getSegment(1).getButtonText(), "SPIN");
}

// The lit segment is always the parameter's choice; a choice beyond the row
// lights nothing.
TEST(ChoiceSegment, ParameterChangesLightTheRightSegment)
{
    TestProcessor processor;
    processor.setPlain("motionType", 1.0f);
    zwui::ChoiceSegment all(processor.tree, "motionType", {});
    // Two captions on a parameter with six choices: the values 2 to 5 have no segment in this row.
    zwui::ChoiceSegment firstTwo(processor.tree, "motionType", { "Static", "Rotate CW" });

    // Lit from the start, before any change.
    EXPECT_EQ(litSegments(all), std::vector<int> { 1 });
    EXPECT_EQ(litSegments(firstTwo), std::vector<int> { 1 });

    processor.setPlain("motionType", 2.0f);
    EXPECT_EQ(litSegments(all), std::vector<int> { 2 });
    // Segment 1 was lit before, so this also shows that the old light goes out when the new choice
    // has no segment.
    EXPECT_TRUE(litSegments(firstTwo).empty());

    processor.setPlain("motionType", 5.0f);
    EXPECT_EQ(litSegments(all), std::vector<int> { 5 });

    processor.setPlain("motionType", 0.0f);
    EXPECT_EQ(litSegments(firstTwo), std::vector<int> { 0 });
}

TEST(ChoiceSegment, ClickIsOneCompleteGesture)
{
    TestProcessor processor;
    Stage stage;
    zwui::ChoiceSegment segment(processor.tree, "motionType", {});
    stage.add(segment, { 0, 0, 600, 26 });

    click(segment.getSegment(3));
    EXPECT_FLOAT_EQ(processor.plain("motionType"), 3.0f);
    EXPECT_EQ(litSegments(segment), std::vector<int> { 3 });
    expectOneGesture(processor.events, "motionType");

    // The lit segment asks for the value the parameter already has.
    processor.events.clear();
    click(segment.getSegment(3));
    EXPECT_FLOAT_EQ(processor.plain("motionType"), 3.0f);
    EXPECT_EQ(litSegments(segment), std::vector<int> { 3 });
    // An empty begin and end pair is accepted here; only a change event would be wrong.
    for (const auto& e : processor.events)
        EXPECT_NE(e.kind, Event::change);
}

// Each segment gets 22 + 8.2 per caption character, scaled to the row; the
// pixel edges are rounded and neighbours share one pixel column.
TEST(ChoiceSegment, SegmentsShareTheRowByCaptionLength)
{
    TestProcessor processor;
    Stage stage;
    zwui::ChoiceSegment segment(processor.tree, "motionType", { "Static", "Rotate CW" });
    EXPECT_DOUBLE_EQ(zwui::ChoiceSegment::weightOf("STATIC"), 22.0 + 8.2 * 6);
    EXPECT_DOUBLE_EQ(zwui::ChoiceSegment::weightOf("ROTATE CW"), 22.0 + 8.2 * 9);

    // The shared edge is the width times 71.2 / 167, rounded. The first segment reaches one pixel
    // past it and the second starts on it. At 334 px the edge is 142.4, rounded to 142, so the
    // first is 143 wide and the second runs from 142 to 334, which is 192. At 2 px the edge is
    // 0.85, rounded to 1, and each segment still gets a pixel.
    struct Case
    {
        int width;
        juce::Rectangle<int> first, second;
    };
    // Weights 71.2 and 95.8, 167 in all.
    const Case cases[] = {
        { 167, { 0, 0, 72, 26 }, { 71, 0, 96, 26 } },
        { 334, { 0, 0, 143, 26 }, { 142, 0, 192, 26 } },
        { 40, { 0, 0, 18, 26 }, { 17, 0, 23, 26 } }, // too narrow: shrunk in proportion
        { 2, { 0, 0, 2, 26 }, { 1, 0, 1, 26 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.width);
        // Adding a child the stage already holds only gives it new bounds, so one row serves all
        // the widths.
        stage.add(segment, { 0, 0, c.width, 26 });
        EXPECT_EQ(segment.getSegment(0).getBounds(), c.first);
        EXPECT_EQ(segment.getSegment(1).getBounds(), c.second);
    }

    // What a user sees at 334 px with "Rotate CW" chosen.
    processor.setPlain("motionType", 1.0f);
    stage.add(segment, { 0, 0, 334, 26 });
    const auto image = render(segment, "segment_static_rotate_cw", 2.0f);
    // The shared edge lies at 142, so x = 70 is inside STATIC, while 145 and 330 are near the two
    // ends of ROTATE CW.
    EXPECT_LE(distance(pixelAt(image, 70.0f, 4.0f, 2.0f), zwui::palette::paper), 2);
    EXPECT_LE(distance(pixelAt(image, 145.0f, 4.0f, 2.0f), zwui::palette::accent), 2);
    EXPECT_LE(distance(pixelAt(image, 330.0f, 4.0f, 2.0f), zwui::palette::accent), 2);
    // These two probes hit the third image column from either end of the row, columns 2 and 665 of
    // 668. The unlit segment has an ink outline there, the lit one shows accent.
    EXPECT_LE(distance(pixelAt(image, 1.3f, 13.0f, 2.0f), zwui::palette::ink), 2);
    EXPECT_LE(distance(pixelAt(image, 332.6f, 13.0f, 2.0f), zwui::palette::accent), 2);
    // Captions: ink on paper for STATIC, paper on accent for ROTATE CW.
    EXPECT_LE(distance(farthestFrom(image, { 20, 14, 240, 24 }, zwui::palette::paper), zwui::palette::ink), 6);
    // The areas are in image pixels, twice the component units. The farthest pixel comes from the
    // solid core of a letter, so blended edge pixels don't matter.
    EXPECT_LE(distance(farthestFrom(image, { 300, 14, 340, 24 }, zwui::palette::accent), zwui::palette::paper), 6);

    render(segment, "segment_static_rotate_cw_narrow", 2.0f);
    stage.add(segment, { 0, 0, 40, 26 });
    render(segment, "segment_too_narrow", 4.0f);
}

TEST(ChoiceSegment, AllMotionChoicesPicture)
{
    TestProcessor processor;
    Stage stage;
    zwui::ChoiceSegment segment(processor.tree, "motionType", {});
    stage.add(segment, { 0, 0, 340, 26 });
    processor.setPlain("motionType", 4.0f);
    // Sets the hover state directly, as no real pointer is over the button. Choice 4 is lit, so
    // segment 1 is drawn unlit.
    segment.getSegment(1).setState(juce::Button::buttonOver);
    const auto image = render(segment, "segment_motion_hover", 2.0f);
    const auto hovered = segment.getSegment(1).getBounds().toFloat();
    // The hover tint is accent at alpha 31 of 255, about 12 percent, laid over paper.
    EXPECT_LE(distance(pixelAt(image, hovered.getX() + 4.0f, 4.0f, 2.0f),
                       zwui::palette::paper.overlaidWith(zwui::palette::accent.withAlpha((juce::uint8) 31))),
              2);
}
