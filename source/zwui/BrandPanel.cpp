/*
 * Paints the brand column from a Product and a compact flag, both kept by the panel. The setters
 * only store a value and ask for a repaint; paint then works out every position afresh from the
 * current size and flag, so nothing needs laying out on a resize.
 */
#include "BrandPanel.h"

namespace zwui
{

BrandPanel::BrandPanel(Product productToShow)
    : product(std::move(productToShow))
{
    setInterceptsMouseClicks(false, false);
}

void BrandPanel::setCompact(bool shouldBeCompact)
{
    compact = shouldBeCompact;
    repaint();
}

void BrandPanel::setSubtitle(const juce::String& subtitle)
{
    if (subtitle == product.subtitle)
        return;
    // Kept in the case it was given; only paint turns it to upper case.
    product.subtitle = subtitle;
    repaint();
}

void BrandPanel::paint(juce::Graphics& g)
{
    const float w = (float) getWidth();
    const float h = (float) getHeight();
    const bool c = compact;
    const auto text = [&g](const juce::String& s, const juce::Font& font, juce::Rectangle<float> area)
    {
        g.setFont(font);
        g.drawText(s, area, juce::Justification::centredLeft, false);
    };

    g.fillAll(product.panelColour);

    g.setColour(withAlphaByte(product.textColour, 0xd9));
    g.fillRect(juce::Rectangle<float>(w - 30.0f, 20.0f, 1.4f, h - 40.0f));

    g.setColour(product.textColour);

    // The vertical mark reads downwards along the right edge.
    {
        juce::Graphics::ScopedSaveState saved(g);
        // After the quarter turn the text's x runs down and its y runs left, so the 200 by 13 box
        // covers x from w - 22 to w - 9, right of the rule at w - 30. The saved state ends with
        // this block, so what follows is drawn upright.
        g.addTransform(juce::AffineTransform::rotation(juce::MathConstants<float>::halfPi).translated(w - 9.0f, 22.0f));
        text("ZELLWIN PLUGINS", textFont(10.5f, false, 0.28f), { 0.0f, 0.0f, 200.0f, 13.0f });
    }

    text("ZELLWIN", figureFont(c ? 25.0f : 29.0f, true, 0.06f), { 22.0f, c ? 20.0f : 26.0f, w - 52.0f, 34.0f });
    text("DEDIZER AUDIO TOOLS", textFont(10.5f, false, 0.26f), { 22.0f, c ? 52.0f : 62.0f, w - 62.0f, 12.0f });
    g.fillRect(juce::Rectangle<float>(22.0f, c ? 74.0f : 86.0f, w - 62.0f, 1.5f));

    const float T = c ? 27.0f : 34.0f;
    const float Y = c ? 92.0f : 112.0f;
    const auto titleFont = textFont(T, true, 0.0f);
    text(product.titleLine1, titleFont, { 22.0f, Y, w - 42.0f, 1.2f * T });
    int lines = 1;
    if (product.titleLine2.isNotEmpty())
    {
        text(product.titleLine2, titleFont, { 22.0f, Y + 1.12f * T, w - 42.0f, 1.2f * T });
        lines = 2;
    }

    // Placed below however many title lines were drawn: compact with two lines gives 92 + 60.48 +
    // 10 = 162.48.
    text(product.subtitle.toUpperCase(), textFont(10.5f, false, 0.12f),
         { 22.0f, Y + 1.12f * T * (float) lines + 10.0f, w - 52.0f, 14.0f });

    // An empty function would throw if called. The height decides here, not the compact flag.
    if (product.icon && getHeight() >= iconMinHeight)
        product.icon(g, { 22.0f, h - 150.0f, 80.0f, 80.0f }, product.textColour);
}

} // namespace zwui
