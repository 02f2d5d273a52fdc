#include "Filters.h"

#include "FlushTiny.h"

#include <algorithm>
#include <cmath>

namespace orvane
{
namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr double fallbackSampleRate = 48000.0;

double validRate(double sampleRate) noexcept
{
    return sampleRate > 0.0 ? sampleRate : fallbackSampleRate;
}
} // namespace

// --- StateVariableFilter ---

void StateVariableFilter::prepare(double rate) noexcept
{
    sampleRate = validRate(rate);
    configuredHz = -1.0;
    clear();
}

void StateVariableFilter::setCutoff(double hz) noexcept
{
    // Held under 0.45 x the rate: tan() runs off toward infinity at Nyquist.
    // A NaN cutoff counts as the lowest.
    const double highest = 0.5 * 0.9 * sampleRate;
    const double f = hz > 5.0 ? (hz < highest ? hz : highest) : 5.0;
    if (f == configuredHz)
        return;
    configuredHz = f;
    const double g = std::tan(pi * f / sampleRate);
    a1 = 1.0 / (1.0 + g * (g + k));
    a2 = g * a1;
    a3 = g * a2;
}

void StateVariableFilter::clear() noexcept
{
    ic1eq = 0.0;
    ic2eq = 0.0;
}


// --- AirFilter ---

namespace
{
constexpr double engageThreshold = 0.001;
constexpr double openCutoffHz = 20000.0;
constexpr double darkestCutoffHz = 900.0;
constexpr double lowestCutoffHz = 200.0;
constexpr double cutoffFallPerAmount = 0.035;
constexpr double highestCutoffPerRate = 0.45;
} // namespace

void AirFilter::prepare(double rate) noexcept
{
    sampleRate = validRate(rate);
    cutoff = std::min(highestCutoffPerRate * sampleRate, openCutoffHz);
    configuredAmount = -1.0;
    setCoefficient();
    state = 0.0;
}

void AirFilter::configure(double amount) noexcept
{
    if (amount > engageThreshold || ! engaged)
    {
        engaged = amount > engageThreshold;
        if (! engaged)
            return;
        // Configured every block; the exp and tan only when the amount moved.
        if (amount == configuredAmount)
            return;
        configuredAmount = amount;
        cutoff = std::clamp(openCutoffHz * std::exp(-cutoffFallPerAmount * amount), darkestCutoffHz, openCutoffHz);
        cutoff = cutoff < lowestCutoffHz ? lowestCutoffHz : std::min(cutoff, highestCutoffPerRate * sampleRate);
        setCoefficient();
        return;
    }
    // Disengaging: the next time the filter engages it starts from silence
    // instead of a stale value.
    state = 0.0;
    engaged = false;
}

void AirFilter::setCoefficient() noexcept
{
    const double g = std::tan(pi * cutoff / sampleRate);
    coefficient = g / (1.0 + g);
}


// --- air amount ---

double airAmountOf(double length, double feedback, double airAmount) noexcept
{
    constexpr double amountPerLength = 40.0;
    constexpr double feedbackWeight = 8.0;
    return std::clamp(length, 0.0, 1.0) * amountPerLength * std::clamp(airAmount, 0.0, 1.0)
           * (1.0 + feedbackWeight * std::clamp(feedback, 0.0, 0.95));
}

} // namespace orvane
