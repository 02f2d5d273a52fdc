#pragma once

#include <juce_graphics/juce_graphics.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

// The two pictures the render tool draws: an echogram of an impulse response
// and a top view of where the echoes sit.
namespace orvane::render
{

// Echogram geometry: one row per output channel, labelled on the left, time
// running left to right across the plot, a time axis below.
struct EchogramGeometry
{
    static constexpr int plotLeft = 64;
    static constexpr int plotWidth = 1000;
    static constexpr int top = 28;
    static constexpr int bottom = 34;
    static constexpr double floorDb = -90.0;
    // Rows of a big field (25 to 64 channels) are half as tall, so that a
    // 7th-order echogram stays about a screen high.
    static constexpr int manyRows = 16;

    static int width() { return plotLeft + plotWidth + 16; }
    static int rowHeight(int rows) { return rows > manyRows ? 18 : 36; }
    static int height(int rows) { return top + rows * rowHeight(rows) + bottom; }
    static int rowTop(int row, int rows) { return top + row * rowHeight(rows); }
    // Column of the plot (0..plotWidth-1) that holds time `t` of a span.
    static int columnOf(double seconds, double spanSeconds)
    {
        const int c = (int) (seconds / spanSeconds * plotWidth);
        return c < 0 ? 0 : (c >= plotWidth ? plotWidth - 1 : c);
    }
};

// Each row's brightness is the peak level in dB of its column's time slice,
// from black at -90 dBFS to white at 0 dBFS. `rowNames` label the rows;
// `response` holds one channel per row and spans `spanSeconds`. A rule is
// drawn above each row listed in `groupStarts` (a field's orders).
juce::Image drawEchogram(const juce::AudioBuffer<float>& response, double sampleRate,
                         const juce::StringArray& rowNames, const juce::String& title,
                         const std::vector<int>& groupStarts = {});

struct Speaker
{
    juce::String name;
    float azimuth = 0, elevation = 0;
    bool positional = true;
};

struct Echo
{
    juce::String label;   // "T1", "CH3"
    float azimuth = 0;    // degrees, negative to the left
    float elevation = 0;  // degrees above ear level
    float radius = 1;     // 0 listener .. 1 speaker ring
    juce::String detail;  // "900 ms"
};

struct TopView
{
    juce::String title;
    std::vector<Speaker> speakers;
    std::vector<Echo> echoes;
    // For the particle cloud: the field centre and the pan spread (degrees).
    bool cloud = false;
    float cloudAzimuth = 0, cloudElevation = 0, cloudSpread = 0;
    juce::String note;
};

constexpr int topViewSize = 640;

juce::Image drawTopView(const TopView& view);

// Writes the picture over whatever `file` holds.
bool writePng(const juce::Image& image, const juce::File& file);

} // namespace orvane::render
