#include "HostFixture.h"
#include "../support/TestTransport.h"

#include <algorithm>
#include <cmath>
#include <vector>

// Loop playback through the bundle, as a DAW cycling a region plays it: the
// host marks the cycle (its loop points and the looping flag reach the
// plug-in as VST3's cycle), and the position jumps back to the loop's start
// at each wrap. The wrap starts the motion again from the loop's start; the
// speakers glide there in about 20 ms, and every lap moves the same way.

namespace
{
constexpr double rate = 48000.0;
constexpr double bpm = 120.0;
constexpr int blockSize = 64;
constexpr juce::int64 loopStart = 480000; // 10 s, bar 6 at 120 bpm
constexpr int loopLength = 62400;          // 1.3 s: 234 degrees of a 0.5 Hz turn
constexpr int laps = 4;
constexpr int preroll = 384 * blockSize;
constexpr int afterWrap = 4096;

// A transport that can cycle: while `looping`, it reports the loop points
// and the looping flag, with the musical position to match.
class CyclingTransport : public TestTransport
{
public:
    CyclingTransport() { playing = true; }

    juce::Optional<PositionInfo> getPosition() const override
    {
        auto info = *TestTransport::getPosition();
        info.setTimeInSeconds(static_cast<double>(position) / rate);
        info.setBpm(bpm);
        info.setTimeSignature(juce::AudioPlayHead::TimeSignature { 4, 4 });
        info.setPpqPosition(quarters(position));
        info.setIsLooping(looping);
        if (looping)
            info.setLoopPoints(LoopPoints { quarters(loopStart), quarters(loopStart + loopLength) });
        return info;
    }

    static double quarters(juce::int64 samples) { return static_cast<double>(samples) / rate * bpm / 60.0; }

    bool looping = false;
};

float largestStep(const juce::AudioBuffer<float>& x, int from, int to)
{
    float largest = 0.0f;
    for (int ch = 0; ch < x.getNumChannels(); ++ch)
        for (int i = std::max(from, 1); i < to; ++i)
            largest = std::max(largest, std::abs(x.getSample(ch, i) - x.getSample(ch, i - 1)));
    return largest;
}

bool sameSamples(const juce::AudioBuffer<float>& a, int aFrom, const juce::AudioBuffer<float>& b, int bFrom, int count)
{
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        if (! std::equal(a.getReadPointer(ch, aFrom), a.getReadPointer(ch, aFrom) + count, b.getReadPointer(ch, bFrom)))
            return false;
    return true;
}
} // namespace

class LoopPlayback : public HostedPlugin
{
protected:
    // One tap turning at 0.5 Hz on 5.1, wet only, without repeats, its echo
    // 20 ms after a steady input: every output sample is its speaker's level.
    void SetUp() override
    {
        HostedPlugin::SetUp();
        prepare("5.1", rate, blockSize);
        setByText(parameter("Mode"), "TAPS");
        setByText(parameter("Motion"), "Rotate CW");
        setByText(parameter("Motion Speed"), "0.5");
        setByText(parameter("Dry / Wet"), "100");
        for (const char* tap : { "Tap2 On", "Tap3 On", "Tap4 On" })
            setByText(parameter(tap), "Off");
        setByText(parameter("Tap1 Feedback"), "0");
        setByText(parameter("Tap1 Time"), "20");
        plugin->setPlayHead(&transport);
    }

    // Plays blocks from each position, in order, from a fresh start.
    juce::AudioBuffer<float> play(const std::vector<juce::int64>& positions)
    {
        plugin->releaseResources();
        plugin->prepareToPlay(rate, blockSize);
        juce::AudioBuffer<float> output(6, static_cast<int>(positions.size()) * blockSize);
        for (int ch = 0; ch < output.getNumChannels(); ++ch)
            juce::FloatVectorOperations::fill(output.getWritePointer(ch), 0.5f, output.getNumSamples());
        juce::MidiBuffer midi;
        for (std::size_t b = 0; b < positions.size(); ++b)
        {
            transport.position = positions[b];
            juce::AudioBuffer<float> block(output.getArrayOfWritePointers(), output.getNumChannels(),
                                           static_cast<int>(b) * blockSize, blockSize);
            plugin->processBlock(block, midi);
        }
        return output;
    }

    juce::AudioBuffer<float> playLoop(bool looping)
    {
        transport.looping = looping;
        std::vector<juce::int64> positions;
        for (int lap = 0; lap < laps; ++lap)
            for (int p = 0; p < loopLength; p += blockSize)
                positions.push_back(loopStart + p);
        return play(positions);
    }

    CyclingTransport transport;
};

TEST_F(LoopPlayback, EachWrapGlidesToTheLoopsStartAndEveryLapMovesTheSame)
{
    const auto cycling = playLoop(true);
    const auto unmarked = playLoop(false);
    EXPECT_TRUE(sameSamples(cycling, 0, unmarked, 0, cycling.getNumSamples()))
        << "a wrap the host marks as a cycle is a jump like any other";

    for (int lap = 2; lap < laps; ++lap)
        EXPECT_TRUE(sameSamples(cycling, (lap - 1) * loopLength, cycling, lap * loopLength, loopLength))
            << "lap " << lap + 1 << " differs from the one before";

    // From the wrap into the third lap the levels glide to where playing
    // straight into the loop's start puts them.
    std::vector<juce::int64> straightOn;
    for (int p = -preroll; p < afterWrap; p += blockSize)
        straightOn.push_back(loopStart + p);
    transport.looping = false;
    const auto straight = play(straightOn);
    const int wrap = 2 * loopLength;
    int settled = 0;
    float jump = 0.0f;
    for (int ch = 0; ch < 6; ++ch)
        for (int i = 0; i < afterWrap; ++i)
        {
            const float apart = std::abs(cycling.getSample(ch, wrap + i) - straight.getSample(ch, preroll + i));
            jump = std::max(jump, apart);
            if (apart > 1e-4f)
                settled = std::max(settled, i + 1);
        }
    const double glideMs = settled * 1000.0 / rate;
    const float steepest = largestStep(cycling, wrap - blockSize, wrap + afterWrap);
    RecordProperty("glideMs", juce::String(glideMs).toStdString());
    RecordProperty("largestStepAtWrap", juce::String(steepest).toStdString());
    EXPECT_GT(jump, 0.1f) << "the wrap moves the field";
    EXPECT_GT(glideMs, 18.0);
    EXPECT_LT(glideMs, 25.0);
    EXPECT_LT(steepest, 1.5f * jump / static_cast<float>(0.020 * rate)) << "the levels slide rather than jump";
}
