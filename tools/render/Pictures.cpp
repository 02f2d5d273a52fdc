/*
 * Paints two kinds of picture into fresh RGB images and saves an image as PNG. The echogram
 * reduces each channel to one peak per plot column, turns it into a level and colours it;
 * EchogramGeometry supplies the pixel layout, so rows, ticks and image size agree. The top view
 * projects directions onto a circle through one local function and paints back to front. No state
 * is kept between calls.
 */
#include "Pictures.h"

#include <algorithm>
#include <cmath>

namespace orvane::render
{
namespace
{
const juce::Colour background { 0xff101216 };
const juce::Colour ink { 0xffe8e6e1 };
const juce::Colour inkSoft { 0xff8a8f98 };
const juce::Colour rule { 0xff2a2e36 };
const juce::Colour accent { 0xffe8a33d };

juce::Font font(float height) { return juce::Font(juce::FontOptions(height)); }

// A tick step that gives about eight ticks over the span.
double tickStep(double span)
{
    // The first step that cuts the span into ten intervals or fewer wins, so the list must stay in
    // ascending order. A span of 3 s gives 12 intervals at 0.25 but 6 at 0.5, so 0.5 is returned.
    for (double step : { 0.01, 0.02, 0.05, 0.1, 0.2, 0.25, 0.5, 1.0, 2.0, 5.0, 10.0 })
        if (span / step <= 10.0)
            return step;
    return 20.0;
}

// Black through amber to white as the level rises from the floor to 0 dB.
juce::Colour heat(float level)
{
    // The level is a fraction of the range, not dB: with the floor at -90 dB, the switch at 0.6
    // falls at -36 dB. Clamping keeps a peak above 0 dBFS at white.
    level = juce::jlimit(0.0f, 1.0f, level);
    if (level < 0.6f)
        return juce::Colours::black.interpolatedWith(accent, level / 0.6f);
    return accent.interpolatedWith(juce::Colours::white, (level - 0.6f) / 0.4f);
}
} // namespace

juce::Image drawEchogram(const juce::AudioBuffer<float>& response, double sampleRate,
                         const juce::StringArray& rowNames, const juce::String& title,
                         const std::vector<int>& groupStarts)
{
    using G = EchogramGeometry;
    const int rows = response.getNumChannels();
    const int n = response.getNumSamples();
    // An empty response counts as one sample long, because columnOf divides by the span.
    const double span = juce::jmax(1, n) / sampleRate;
    juce::Image image(juce::Image::RGB, G::width(), G::height(rows), true);
    juce::Graphics g(image);
    g.fillAll(background);
    g.setColour(ink);
    g.setFont(font(14.0f));
    g.drawText(title, G::plotLeft, 4, G::plotWidth, 20, juce::Justification::centredLeft);

    const int rowHeight = G::rowHeight(rows);
    const int gap = rowHeight > 20 ? 2 : 1;
    for (int r = 0; r < rows; ++r)
    {
        const int y = G::rowTop(r, rows);
        g.setColour(ink);
        g.setFont(font(rowHeight > 20 ? 13.0f : 11.0f));
        g.drawText(rowNames[r], 4, y, G::plotLeft - 10, rowHeight, juce::Justification::centredRight);
        if (std::find(groupStarts.begin(), groupStarts.end(), r) != groupStarts.end())
        {
            g.setColour(inkSoft);
            g.drawHorizontalLine(y, 4.0f, (float) (G::plotLeft + G::plotWidth));
        }
        const float* data = response.getReadPointer(r);
        for (int c = 0; c < G::plotWidth; ++c)
        {
            const int from = (int) std::floor(c * (double) n / G::plotWidth);
            // With fewer samples than columns a slice could come out empty, so it spans at least
            // one sample: for n = 500, columns 0 and 1 both show sample 0. The loop's own limit
            // keeps reads below n.
            const int to = juce::jmax(from + 1, (int) std::floor((c + 1) * (double) n / G::plotWidth));
            float peak = 0.0f;
            for (int i = from; i < juce::jmin(to, n); ++i)
                peak = juce::jmax(peak, std::abs(data[i]));
            // Silence goes straight to the floor, as the logarithm of zero is minus infinity. A
            // peak of 0.01 is -40 dB, which becomes 50 / 90, about 0.56.
            const double db = peak > 0.0f ? 20.0 * std::log10(peak) : G::floorDb;
            const float level = (float) ((juce::jmax(db, G::floorDb) - G::floorDb) / -G::floorDb);
            g.setColour(heat(level));
            g.fillRect(G::plotLeft + c, y + gap, 1, rowHeight - 2 * gap);
        }
    }

    // Time axis: tick lines between the rows, labels below.
    const int axisY = G::rowTop(rows, rows);
    const double step = tickStep(span);
    g.setFont(font(12.0f));
    // Repeated adding gathers rounding error; the small margin keeps a tick that falls on the end
    // of the span, which columnOf then puts in the last column.
    for (double t = 0.0; t <= span + 1e-9; t += step)
    {
        const int x = G::plotLeft + G::columnOf(t, span);
        g.setColour(rule);
        g.drawVerticalLine(x, (float) axisY, (float) axisY + 5.0f);
        g.setColour(inkSoft);
        const auto label = step < 1.0 ? juce::String(juce::roundToInt(t * 1000.0)) + " ms" : juce::String(t, 1) + " s";
        g.drawText(label, x - 40, axisY + 6, 80, 16, juce::Justification::centred);
    }
    g.setColour(inkSoft);
    g.drawText("level: black -90 dBFS .. white 0 dBFS", G::plotLeft, axisY + 18, G::plotWidth, 14,
               juce::Justification::centredRight);
    return image;
}

juce::Image drawTopView(const TopView& view)
{
    const int size = topViewSize;
    juce::Image image(juce::Image::RGB, size, size, true);
    juce::Graphics g(image);
    g.fillAll(background);
    const juce::Point<float> centre { size * 0.5f, size * 0.5f + 10.0f };
    const float ring = size * 0.36f;

    // Azimuth 0 is straight up (the front), positive to the right; a height
    // of 90 degrees sits over the listener.
    auto place = [&](float azimuth, float elevation, float radius) {
        // Image y grows downwards, hence the minus on the cosine below. Elevation shortens the
        // distance by its cosine: azimuth 90, elevation 60 and radius 1 land half a ring to the
        // right of the centre. Elevations below 0 are drawn as 0.
        const float a = juce::degreesToRadians(azimuth);
        const float r = ring * radius * std::cos(juce::degreesToRadians(juce::jlimit(0.0f, 90.0f, elevation)));
        return centre + juce::Point<float>(std::sin(a) * r, -std::cos(a) * r);
    };

    g.setColour(ink);
    g.setFont(font(15.0f));
    g.drawText(view.title, 12, 8, size - 24, 20, juce::Justification::centredLeft);
    g.setColour(rule);
    g.drawEllipse(centre.x - ring, centre.y - ring, ring * 2, ring * 2, 1.5f);
    g.drawEllipse(centre.x - ring * 0.5f, centre.y - ring * 0.5f, ring, ring, 1.0f);
    g.setColour(inkSoft);
    g.setFont(font(12.0f));
    g.drawText("front", (int) centre.x - 30, (int) (centre.y - ring - 34), 60, 14, juce::Justification::centred);

    if (view.cloud)
    {
        // The cloud's field centre and its pan spread, as a wedge.
        juce::Path wedge;
        // Pie angles run clockwise from the top in radians, as the azimuths in place do, so no
        // offset is needed. An azimuth of 30 with a spread of 20 fills 10 to 50 degrees.
        const float start = juce::degreesToRadians(view.cloudAzimuth - view.cloudSpread);
        const float end = juce::degreesToRadians(view.cloudAzimuth + view.cloudSpread);
        wedge.addPieSegment(centre.x - ring, centre.y - ring, ring * 2, ring * 2, start, end, 0.0f);
        g.setColour(accent.withAlpha(0.25f));
        g.fillPath(wedge);
        const auto c = place(view.cloudAzimuth, view.cloudElevation, 0.75f);
        g.setColour(accent);
        g.fillEllipse(c.x - 7, c.y - 7, 14, 14);
    }

    for (const auto& s : view.speakers)
    {
        // The LFE has no place; it is drawn at the listener's feet.
        const auto p = s.positional ? place(s.azimuth, s.elevation, 1.0f) : centre + juce::Point<float>(0, ring * 0.2f);
        const bool height = s.elevation > 0.01f;
        g.setColour(height ? inkSoft : ink);
        g.drawRect(juce::Rectangle<float>(12, 12).withCentre(p), 1.5f);
        g.setFont(font(11.0f));
        g.drawText(s.name, juce::Rectangle<float>(44, 14).withCentre(p + juce::Point<float>(0, 15)),
                   juce::Justification::centred);
    }

    for (const auto& e : view.echoes)
    {
        const auto p = place(e.azimuth, e.elevation, e.radius);
        g.setColour(accent);
        g.fillEllipse(juce::Rectangle<float>(10, 10).withCentre(p));
        g.setColour(ink);
        g.setFont(font(11.0f));
        g.drawText(e.label + " " + e.detail, juce::Rectangle<float>(110, 14).withCentre(p + juce::Point<float>(0, -13)),
                   juce::Justification::centred);
    }

    g.setColour(ink);
    g.fillEllipse(juce::Rectangle<float>(8, 8).withCentre(centre));
    g.setColour(inkSoft);
    g.setFont(font(12.0f));
    g.drawMultiLineText(view.note, 12, size - 34, size - 24);
    return image;
}

bool writePng(const juce::Image& image, const juce::File& file)
{
    // FileOutputStream opens an existing file at its end. Moving to 0 and then truncating, in that
    // order, drops the old contents, which the picture would otherwise follow. If encoding fails
    // afterwards, they are already gone.
    juce::FileOutputStream out(file);
    juce::PNGImageFormat png;
    if (! out.openedOk() || ! out.setPosition(0) || ! out.truncate().wasOk() || ! png.writeImageToStream(image, out))
        return false;
    // Output is buffered, so a write error may show only once the flush has run.
    out.flush();
    return out.getStatus().wasOk();
}

} // namespace orvane::render
