#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace zwui
{

// The warm paper-and-ink colours every drawing of the plug-in starts from.
namespace palette
{
inline const juce::Colour paper { 0xfff2eee2 };
inline const juce::Colour ink { 0xff23211e };
inline const juce::Colour inkSoft { 0xff3d3a35 };
inline const juce::Colour rule { 0xffcfcbc2 };
inline const juce::Colour accent { 0xff6b5b75 };
inline const juce::Colour danger { 0xff9d4f39 };
} // namespace palette

// The component property that carries a control's colour role.
inline constexpr const char* roleProperty = "zwRole";

// "ink", "accent" or "danger"; a control without the property is "ink".
juce::String roleOf(const juce::Component& component);

// The four embedded typefaces, made from the fonts in the plug-in's binary
// data on first use: 0 Noto Sans JP Regular, 1 Noto Sans JP Bold,
// 2 Space Grotesk Medium, 3 Space Grotesk Bold.
const std::array<juce::Typeface::Ptr, 4>& typefaces();

// Body text (Noto Sans JP) and figures (Space Grotesk), with the height in
// pixels and an extra kerning factor.
juce::Font textFont(float height, bool bold = false, float kerning = 0.0f);
juce::Font figureFont(float height, bool bold = false, float kerning = 0.0f);

// A one-line upper-case caption, never shortened with an ellipsis.
void drawCaption(juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                 juce::Justification justification, juce::Colour colour, float height);

// The width a caption of this height takes, as drawCaption draws it.
float captionWidth(const juce::String& text, float height);

// A colour with its alpha byte replaced.
inline juce::Colour withAlphaByte(juce::Colour colour, int alpha)
{
    return colour.withAlpha((juce::uint8) juce::jlimit(0, 255, alpha));
}

} // namespace zwui
