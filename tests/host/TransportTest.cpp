#include "HostFixture.h"

#include "../support/TestTransport.h"

#include <cmath>

// Motion that follows the host's timeline: while the transport plays, the
// taps sit where the timeline says, however long ago the plug-in was
// prepared; with the transport stopped the motion runs on by itself.

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

// Plays `input` through the plug-in in whole blocks, the transport moving on
// by each block while it plays; before block `locateBlock` the host locates
// to `locateTo`.
juce::AudioBuffer<float> play(juce::AudioPluginInstance& plugin, TestTransport& transport,
                              const juce::AudioBuffer<float>& input, int locateBlock = -1, juce::int64 locateTo = 0,
                              int size = blockSize)
{
    juce::AudioBuffer<float> output(input);
    juce::MidiBuffer midi;
    for (int start = 0; start < output.getNumSamples(); start += size)
    {
        if (start == locateBlock * size)
            transport.position = locateTo;
        juce::AudioBuffer<float> block(output.getArrayOfWritePointers(), output.getNumChannels(), start, size);
        plugin.processBlock(block, midi);
        if (transport.playing)
            transport.position += size;
    }
    return output;
}

float largestDifference(const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int from, int to)
{
    float largest = 0.0f;
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int i = from; i < to; ++i)
            largest = juce::jmax(largest, std::abs(a.getSample(ch, i) - b.getSample(ch, i)));
    return largest;
}

// The largest step from one sample to the next: a click shows as a step far
// above what the signal itself takes.
float largestStep(const juce::AudioBuffer<float>& x)
{
    float largest = 0.0f;
    for (int ch = 0; ch < x.getNumChannels(); ++ch)
        for (int i = 1; i < x.getNumSamples(); ++i)
            largest = juce::jmax(largest, std::abs(x.getSample(ch, i) - x.getSample(ch, i - 1)));
    return largest;
}
} // namespace

class TransportFollowing : public HostedPlugin
{
protected:
    // The transport reaches the bundle through the framework's hosting, as a
    // DAW's does. Rotating taps on 5.1, so that where the motion stands changes every
    // speaker's signal.
    void prepareRotatingTaps(double speedHz, int maxBlock = blockSize)
    {
        prepare("5.1", rate, maxBlock);
        setByText(parameter("Mode"), "TAPS");
        setByText(parameter("Motion"), "Rotate CW");
        setByText(parameter("Motion Speed"), juce::String(speedHz));
        plugin->setPlayHead(&transport);
    }

    void prepareAgain(int maxBlock = blockSize)
    {
        plugin->releaseResources();
        plugin->prepareToPlay(rate, maxBlock);
    }

    TestTransport transport;
};

TEST_F(TransportFollowing, APassagePlaysTheSameHoweverLongAfterPrepareItStarts)
{
    prepareRotatingTaps(0.5);
    // Clicks every 250 ms from the second block on: the lines are empty while
    // the first block of the passage glides the taps to their places.
    juce::AudioBuffer<float> passage(6, 96 * blockSize);
    passage.clear();
    for (int i = blockSize; i < passage.getNumSamples(); i += 12000)
        for (int ch = 0; ch < 6; ++ch)
            passage.setSample(ch, i, 0.5f);
    juce::AudioBuffer<float> silence(6, 170 * blockSize);
    silence.clear();
    constexpr juce::int64 passageStart = 480000; // 10 s into the timeline

    for (const bool playing : { true, false })
    {
        SCOPED_TRACE(playing ? "transport playing" : "transport stopped");
        prepareAgain();
        transport.playing = playing;
        transport.position = passageStart;
        const auto atOnce = play(*plugin, transport, passage);

        prepareAgain();
        transport.playing = false;
        play(*plugin, transport, silence); // 1.8 s with the transport stopped
        transport.playing = playing;
        transport.position = passageStart;
        const auto later = play(*plugin, transport, passage);

        const float difference = largestDifference(atOnce, later, 0, passage.getNumSamples());
        RecordProperty(playing ? "differencePlaying" : "differenceStopped", juce::String(difference).toStdString());
        if (playing)
            EXPECT_LT(difference, 1e-5f) << "the taps sit where the timeline says";
        else
            EXPECT_GT(difference, 0.01f) << "the motion runs on from prepare, as without a host transport";
    }
}

TEST_F(TransportFollowing, ALocateMovesTheMotionWithItWithoutAClick)
{
    prepareRotatingTaps(1.0);
    constexpr int locateBlock = 188; // about 2 s in
    constexpr int half = locateBlock * blockSize;
    constexpr juce::int64 locateTo = 1000000;
    juce::AudioBuffer<float> sine(6, 2 * half);
    for (int ch = 0; ch < 6; ++ch)
        for (int i = 0; i < sine.getNumSamples(); ++i)
            sine.setSample(ch, i, 0.5f * static_cast<float>(std::sin(juce::MathConstants<double>::twoPi * 110.0 * i / rate)));

    // From the start of the timeline, then a locate...
    prepareAgain();
    transport.playing = true;
    transport.position = 0;
    const auto located = play(*plugin, transport, sine, locateBlock, locateTo);
    // ...and straight through to the same place.
    prepareAgain();
    transport.position = locateTo - half;
    const auto straight = play(*plugin, transport, sine);

    EXPECT_GT(largestDifference(located, straight, 0, half), 0.01f) << "before the locate the taps are elsewhere";
    // The taps glide for 20 ms, two blocks of 512.
    const float after = largestDifference(located, straight, half + 2 * blockSize, 2 * half);
    EXPECT_LT(after, 1e-4f) << "once they have glided there, the taps are where the timeline says";
    const float step = largestStep(located), steadyStep = largestStep(straight);
    EXPECT_LT(step, 1.5f * steadyStep) << "the taps glide to their new places";
    RecordProperty("differenceAfterLocate", juce::String(after).toStdString());
    RecordProperty("largestStep", juce::String(step).toStdString());
    RecordProperty("largestStepStraight", juce::String(steadyStep).toStdString());
}

// A host that sends more samples than it announced gets them processed in
// pieces no longer than the announced maximum; each piece moves the taps to
// its own place on the timeline, as blocks of that size would.
TEST_F(TransportFollowing, BlocksAboveTheAnnouncedMaximumMoveOnWithTheTimeline)
{
    constexpr int announced = 64, sent = 4096;
    prepareRotatingTaps(2.0, announced);
    juce::AudioBuffer<float> clicks(6, 12 * sent);
    clicks.clear();
    for (int i = 0; i < clicks.getNumSamples(); i += 2400)
        for (int ch = 0; ch < 6; ++ch)
            clicks.setSample(ch, i, 0.5f);

    transport.playing = true;
    transport.position = 300000;
    const auto asAnnounced = play(*plugin, transport, clicks, -1, 0, announced);
    prepareAgain(announced);
    transport.position = 300000;
    const auto oversized = play(*plugin, transport, clicks, -1, 0, sent);
    EXPECT_LT(largestDifference(asAnnounced, oversized, 0, clicks.getNumSamples()), 1e-6f);
}

namespace
{
// Where the echoes stand in a block of a 5.1 output, as the angle of the
// level-weighted sum of the speakers' directions (the LFE carries none).
double echoDirection(const juce::AudioBuffer<float>& block)
{
    constexpr double azimuths[] { -30.0, 30.0, 0.0, 0.0, -110.0, 110.0 };
    double x = 0.0, y = 0.0;
    for (int ch : { 0, 1, 2, 4, 5 })
    {
        const double power = juce::square(block.getRMSLevel(ch, 0, block.getNumSamples()));
        const double radians = juce::degreesToRadians(azimuths[ch]);
        x += power * std::cos(radians);
        y += power * std::sin(radians);
    }
    return juce::radiansToDegrees(std::atan2(y, x));
}
} // namespace

// Automating Motion Speed changes how fast the field turns from then on, not
// where it stands: the same glide turns the echo as far an hour into the
// timeline as a second into it.
TEST_F(TransportFollowing, AGlideOfMotionSpeedTurnsTheEchoAsFarAnHourInAsASecondIn)
{
    const auto travelDuringGlide = [this](juce::int64 start) {
        prepareRotatingTaps(0.08);
        for (const char* tap : { "Tap2 On", "Tap3 On", "Tap4 On" })
            setByText(parameter(tap), "Off");
        setByText(parameter("Dry / Wet"), "100");
        transport.playing = true;
        transport.position = start;

        juce::AudioBuffer<float> block(6, blockSize);
        juce::MidiBuffer midi;
        constexpr int blocksPerSecond = static_cast<int>(rate / blockSize);
        double travelled = 0.0, last = 0.0;
        for (int b = 0; b < 2 * blocksPerSecond; ++b)
        {
            // A second to fill the line, then a second of glide.
            const int glide = juce::jmax(0, b - blocksPerSecond);
            setByText(parameter("Motion Speed"), juce::String(0.08 + 0.01 * glide / blocksPerSecond, 6));
            for (int ch = 0; ch < 6; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    block.setSample(ch, i, 0.5f * (float) std::sin(0.05 * (b * blockSize + i)));
            plugin->processBlock(block, midi);
            transport.position += blockSize;
            const double direction = echoDirection(block);
            if (b > blocksPerSecond)
                travelled += std::abs(std::remainder(direction - last, 360.0));
            last = direction;
        }
        return travelled;
    };

    // An hour apart at 0.08 Hz is 288 whole turns: the echo starts from the
    // same place in both.
    const double early = travelDuringGlide(48000);
    const double anHourIn = travelDuringGlide(3601LL * 48000);
    RecordProperty("travelOneSecondIn", juce::String(early).toStdString());
    RecordProperty("travelOneHourIn", juce::String(anHourIn).toStdString());
    // About 0.085 turns in that second; the level-weighted direction only
    // follows it roughly between speakers.
    EXPECT_GT(early, 10.0);
    EXPECT_LT(early, 60.0);
    EXPECT_NEAR(anHourIn, early, 1.0);
}
