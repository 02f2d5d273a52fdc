#pragma once

#include "Style.h"

#include <functional>

namespace zwui
{

// What the brand panel shows for one product.
struct Product
{
    juce::Colour panelColour;
    juce::Colour textColour;
    juce::String titleLine1;
    juce::String titleLine2;
    juce::String subtitle;
    std::function<void(juce::Graphics&, juce::Rectangle<float>, juce::Colour)> icon;
};

// The coloured column at the window's left with the maker's marks, the
// product's title and its icon. Purely a picture: it takes no clicks.
class BrandPanel : public juce::Component
{
public:
    explicit BrandPanel(Product product);

    void setCompact(bool compact);
    // The subtitle may name what the product runs on now (a track's format),
    // so it can change after the panel is made; repaints only on a change.
    void setSubtitle(const juce::String& subtitle);
    bool isCompact() const noexcept { return compact; }
    const Product& getProduct() const noexcept { return product; }

    // The icon needs more room than the compact window has.
    static constexpr int iconMinHeight = 361;

    void paint(juce::Graphics&) override;

private:
    Product product;
    bool compact = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(BrandPanel)
};

} // namespace zwui
