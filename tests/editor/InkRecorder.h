#pragma once

// A software renderer that also notes where every run of glyphs it draws
// puts ink: the union of the glyphs' outlines, taken from the font they are
// drawn with, so a text is measured by what the user sees and not by the box
// it was laid out in.
#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace edtest
{
struct InkedText
{
    juce::Rectangle<float> ink;
    juce::Colour colour;
    int glyphs = 0;
};

class InkRecorder : public juce::LowLevelGraphicsSoftwareRenderer
{
public:
    explicit InkRecorder(const juce::Image& image) : juce::LowLevelGraphicsSoftwareRenderer(image) {}

    void drawGlyphs(juce::Span<const uint16_t> glyphs, juce::Span<const juce::Point<float>> positions,
                    const juce::AffineTransform& transform) override
    {
        const auto& font = getFont();
        const auto toWindow = transform.followedBy(stack->transform.getTransform());
        InkedText text;
        text.colour = stack->fillType.colour;
        for (size_t i = 0; i < glyphs.size(); ++i)
        {
            const juce::PositionedGlyph glyph(font, 0, (int) glyphs[i], positions[i].x, positions[i].y, 0.0f, false);
            juce::Path outline;
            glyph.createPath(outline);
            if (outline.isEmpty())
                continue;
            const auto bounds = outline.getBoundsTransformed(toWindow);
            text.ink = text.glyphs == 0 ? bounds : text.ink.getUnion(bounds);
            ++text.glyphs;
        }
        if (text.glyphs > 0)
            texts.push_back(text);
        juce::LowLevelGraphicsSoftwareRenderer::drawGlyphs(glyphs, positions, transform);
    }

    std::vector<InkedText> texts;
};
} // namespace edtest
