/*
 * Checks how the look and feel paints buttons, combo boxes, menu backgrounds and tooltips by
 * sampling colours from rendered images. For buttons, a table pairs each role and state with the
 * expected fill, outline and caption colours; renderButton puts a button into that state, draws it
 * and reads the colours back for comparison. Sample points are given in component pixels together
 * with the scale, while rectangles and getPixelAt take image pixels, so those are already
 * multiplied by the scale.
 */
#include "ZwuiTestSupport.h"

#include <gtest/gtest.h>

using namespace zwuitest;
using namespace zwui::palette;

namespace
{
// Text on accent fills in a colour that is not paper, so a drawing that
// hard-codes paper shows up.
const juce::Colour onAccent { 0xffffd040 };

juce::Colour tinted(float alpha)
{
    // The alpha is rounded to a byte first: 0.12 gives 31 and 0.22 gives 56 of 255.
    return paper.overlaidWith(accent.withAlpha((juce::uint8) juce::roundToInt(alpha * 255.0f)));
}

struct ButtonCase
{
    const char* name;
    const char* role; // nullptr: no property
    bool on;
    bool enabled;
    // Separate from `enabled` because a JUCE component also counts as disabled when its parent is.
    bool parentEnabled;
    juce::Button::ButtonState state;
    // The expected colours; renderButton does not read them.
    juce::Colour fill, outline, text;
};

// The mouse tints a button only while it is off; when on, hover and press keep the plain fill.
// Disabled buttons take the rule colour for the outline and, if on, for the fill too, whatever
// their role.
const ButtonCase buttonCases[] = {
    { "no_role_off", nullptr, false, true, true, juce::Button::buttonNormal, paper, ink, ink },
    { "no_role_on", nullptr, true, true, true, juce::Button::buttonNormal, ink, ink, paper },
    { "ink_on", "ink", true, true, true, juce::Button::buttonNormal, ink, ink, paper },
    { "accent_on", "accent", true, true, true, juce::Button::buttonNormal, accent, accent, onAccent },
    { "danger_on", "danger", true, true, true, juce::Button::buttonNormal, accent, accent, onAccent },
    { "accent_off", "accent", false, true, true, juce::Button::buttonNormal, paper, ink, ink },
    { "danger_off", "danger", false, true, true, juce::Button::buttonNormal, paper, ink, ink },
    { "ink_off_hover", "ink", false, true, true, juce::Button::buttonOver, tinted(0.12f), ink, ink },
    { "accent_off_pressed", "accent", false, true, true, juce::Button::buttonDown, tinted(0.22f), ink, ink },
    { "ink_on_hover", "ink", true, true, true, juce::Button::buttonOver, ink, ink, paper },
    { "accent_on_pressed", "accent", true, true, true, juce::Button::buttonDown, accent, accent, onAccent },
    { "accent_on_disabled", "accent", true, false, true, juce::Button::buttonNormal, rule, rule, inkSoft },
    { "ink_off_disabled", "ink", false, false, true, juce::Button::buttonNormal, paper, rule, inkSoft },
    { "ink_on_parent_disabled", "ink", true, true, false, juce::Button::buttonNormal, rule, rule, inkSoft },
};

constexpr float scale = 3.0f;

struct Rendered
{
    juce::Image image;
    juce::Colour fill, leftOutline, rightOutline, text;
    int textPixels;
};

// Draws one button as the window would, 100 x 30, and reads back the fill,
// both outlines and the caption's colour.
Rendered renderButton(juce::Button& button, const ButtonCase& c, zwui::LookAndFeel& lf, const juce::String& kind)
{
    // The button gets its look from this parent, as a child without its own look and feel inherits
    // one.
    juce::Component parent;
    parent.setLookAndFeel(&lf);
    parent.setSize(100, 30);
    parent.addAndMakeVisible(button);
    button.setBounds(0, 0, 100, 30);
    // With a null role the property stays unset, which is a case of its own and not the same as an
    // empty role.
    if (c.role != nullptr)
        button.getProperties().set("zwRole", c.role);
    button.setToggleState(c.on, juce::dontSendNotification);
    button.setEnabled(c.enabled);
    parent.setEnabled(c.parentEnabled);
    // Comes after the enabling calls, since a change of enablement makes a JUCE button work out
    // its state from the mouse again, which would undo a forced hover or press.
    button.setState(c.state);

    Rendered r;
    r.image = render(button, "button_" + kind + "_" + c.name, scale);
    // The point (5, 4) lies inside the outline and above the caption area, which starts at y = 7,
    // so it shows bare fill.
    r.fill = pixelAt(r.image, 5.0f, 4.0f, scale);
    r.leftOutline = pixelAt(r.image, 1.3f, 15.0f, scale);
    r.rightOutline = pixelAt(r.image, 98.6f, 15.0f, scale);
    const juce::Rectangle<int> textArea { 20 * (int) scale, 7 * (int) scale, 60 * (int) scale, 16 * (int) scale };
    // The caption colour is taken as the one farthest from the fill, so the strokes need not be
    // located. Counting within 10 of it then leaves out most of the smoothed edges.
    r.text = farthestFrom(r.image, textArea, r.fill);
    r.textPixels = countNear(r.image, textArea, r.text, 10);
    // Detaches the button without deleting it; it belongs to the caller and outlives this parent.
    parent.removeAllChildren();
    parent.setLookAndFeel(nullptr);
    return r;
}
} // namespace

// Text buttons and toggles share one look: fill, outline and caption follow
// the role, the on state, the mouse and whether the button can be used.
TEST(ButtonLook, FillOutlineAndCaptionByRoleStateAndMouse)
{
    TestProcessor processor;
    zwui::LookAndFeel lf(accent, onAccent);

    for (const auto& c : buttonCases)
    {
        SCOPED_TRACE(c.name);
        juce::TextButton textButton("MIX");
        zwui::Toggle toggle(processor.tree, "noSuchParameter", "MIX", c.role != nullptr ? c.role : "ink");
        // The constructor was given "ink" for want of a role, so the property is removed to reach
        // the case without one.
        if (c.role == nullptr)
            toggle.getProperties().remove("zwRole");

        const std::pair<juce::Button*, const char*> kinds[] = { { &textButton, "text" }, { &toggle, "toggle" } };
        for (const auto& [button, kind] : kinds)
        {
            SCOPED_TRACE(kind);
            const auto r = renderButton(*button, c, lf, kind);
            EXPECT_LE(distance(r.fill, c.fill), 2) << r.fill.toDisplayString(true);
            EXPECT_LE(distance(r.leftOutline, c.outline), 2) << r.leftOutline.toDisplayString(true);
            EXPECT_LE(distance(r.rightOutline, c.outline), 2) << r.rightOutline.toDisplayString(true);
            EXPECT_LE(distance(r.text, c.text), 6) << r.text.toDisplayString(true);
            // Guards against a mere speck in the right colour. With no caption at all, the
            // farthest colour would be the fill itself, and the colour check before this one would
            // fail.
            EXPECT_GT(r.textPixels, 40);
        }
    }
}

// "danger" and "accent" look alike when on, except that the danger caption
// is bold; off, the danger caption is regular again.
TEST(ButtonLook, DangerCaptionIsBoldOnlyWhenOn)
{
    zwui::LookAndFeel lf(accent, onAccent);
    const auto textPixels = [&lf](const char* role, bool on)
    {
        juce::TextButton button("BYPASS");
        // The role doubles as the picture's name, and the colours stay empty because just the
        // pixel count is used.
        ButtonCase c { role, role, on, true, true, juce::Button::buttonNormal, {}, {}, {} };
        return renderButton(button, c, lf, "weight").textPixels;
    };
    // Bold strokes cover more pixels, and the margin asked for is a fifth: against 500 regular
    // pixels, bold needs at least 601. Multiplying before dividing matters, as 6 / 5 alone is 1 in
    // integers.
    EXPECT_GT(textPixels("danger", true), textPixels("accent", true) * 6 / 5);
    EXPECT_EQ(textPixels("danger", false), textPixels("accent", false));
}

TEST(ButtonLook, TooNarrowForTextDrawsNoCaption)
{
    juce::TextButton button("WALL SNAP");
    button.setSize(7, 26);
    button.setLookAndFeel(&lookAndFeel());
    const auto image = render(button, "button_narrow", scale);
    button.setLookAndFeel(nullptr);
    // Looks down a column one image pixel wide, 3 px into the 7 px button, for traces of ink. The
    // outline check after it shows that the button was painted at all.
    EXPECT_EQ(countNear(image, { 3 * (int) scale, 6 * (int) scale, 1, 14 * (int) scale }, ink, 60), 0);
    EXPECT_LE(distance(pixelAt(image, 1.3f, 13.0f, scale), ink), 2);
}

// The combo box, popup menu and tooltip in paper and ink.
TEST(ButtonLook, ComboMenuAndTooltipSurfaces)
{
    auto& lf = lookAndFeel();

    juce::ComboBox box;
    box.setLookAndFeel(&lf);
    box.addItemList({ "Custom", "Wide Hall" }, 1);
    // Item ids count up from 1, so 2 selects "Wide Hall".
    box.setSelectedId(2, juce::dontSendNotification);
    box.setSize(230, 32);
    const auto combo = render(box, "combo_box", 2.0f);
    EXPECT_LE(distance(pixelAt(combo, 1.3f, 16.0f, 2.0f), ink), 2);   // outline
    EXPECT_LE(distance(pixelAt(combo, 150.0f, 5.0f, 2.0f), paper), 2); // field
    EXPECT_LE(distance(pixelAt(combo, 212.0f, 15.0f, 2.0f), ink), 2);  // arrow
    // In image pixels at scale 2: the area spans 8 to 98 px across, which keeps the outline and
    // the arrow out of the text sample.
    EXPECT_LE(distance(farthestFrom(combo, { 16, 10, 180, 44 }, paper), ink), 6);
    box.setLookAndFeel(nullptr);

    const auto menu = renderWith(120, 60, 1.0f, [&lf](juce::Graphics& g) { lf.drawPopupMenuBackground(g, 120, 60); },
                                 "popup_menu_background");
    EXPECT_LE(distance(menu.getPixelAt(0, 30), ink), 2);
    EXPECT_LE(distance(menu.getPixelAt(60, 30), paper), 2);

    const auto tip = renderWith(320, 30, 2.0f, [&lf](juce::Graphics& g)
                                { lf.drawTooltip(g, "Mix  |  Shift+drag: fine", 320, 30); }, "tooltip");
    EXPECT_LE(distance(tip.getPixelAt(4, 4), ink), 2);
    const auto text = farthestFrom(tip, { 16, 10, 600, 40 }, ink);
    EXPECT_LE(distance(text, paper), 6);
    // Left-aligned from 8 px in: nothing in the margin, text soon after it.
    EXPECT_EQ(countNear(tip, { 0, 0, 14, 60 }, paper, 60), 0);
    // At scale 2 the text starts at image column 16. The margin check stops at 14, leaving two
    // columns for smoothing, and this one looks at columns 16 to 45.
    EXPECT_GT(countNear(tip, { 16, 0, 30, 60 }, paper, 60), 0);
}
