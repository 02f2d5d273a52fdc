#include "Style.h"

#include "ZwuiFonts.h"

namespace zwui
{

juce::String roleOf(const juce::Component& component)
{
    const auto* role = component.getProperties().getVarPointer(roleProperty);
    return role != nullptr ? role->toString() : juce::String("ink");
}

const std::array<juce::Typeface::Ptr, 4>& typefaces()
{
    // A function-local static: made once, on first use, safely from any thread.
    static const std::array<juce::Typeface::Ptr, 4> table {
        juce::Typeface::createSystemTypefaceFor(zwui_fonts::NotoSansJPRegular_ttf,
                                                (size_t) zwui_fonts::NotoSansJPRegular_ttfSize),
        juce::Typeface::createSystemTypefaceFor(zwui_fonts::NotoSansJPBold_ttf,
                                                (size_t) zwui_fonts::NotoSansJPBold_ttfSize),
        juce::Typeface::createSystemTypefaceFor(zwui_fonts::SpaceGroteskMedium_ttf,
                                                (size_t) zwui_fonts::SpaceGroteskMedium_ttfSize),
        juce::Typeface::createSystemTypefaceFor(zwui_fonts::SpaceGroteskBold_ttf,
                                                (size_t) zwui_fonts::SpaceGroteskBold_ttfSize),
    };
    return table;
}

namespace
{
juce::Font fontFrom(const juce::Typeface::Ptr& typeface, float height, float kerning)
{
    // A zero or negative height would trip JUCE's assertions; draw nothing
    // sensible rather than fail.
    return juce::Font(juce::FontOptions(typeface)
                          .withHeight(juce::jmax(0.01f, height))
                          .withKerningFactor(kerning));
}
} // namespace

juce::Font textFont(float height, bool bold, float kerning)
{
    return fontFrom(typefaces()[bold ? 1 : 0], height, kerning);
}

juce::Font figureFont(float height, bool bold, float kerning)
{
    return fontFrom(typefaces()[bold ? 3 : 2], height, kerning);
}

float captionWidth(const juce::String& text, float height)
{
    return juce::GlyphArrangement::getStringWidth(textFont(height, false, 0.14f), text.toUpperCase());
}

void drawCaption(juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                 juce::Justification justification, juce::Colour colour, float height)
{
    // Laid out whole, never cut at the box's edge: a caption too long for its
    // box shows past it, where a look at the window finds it, instead of
    // silently losing its end.
    const auto font = textFont(height, false, 0.14f);
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText(font, text.toUpperCase(), area.getX(), 0.0f);
    glyphs.justifyGlyphs(0, glyphs.getNumGlyphs(), area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                         justification);
    g.setColour(colour);
    g.setFont(font);
    glyphs.draw(g);
}

} // namespace zwui
