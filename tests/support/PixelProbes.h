#pragma once

// Looking at rendered pictures the way a user would, shared by the toolkit and
// editor tests: colour distances, pixel counts, PNGs for a person to look at,
// and readable colours and texts in assertion messages.
#include <juce_graphics/juce_graphics.h>

#include <cstdlib>
#include <ostream>

namespace pixels
{
// Largest channel difference between two colours, ignoring alpha.
inline int distance(juce::Colour a, juce::Colour b)
{
    return juce::jmax(std::abs((int) a.getRed() - (int) b.getRed()), std::abs((int) a.getGreen() - (int) b.getGreen()),
                      std::abs((int) a.getBlue() - (int) b.getBlue()));
}

// How many pixels of an area are within the tolerance of a colour.
inline int countNear(const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance)
{
    int count = 0;
    area = area.getIntersection(image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (distance(image.getPixelAt(x, y), colour) <= tolerance)
                ++count;
    return count;
}

// Writes folder/name.png, replacing an older picture of that name.
inline void writePng(const juce::File& folder, const juce::String& name, const juce::Image& image)
{
    folder.createDirectory();
    const auto file = folder.getChildFile(name + ".png");
    file.deleteFile();
    juce::FileOutputStream out(file);
    juce::PNGImageFormat().writeImageToStream(image, out);
}
} // namespace pixels

namespace juce
{
inline void PrintTo(const Colour& c, std::ostream* os)
{
    *os << c.toDisplayString(true);
}
} // namespace juce
