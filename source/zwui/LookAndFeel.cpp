/*
 * Draws buttons, menus, combo boxes, rotary knobs and tooltips from the shared palette and one
 * accent colour. The constructor fills JUCE's colour table for whatever stock drawing still looks
 * colours up there, while the overrides pick theirs directly. Text and toggle buttons go through
 * the same background and caption routines, which both read the role property and the toggle
 * state, so a change to a fill needs a matching change to its text colour. The two accent colours
 * are the only state added here, and they are set at construction.
 */
#include "LookAndFeel.h"

#include <cmath>

namespace zwui
{

namespace
{
// These roles fill with the accent colour when on; any other role string, "ink" included, fills
// with ink. "danger" gets no fill of its own, only a bold caption while on.
bool isLitRole(const juce::String& role)
{
    return role == "accent" || role == "danger";
}

// Alpha given as a fraction, turned into a byte the way the drawings expect.
juce::Colour withAlphaFraction(juce::Colour colour, float alpha)
{
    if (alpha <= 0.0f)
        return withAlphaByte(colour, 0);
    if (alpha >= 1.0f)
        return withAlphaByte(colour, 255);
    // Rounds to the nearest byte: 0.12 gives 30.6 and so 31, and 0.22 gives 56.
    return withAlphaByte(colour, (int) std::lround(255.0f * alpha));
}

juce::Rectangle<float> buttonArea(const juce::Component& c)
{
    // A component narrower or lower than 1.4 pixels gets an empty size here, never a negative one.
    return { 0.7f, 0.7f, juce::jmax(0.0f, (float) c.getWidth() - 1.4f),
             juce::jmax(0.0f, (float) c.getHeight() - 1.4f) };
}

juce::Point<float> onCircle(float cx, float cy, float radius, float angle)
{
    // Angle 0 points straight up and grows clockwise, because y runs downwards: a quarter turn
    // gives (cx + radius, cy). JUCE's addCentredArc measures angles the same way, which keeps the
    // pointer in line with the end of the value arc.
    return { cx + radius * std::sin(angle), cy - radius * std::cos(angle) };
}
} // namespace

LookAndFeel::LookAndFeel(juce::Colour accentColour, juce::Colour accentTextColour)
    : accent(accentColour), accentText(accentTextColour)
{
    using namespace palette;
    // Inside this body "accent" means the member, not palette::accent: class members are found
    // before names brought in by the using directive. The selection is that colour at 0x59 of 255,
    // about 35 per cent, so selected text stays readable in ink.
    const auto selection = withAlphaByte(accent, 0x59);

    setColour(juce::ResizableWindow::backgroundColourId, paper);
    setColour(juce::Label::textColourId, ink);
    setColour(juce::Slider::textBoxTextColourId, ink);
    setColour(juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    setColour(juce::Slider::textBoxBackgroundColourId, juce::Colours::transparentBlack);
    setColour(juce::Slider::textBoxHighlightColourId, selection);
    setColour(juce::TextEditor::backgroundColourId, paper);
    setColour(juce::TextEditor::textColourId, ink);
    setColour(juce::TextEditor::highlightColourId, selection);
    setColour(juce::TextEditor::highlightedTextColourId, ink);
    setColour(juce::TextEditor::outlineColourId, ink);
    setColour(juce::TextEditor::focusedOutlineColourId, accent);
    setColour(juce::CaretComponent::caretColourId, ink);
    setColour(juce::ComboBox::backgroundColourId, paper);
    setColour(juce::ComboBox::textColourId, ink);
    setColour(juce::ComboBox::outlineColourId, ink);
    setColour(juce::ComboBox::arrowColourId, ink);
    setColour(juce::PopupMenu::backgroundColourId, paper);
    setColour(juce::PopupMenu::textColourId, ink);
    setColour(juce::PopupMenu::highlightedBackgroundColourId, accent);
    setColour(juce::PopupMenu::highlightedTextColourId, accentText);
    setColour(juce::TooltipWindow::backgroundColourId, ink);
    setColour(juce::TooltipWindow::textColourId, paper);
    setColour(juce::TooltipWindow::outlineColourId, ink);
}

//==============================================================================
void LookAndFeel::drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                       bool highlighted, bool pressed)
{
    const auto r = buttonArea(button);
    const bool on = button.getToggleState();
    const bool lit = isLitRole(roleOf(button));
    const bool enabled = button.isEnabled();

    // The base colour is decided for an enabled button first and then replaced when it is
    // disabled, so a disabled button that is on still differs from one that is off, but no longer
    // shows its role.
    juce::Colour fill = on ? (lit ? accent : palette::ink) : palette::paper;
    if (! enabled)
        fill = on ? palette::rule : palette::paper;
    g.setColour(fill);
    g.fillRect(r);

    // Only an unlit button answers the mouse; a lit one already says enough.
    if (! on && (highlighted || pressed))
    {
        // Laid over the paper fill as a tint; a press takes the stronger value even though the
        // mouse is also over the button.
        g.setColour(withAlphaFraction(accent, pressed ? 0.22f : 0.12f));
        g.fillRect(r);
    }

    juce::Colour outline = (on && lit) ? accent : palette::ink;
    if (! enabled)
        outline = palette::rule;
    g.setColour(outline);
    g.drawRect(r, 1.4f);
}

juce::Font LookAndFeel::getTextButtonFont(juce::TextButton&, int)
{
    // drawCaptionOf chooses its own font with slightly wider kerning, so a change here does not
    // alter the captions painted by this class.
    return figureFont(13.0f, false, 0.06f);
}

void LookAndFeel::drawCaptionOf(juce::Graphics& g, juce::Button& button)
{
    const bool on = button.getToggleState();
    const auto role = roleOf(button);
    const bool lit = isLitRole(role);

    // Mirrors the fills of drawButtonBackground: accentText on accent, paper on ink, ink on paper.
    // A disabled button has a pale fill in either state, so one dark colour serves both.
    juce::Colour colour = on ? (lit ? accentText : palette::paper) : palette::ink;
    if (! button.isEnabled())
        colour = palette::inkSoft;

    g.setColour(colour);
    g.setFont(figureFont(13.0f, role == "danger" && on, 0.08f));
    // Leaves 4 pixels at each side; a button 8 pixels wide or less has no room for text and is
    // skipped.
    const juce::Rectangle<int> area(4, 0, juce::jmax(0, button.getWidth() - 8), juce::jmax(0, button.getHeight()));
    if (! area.isEmpty())
        g.drawFittedText(button.getButtonText(), area, juce::Justification::centred, 1);
}

void LookAndFeel::drawButtonText(juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    drawCaptionOf(g, button);
}

void LookAndFeel::drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool pressed)
{
    // A toggle is a lettered box that fills when on; no tick box.
    drawButtonBackground(g, button, palette::paper, highlighted, pressed);
    drawCaptionOf(g, button);
}

//==============================================================================
void LookAndFeel::drawPopupMenuBackground(juce::Graphics& g, int width, int height)
{
    g.fillAll(palette::paper);
    g.setColour(palette::ink);
    g.drawRect(0, 0, width, height, 1);
}

juce::Font LookAndFeel::getPopupMenuFont()
{
    return textFont(14.5f);
}

//==============================================================================
void LookAndFeel::drawComboBox(juce::Graphics& g, int width, int height, bool, int, int, int, int,
                               juce::ComboBox& box)
{
    const juce::Rectangle<float> r { 0.7f, 0.7f, juce::jmax(0.0f, (float) width - 1.4f),
                                     juce::jmax(0.0f, (float) height - 1.4f) };
    g.setColour(palette::paper);
    g.fillRect(r);

    // Passing true counts focus held by a child too, such as the text editor of an editable box.
    g.setColour(box.hasKeyboardFocus(true) ? accent : palette::ink);
    g.drawRect(r, 1.4f);

    // The arrow spans width - 22.5 to width - 13.5. positionComboBoxText ends the label at width -
    // 26, so moving either one means checking the 3.5 pixel gap between them.
    const float ax = (float) width - 18.0f;
    const float ay = (float) height * 0.5f;
    juce::Path arrow;
    arrow.addTriangle(ax - 4.5f, ay - 2.5f, ax + 4.5f, ay - 2.5f, ax, ay + 3.0f);
    g.setColour(palette::ink);
    g.fillPath(arrow);
}

juce::Font LookAndFeel::getComboBoxFont(juce::ComboBox&)
{
    return textFont(14.0f);
}

void LookAndFeel::positionComboBoxText(juce::ComboBox& box, juce::Label& label)
{
    label.setBounds(8, 1, juce::jmax(0, box.getWidth() - 34), juce::jmax(0, box.getHeight() - 2));
    label.setFont(getComboBoxFont(box));
}

//==============================================================================
void LookAndFeel::drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height, float p, float a0,
                                   float a1, juce::Slider& slider)
{
    // Nothing of the knob would be visible, so the many gradients and strokes below are saved.
    if (g.isClipEmpty())
        return;

    const float bx = (float) x + 2.0f;
    const float by = (float) y + 2.0f;
    const float bw = juce::jmax(0.0f, (float) width - 4.0f);
    const float bh = juce::jmax(0.0f, (float) height - 4.0f);
    const bool enabled = slider.isEnabled();

    // f is the share of white mixed in: 0 leaves the accent as it is and 1 gives pure white.
    const auto tint = [this](float f) { return accent.interpolatedWith(juce::Colours::white, f); };
    const auto dark = accent.interpolatedWith(palette::ink, 0.42f);

    const auto strokeArc = [&g](float cx, float cy, float radius, float from, float to, juce::Colour colour,
                                float thickness, juce::PathStrokeType::EndCapStyle cap)
    {
        juce::Path arc;
        arc.addCentredArc(cx, cy, radius, radius, 0.0f, from, to, true);
        g.setColour(colour);
        g.strokePath(arc, juce::PathStrokeType(thickness, juce::PathStrokeType::curved, cap));
    };
    const auto circle = [](float cx, float cy, float radius)
    { return juce::Rectangle<float>(cx - radius, cy - radius, 2.0f * radius, 2.0f * radius); };

    if (enabled && slider.isMouseOverOrDragging())
    {
        g.setColour(withAlphaByte(accent, 0x12));
        g.fillEllipse(bx, by, bw, bh);
    }

    const float cx = bx + bw * 0.5f;
    const float cy = by + bh * 0.5f;
    // All radii and strokes were sized for a half-width of 27.5, and s scales them together. A 42
    // pixel square leaves 38 after the margins, so s = 19 / 27.5, about 0.69; larger areas stop at
    // 1, and the knob then sits centred with space around it. The floor of 0.4 is reached at 26
    // pixels, below which the drawing no longer shrinks.
    const float s = juce::jlimit(0.4f, 1.0f, (juce::jmin(bw, bh) * 0.5f) / 27.5f);
    const float r = 13.9f * s;
    const float R = 17.9f * s;
    const float arcRadius = 21.0f * s;
    // p runs from 0 to 1 between the two end angles. With the angles Knob sets, 3.927 and 8.639, p
    // = 0.5 gives 6.283, a full turn, so the pointer stands straight up.
    const float theta = a0 + p * (a1 - a0);

    // Six faint discs that add up to a soft shadow under the knob.
    g.setColour(withAlphaByte(juce::Colour(0xff17140f), 4));
    // Radii fall from R + 1.32 s to R + 0.22 s, so fewer discs overlap at the rim and the shadow
    // fades outwards.
    for (int n = 6; n >= 1; --n)
        g.fillEllipse(circle(cx, cy + 1.7f * s, R + 0.22f * (float) n * s));

    // The body runs from light at the upper left to dark at the lower right; the highlights
    // further down keep to the same light direction.
    juce::ColourGradient body(juce::Colour(0xffe5e2da), cx - 0.72f * R, cy - 0.72f * R, juce::Colour(0xffb5b1a7),
                              cx + 0.85f * R, cy + 0.85f * R, false);
    body.addColour(0.55, juce::Colour(0xffccc8be));
    g.setGradientFill(body);
    g.fillEllipse(circle(cx, cy, R));

    const auto knurlDark = withAlphaFraction(juce::Colour(0xffb0aca2), 0.14f);
    const auto knurlLight = withAlphaFraction(juce::Colour(0xffedeae1), 0.18f);
    // An even count lets dark and light ticks alternate all the way round without two alike
    // meeting at the top. Their inner ends start just inside r, where the cap drawn later covers
    // them.
    for (int i = 0; i < 56; ++i)
    {
        const float angle = (float) i * juce::MathConstants<float>::twoPi / 56.0f;
        g.setColour(i % 2 == 0 ? knurlDark : knurlLight);
        g.drawLine(juce::Line<float>(onCircle(cx, cy, 0.98f * r, angle), onCircle(cx, cy, 0.99f * R, angle)),
                   0.9f * s);
    }

    // From just past six o'clock to just before twelve, clockwise, this lights the left half of
    // the rim; the darker arc from 0.1 to 3.04 below shades the right half.
    strokeArc(cx, cy, 0.955f * R, 3.25f, 5.95f, withAlphaByte(juce::Colour(0xfff7f4eb), 0x66), s,
              juce::PathStrokeType::butt);

    g.setColour(withAlphaByte(juce::Colour(0xff8e897e), 0x1f));
    g.drawEllipse(circle(cx, cy, 1.05f * r), 1.3f * s);

    strokeArc(cx, cy, 1.08f * r, 0.1f, 3.04f, withAlphaByte(juce::Colour(0xff9a958a), 0x1f), 1.6f * s,
              juce::PathStrokeType::butt);

    const float gx = cx - 0.4f * r;
    const float gy = cy - 0.48f * r;
    // A radial gradient centred up and left of the middle, which makes the flat disc look domed.
    // It has to follow the body and ticks, since it paints over their middle.
    juce::ColourGradient cap(tint(0.935f), gx, gy, tint(0.405f), gx + 1.62f * r, gy + 1.62f * r, true);
    cap.addColour(0.34, tint(0.758f));
    cap.addColour(0.66, tint(0.665f));
    cap.addColour(0.9, tint(0.49f));
    g.setGradientFill(cap);
    g.fillEllipse(circle(cx, cy, r));

    // Both ends share one colour and differ only in alpha, so the glow fades out, about 0.65 r
    // from its centre, without shifting in hue.
    juce::ColourGradient sheen(withAlphaByte(tint(0.935f), 0x2e), gx, gy, withAlphaByte(tint(0.935f), 0),
                               gx + 0.46f * r, gy + 0.46f * r, true);
    g.setGradientFill(sheen);
    g.fillEllipse(circle(cx, cy, r));

    strokeArc(cx, cy, 0.92f * r, 3.25f, 5.95f, withAlphaByte(tint(0.935f), 0x42), s, juce::PathStrokeType::butt);

    g.setColour(withAlphaByte(tint(0.405f), 0x59));
    g.drawEllipse(circle(cx, cy, r), 0.8f * s);

    // At the minimum the arc has no length, and its rounded ends could still leave a dot, so
    // nothing is stroked there.
    if (theta > a0 + 0.001f)
        strokeArc(cx, cy, arcRadius, a0, theta, enabled ? tint(0.24f) : tint(0.55f), 2.7f * s,
                  juce::PathStrokeType::rounded);

    g.setColour(enabled ? dark : juce::Colour(0xff8f8a7e));
    // Runs from 2.2 s to 11.4 s, inside the cap's 13.9 s, and is drawn after the cap so that it
    // stays visible.
    g.drawLine(juce::Line<float>(onCircle(cx, cy, 2.2f * s, theta), onCircle(cx, cy, 11.4f * s, theta)), 2.6f * s);

    g.setColour(withAlphaByte(juce::Colour(0xff9f9a8d), 0x54));
    g.drawEllipse(circle(cx, cy, R), 0.7f * s);
}

juce::Label* LookAndFeel::createSliderTextBox(juce::Slider& slider)
{
    // The base class builds the label and the slider takes ownership of the one returned. Colours
    // set on the label itself win over the look-and-feel's table, so these settle how it looks
    // both at rest and while a value is typed.
    auto* label = juce::LookAndFeel_V4::createSliderTextBox(slider);
    label->setFont(figureFont(14.5f));
    label->setJustificationType(juce::Justification::centred);
    label->setColour(juce::Label::textColourId, palette::ink);
    label->setColour(juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    label->setColour(juce::Label::outlineColourId, juce::Colours::transparentBlack);
    label->setColour(juce::Label::backgroundWhenEditingColourId, palette::paper);
    label->setColour(juce::Label::outlineWhenEditingColourId, accent);
    label->setColour(juce::Label::textWhenEditingColourId, palette::ink);
    return label;
}

//==============================================================================
void LookAndFeel::drawTooltip(juce::Graphics& g, const juce::String& text, int width, int height)
{
    g.fillAll(palette::ink);
    g.setColour(palette::paper);
    g.setFont(textFont(13.5f));
    // Text too long for one line wraps to at most four, inside margins of 8 pixels at the sides
    // and 5 above and below.
    g.drawFittedText(text, juce::Rectangle<int>(8, 5, juce::jmax(0, width - 16), juce::jmax(0, height - 10)),
                     juce::Justification::centredLeft, 4);
}

} // namespace zwui
