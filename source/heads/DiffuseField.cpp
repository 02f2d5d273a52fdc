#include "DiffuseField.h"

#include "MeasuredMagnitude.h"
#include "SphereShares.h"

#include <algorithm>
#include <cmath>

namespace orvane::heads
{
namespace
{
constexpr double mostCutDb = 12.0;
constexpr double mostLiftDb = 6.0;
constexpr double liftedBandTopHz = 4000.0;
constexpr double liftedBandMostLiftDb = 24.0;

std::vector<double> diffuseFieldPower(const MeasuredHead& head, int size)
{
    const auto shares = sphereShares(head);
    std::vector<double> power(static_cast<std::size_t>(size), 0.0);
    for (int d = 0; d < head.directionCount(); ++d)
    {
        const double weight = shares[static_cast<std::size_t>(d)] / 2.0;
        if (weight == 0.0)
            continue;
        for (int ear : { leftEar, rightEar })
        {
            const auto m = measuredMagnitude(head, d, ear, size);
            for (std::size_t i = 0; i < power.size(); ++i)
                power[i] += weight * m[i] * m[i];
        }
    }
    return power;
}

double midBandMean(const std::vector<double>& gainDb, double sampleRate)
{
    const auto size = gainDb.size();
    double sum = 0.0;
    int count = 0;
    for (std::size_t i = 0; i <= size / 2; ++i)
    {
        const double hz = static_cast<double>(i) * sampleRate / static_cast<double>(size);
        if (hz >= 1000.0 && hz <= 4000.0)
        {
            sum += gainDb[i];
            ++count;
        }
    }
    return count > 0 ? sum / count : 0.0;
}
} // namespace

std::vector<double> diffuseFieldEqualiser(const MeasuredHead& head, int size)
{
    const auto power = diffuseFieldPower(head, size);
    std::vector<double> gainDb(power.size());
    for (std::size_t i = 0; i < power.size(); ++i)
        gainDb[i] = 10.0 * std::log10(powerPerEar / std::max(power[i], 1e-12));
    const double mid = midBandMean(gainDb, head.sampleRate);
    std::vector<double> gain(power.size());
    for (std::size_t i = 0; i < power.size(); ++i)
    {
        const auto bin = std::min(i, power.size() - i);
        const double hz = static_cast<double>(bin) * head.sampleRate / static_cast<double>(power.size());
        const double mostLift = hz <= liftedBandTopHz ? liftedBandMostLiftDb : mostLiftDb;
        gain[i] = std::pow(10.0, std::clamp(gainDb[i], mid - mostCutDb, mid + mostLift) / 20.0);
    }
    return gain;
}

} // namespace orvane::heads
