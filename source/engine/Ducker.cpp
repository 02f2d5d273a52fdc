/*
 * Follows the input's loudness and turns it into one gain ramp per chunk. prepare picks the
 * channels to hear and configure sets the curve; run then smooths the power, asks targetCutDb for
 * the wanted cut, moves cutDb towards it with glideCut and converts the result to a gain. power,
 * cutDb and gain carry over between chunks, so each ramp starts where the last one ended.
 */
#include "Ducker.h"

#include <algorithm>
#include <cmath>

namespace orvane
{
namespace
{
constexpr double powerSmoothingSeconds = 0.003;
constexpr double attackSeconds = 0.002;
constexpr double kneeDb = 6.0;
constexpr double deepestDb = -40.0;
// The recovery as the parameter offers it, with room for a host's rounding.
constexpr double shortestRecoveryMs = 1.0;
constexpr double longestRecoveryMs = 10000.0;

constexpr double nepersPerDecibel = 0.11512925464970229; // ln 10 / 20

double powerOfDb(double db) noexcept
{
    return std::pow(10.0, db * 0.1);
}
} // namespace

void Ducker::prepare(double newSampleRate, LayoutKind layout) noexcept
{
    sampleRate = newSampleRate;
    numHeard = 0;
    // No channel count equals -1, so the next run with ducking on counts the heard channels
    // afresh.
    heardActive = -1;
    if (isAmbisonic(layout))
        heard[numHeard++] = 0; // W
    else
    {
        const int lfe = lfeIndex(layout);
        // Indices go in rising order, which the scan in run relies on.
        for (int c = 0; c < channelCount(layout) && c < maxChannels; ++c)
            if (c != lfe)
                heard[numHeard++] = static_cast<unsigned char>(c);
    }
    // At 48 kHz, 3 ms is 144 samples, so s = 16 gives 1 - exp(-16/144), about 0.105.
    for (int s = 0; s <= chunkSize; ++s)
        powerCoefficient[s] = 1.0 - std::exp(-static_cast<double>(s) / (powerSmoothingSeconds * sampleRate));
    reset();
    updateRates();
}

void Ducker::reset() noexcept
{
    // cutDb and gain must be reset together: run recomputes the gain only when the cut moves.
    power = 0.0;
    cutDb = 0.0;
    gain = 1.0;
}

void Ducker::configure(double newThresholdDb, double depthDb, double newRecoveryMs) noexcept
{
    depth = std::clamp(depthDb, deepestDb, 0.0);
    thresholdDb = newThresholdDb;
    // Kept as powers so that most comparisons need no logarithm: -24 dB is about 0.004.
    thresholdPower = powerOfDb(thresholdDb);
    fullDepthPower = powerOfDb(thresholdDb + kneeDb);
    recoveryMs = std::clamp(newRecoveryMs, shortestRecoveryMs, longestRecoveryMs);
    updateRates();
}

// Full depth back to 0 over the recovery time; a depth switched off while
// cutting recovers at the rate of the cut it is at.
void Ducker::updateRates() noexcept
{
    const double recoverySamples = recoveryMs * 0.001 * sampleRate;
    // With a depth of -20 dB and 250 ms at 48 kHz, release is 20/12000 dB per sample and attack
    // 20/96.
    const double span = std::max(-depth, -cutDb);
    releaseDbPerSample = span / recoverySamples;
    attackDbPerSample = span / (attackSeconds * sampleRate);
}

double Ducker::targetCutDb() const noexcept
{
    // Written as a negation so that a NaN power asks for no cut.
    if (depth >= 0.0 || ! (power > thresholdPower))
        return 0.0;
    if (power >= fullDepthPower)
        return depth;
    // Halfway up the knee, 3 dB over the threshold, a depth of -20 dB gives a cut of -10 dB.
    const double overDb = 10.0 * std::log10(power) - thresholdDb;
    return depth * std::clamp(overDb / kneeDb, 0.0, 1.0);
}

void Ducker::glideCut(double target, int n) noexcept
{
    if (target < cutDb)
        cutDb = std::max(target, cutDb - attackDbPerSample * n);
    else if (target > cutDb)
        cutDb = std::min(target, cutDb + releaseDbPerSample * n);
}

DuckRamp Ducker::run(const float (*input)[chunkStorage], int numActive, const VoiceKernels& kernels,
                     int n) noexcept
{
    if (depth < 0.0)
    {
        // If heard holds 0, 1, 2, 4, 5 and four rows are active, the count stops at 3 and row 4 is
        // not read.
        if (numActive != heardActive)
        {
            heardActive = numActive;
            heardCount = 0;
            while (heardCount < numHeard && heard[heardCount] < numActive)
                ++heardCount;
        }
        const double meanSquare =
            static_cast<double>(kernels.sumOfSquares(&input[0][0], chunkStorage, heard, heardCount, n)) / n;
        power += (meanSquare - power) * powerCoefficient[std::clamp(n, 0, chunkSize)];
    }
    else
        power = 0.0;

    const double before = cutDb;
    glideCut(targetCutDb(), n);
    const double start = gain;
    // An unmoved cut keeps the identical number, so steady() holds and the exponential is skipped.
    if (cutDb != before)
        gain = cutDb < 0.0 ? std::exp(cutDb * nepersPerDecibel) : 1.0;
    return { start, gain };
}

} // namespace orvane
