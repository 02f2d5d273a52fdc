#include "ZwuiTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zwuitest;

namespace
{
constexpr float a0 = 3.926991f; // half past seven
constexpr float a1 = 8.63938f;  // half past four, a full turn later
constexpr float pi = juce::MathConstants<float>::pi;

juce::Colour tint(float f)
{
    return zwui::palette::accent.interpolatedWith(juce::Colours::white, f);
}

const juce::Colour pointerDark = zwui::palette::accent.interpolatedWith(zwui::palette::ink, 0.42f);
const juce::Colour pointerDisabled { 0xff8f8a7e };

// The knob picture alone, as the look and feel draws it for a slider.
juce::Image drawKnob(juce::Rectangle<int> area, float p, bool enabled, float scale, const juce::String& picture)
{
    juce::Slider slider;
    slider.setEnabled(enabled);
    return renderWith(area.getRight() + 4, area.getBottom() + 4, scale, [&](juce::Graphics& g)
    {
        lookAndFeel().drawRotarySlider(g, area.getX(), area.getY(), area.getWidth(), area.getHeight(), p, a0, a1,
                                       slider);
    }, picture);
}

// A point at an angle (radians from 12 o'clock, clockwise) and a radius.
juce::Point<float> at(float cx, float cy, float angle, float radius)
{
    return { cx + radius * std::sin(angle), cy - radius * std::cos(angle) };
}

juce::Colour sample(const juce::Image& image, juce::Point<float> p, float scale)
{
    return pixelAt(image, p.x, p.y, scale);
}
} // namespace

// The value arc runs clockwise from half past seven, is absent at the start
// and reaches half past four at the end; the pointer ends where the arc ends.
TEST(KnobPicture, ArcAndPointerFollowThePosition)
{
    constexpr float scale = 4.0f;
    const juce::Rectangle<int> area { 0, 0, 60, 60 }; // scale 1, centre (30, 30)
    const float c = 30.0f;
    const auto arcColour = tint(0.24f);

    struct Case
    {
        float p;
        std::vector<float> arcAt, noArcAt; // angles in degrees
        float pointerDegrees;
    };
    const Case cases[] = {
        { 0.0f, {}, { 226.0f, 270.0f, 0.0f, 90.0f, 134.0f }, 225.0f },
        { 0.5f, { 230.0f, 270.0f, 355.0f }, { 10.0f, 90.0f, 134.0f }, 360.0f },
        { 1.0f, { 228.0f, 270.0f, 0.0f, 90.0f, 132.0f }, { 142.0f, 180.0f, 218.0f }, 135.0f },
    };

    for (const auto& k : cases)
    {
        SCOPED_TRACE(k.p);
        const auto image = drawKnob(area, k.p, true, scale, "knob_picture_p" + juce::String(k.p, 1));
        for (auto deg : k.arcAt)
            EXPECT_LE(distance(sample(image, at(c, c, deg * pi / 180.0f, 21.0f), scale), arcColour), 3) << deg;
        for (auto deg : k.noArcAt)
            EXPECT_LE(distance(sample(image, at(c, c, deg * pi / 180.0f, 21.0f), scale), zwui::palette::paper), 3)
                << deg;

        const float theta = k.pointerDegrees * pi / 180.0f;
        EXPECT_LE(distance(sample(image, at(c, c, theta, 8.0f), scale), pointerDark), 3);
        // Opposite the pointer there is only the cap.
        EXPECT_GT(distance(sample(image, at(c, c, theta + pi, 8.0f), scale), pointerDark), 40);
    }
}

TEST(KnobPicture, DisabledKnobIsGreyedOut)
{
    constexpr float scale = 4.0f;
    const auto image = drawKnob({ 0, 0, 60, 60 }, 1.0f, false, scale, "knob_picture_disabled");
    EXPECT_LE(distance(sample(image, at(30, 30, 0.0f, 21.0f), scale), tint(0.55f)), 3);
    EXPECT_LE(distance(sample(image, at(30, 30, 0.75f * pi, 8.0f), scale), pointerDisabled), 3);
    // No hover disc outside the knob body.
    EXPECT_LE(distance(sample(image, { 6.0f, 6.0f }, scale), zwui::palette::paper), 1);
}

// The knob shrinks with its area down to 40 % (areas under 26 px) and stops
// growing at full size (areas from 59 px), always centred in the area.
TEST(KnobPicture, ScaleClampsAndStaysCentred)
{
    constexpr float scale = 4.0f;
    struct Case
    {
        juce::Rectangle<int> area;
        float s;
    };
    const Case cases[] = {
        { { 0, 0, 20, 20 }, 0.4f },  { { 0, 0, 26, 26 }, 0.4f }, { { 0, 0, 40, 40 }, 18.0f / 27.5f },
        { { 0, 0, 59, 59 }, 1.0f },  { { 0, 0, 90, 90 }, 1.0f }, { { 10, 5, 120, 70 }, 1.0f },
    };
    const auto arcColour = tint(0.24f);

    for (const auto& k : cases)
    {
        SCOPED_TRACE(k.area.toString());
        const auto image = drawKnob(k.area, 1.0f, true, scale, "knob_scale_" + juce::String(k.area.getWidth()) + "x"
                                                                  + juce::String(k.area.getHeight()));
        const auto centre = k.area.toFloat().getCentre();
        const int cx = (int) (centre.x * scale);
        const int cy = (int) (centre.y * scale);

        // The outer edge of the arc at 12 o'clock and at 9 o'clock.
        int top = cy, left = cx;
        for (int y = cy; y >= 0; --y)
            if (distance(image.getPixelAt(cx, y), arcColour) <= 12)
                top = y;
        for (int x = cx; x >= 0; --x)
            if (distance(image.getPixelAt(x, cy), arcColour) <= 12)
                left = x;

        const float outer = (21.0f + 1.35f) * k.s; // arc radius plus half its thickness
        EXPECT_NEAR((float) (cy - top) / scale, outer, 0.75f);
        EXPECT_NEAR((float) (cx - left) / scale, outer, 0.75f);
    }
}

//==============================================================================
TEST(Knob, LayoutTitleAndValueBox)
{
    TestProcessor processor;
    Stage stage;
    zwui::Knob knob(processor.tree, "dryWet", "Mix", "%");
    stage.add(knob, { 0, 0, 92, 104 });

    auto& slider = knob.getSlider();
    EXPECT_EQ(slider.getBounds(), juce::Rectangle<int>(0, 0, 92, 85));
    EXPECT_EQ(slider.getTextBoxWidth(), 92);
    EXPECT_EQ(slider.getTextBoxHeight(), 21);
    EXPECT_FALSE(slider.isTextBoxEditable() == false);
    EXPECT_EQ(slider.getTextBoxPosition(), juce::Slider::TextBoxBelow);
    EXPECT_TRUE(slider.getTextFromValue(35.0).endsWith(" %")) << slider.getTextFromValue(35.0);

    // The value box reads in the figure font, centred.
    juce::Label* valueBox = nullptr;
    for (auto* child : slider.getChildren())
        if (auto* label = dynamic_cast<juce::Label*>(child))
            valueBox = label;
    ASSERT_NE(valueBox, nullptr);
    EXPECT_EQ(valueBox->getFont().getTypefacePtr(), zwui::typefaces()[2]);
    EXPECT_FLOAT_EQ(valueBox->getFont().getHeight(), 14.5f);
    EXPECT_EQ(valueBox->getJustificationType(), juce::Justification(juce::Justification::centred));

    const auto image = render(knob, "knob_mix", 3.0f);
    // The title, in capitals and inkSoft, sits in the bottom 18 px.
    const juce::Rectangle<int> strip { 0, 86 * 3, 92 * 3, 18 * 3 };
    EXPECT_LE(distance(farthestFrom(image, strip, zwui::palette::paper), zwui::palette::inkSoft), 6);
    juce::Image title = renderWith(92, 18, 3.0f, [](juce::Graphics& g)
    {
        zwui::drawCaption(g, "MIX", { 0, 0, 92, 18 }, juce::Justification::centred, zwui::palette::inkSoft, 11.5f);
    });
    EXPECT_EQ(countNear(image, strip, zwui::palette::inkSoft, 8),
              countNear(title, title.getBounds(), zwui::palette::inkSoft, 8));

    // Too short for a knob: only the title strip is left.
    stage.add(knob, { 0, 0, 80, 15 });
    EXPECT_EQ(knob.getSlider().getHeight(), 0);
}

TEST(Knob, BoundKnobResetsToTheDefaultAsOneGesture)
{
    TestProcessor processor;
    Stage stage;
    zwui::Knob knob(processor.tree, "lowCut", "Low Cut", {});
    stage.add(knob, { 0, 0, 92, 104 });
    auto& slider = knob.getSlider();

    EXPECT_EQ(slider.getTooltip(),
              "Low Cut  |  Shift+drag: fine   Click value: type   Double-click: default");
    // The default, 80.4 Hz, lies between grid steps of 1 Hz.
    ASSERT_TRUE(slider.isDoubleClickReturnEnabled());
    EXPECT_DOUBLE_EQ(slider.getDoubleClickReturnValue(), 80.0);

    processor.setPlain("lowCut", 1500.0f);
    EXPECT_DOUBLE_EQ(slider.getValue(), 1500.0);
    processor.events.clear();

    const juce::Point<float> p { 46.0f, 30.0f };
    slider.mouseDoubleClick(mouseEvent(slider, p, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier), p, 2));

    EXPECT_FLOAT_EQ(processor.plain("lowCut"), 80.0f);
    ASSERT_EQ(processor.events.size(), 3u);
    EXPECT_EQ(processor.events.front().kind, TestProcessor::Event::begin);
    EXPECT_EQ(processor.events[1].kind, TestProcessor::Event::change);
    EXPECT_EQ(processor.events.back().kind, TestProcessor::Event::end);
}

TEST(Knob, UnboundKnobStillDrawsAndDrags)
{
    TestProcessor processor;
    Stage stage;
    zwui::Knob knob(processor.tree, "noSuchParameter", "Spare", {});
    stage.add(knob, { 0, 0, 92, 104 });
    auto& slider = knob.getSlider();

    EXPECT_FALSE(knob.isAttached());
    EXPECT_TRUE(slider.getTooltip().isEmpty());
    EXPECT_FALSE(slider.isDoubleClickReturnEnabled());

    slider.setRange(0.0, 1.0);
    const juce::Point<float> p { 46.0f, 30.0f };
    const juce::ModifierKeys left(juce::ModifierKeys::leftButtonModifier);
    slider.mouseDown(mouseEvent(slider, p, left, p));
    slider.mouseDrag(mouseEvent(slider, p + juce::Point<float>(22.0f, 0.0f), left, p));
    slider.mouseUp(mouseEvent(slider, p + juce::Point<float>(22.0f, 0.0f), {}, p));
    EXPECT_NEAR(slider.getValue(), 0.1, 1e-9);

    const auto image = render(knob, "knob_unbound", 2.0f);
    EXPECT_GT(countNear(image, image.getBounds(), tint(0.405f), 30), 100); // the cap is there
}

// With Shift held the same mouse travel moves the value six times less.
TEST(Knob, ShiftMakesTheDragSixTimesFiner)
{
    TestProcessor processor;
    Stage stage;
    zwui::Knob knob(processor.tree, "dryWet", "Mix", {});
    stage.add(knob, { 0, 0, 92, 104 });
    auto& slider = knob.getSlider();

    const auto dragBy = [&](juce::Point<float> travel, bool shift)
    {
        processor.setPlain("dryWet", 35.0f);
        const juce::Point<float> p { 46.0f, 30.0f };
        juce::ModifierKeys mods(juce::ModifierKeys::leftButtonModifier
                                | (shift ? juce::ModifierKeys::shiftModifier : 0));
        slider.mouseDown(mouseEvent(slider, p, mods, p));
        slider.mouseDrag(mouseEvent(slider, p + travel * 0.5f, mods, p));
        slider.mouseDrag(mouseEvent(slider, p + travel, mods, p));
        slider.mouseUp(mouseEvent(slider, p + travel, {}, p));
        return processor.plain("dryWet") - 35.0f;
    };

    // Right and up both turn the knob up; 220 px is the whole range.
    EXPECT_NEAR(dragBy({ 44.0f, 0.0f }, false), 20.0f, 0.01f);
    EXPECT_NEAR(dragBy({ 0.0f, -66.0f }, false), 30.0f, 0.01f);
    EXPECT_NEAR(dragBy({ 44.0f, 0.0f }, true), 20.0f / 6.0f, 0.01f);
    EXPECT_NEAR(dragBy({ 0.0f, -66.0f }, true), 5.0f, 0.01f);
}
