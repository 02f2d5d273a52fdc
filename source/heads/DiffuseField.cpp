/*
 * Averages a head's power spectrum over its directions and both ears, then has diffuseFieldGains
 * turn it into one gain per bin under the limits set here.
 */
#include "DiffuseField.h"

#include "DiffuseFieldGains.h"
#include "MeasuredMagnitude.h"
#include "SphereShares.h"

namespace orvane::heads
{
namespace
{
std::vector<double> diffuseFieldPower(const MeasuredHead& head, int size)
{
    const auto shares = sphereShares(head);
    std::vector<double> power(static_cast<std::size_t>(size), 0.0);
    for (int d = 0; d < head.directionCount(); ++d)
    {
        // Half the share goes to each ear: a direction with a share of 0.1 adds 0.05 of each ear's
        // squared magnitude.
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
} // namespace

std::vector<double> diffuseFieldEqualiser(const MeasuredHead& head, int size)
{
    DiffuseFieldLimits limits;
    limits.liftedBandTopHz = 4000.0;
    limits.liftedBandMostLiftDb = 24.0;
    return diffuseFieldGains(diffuseFieldPower(head, size), head.sampleRate, limits);
}

} // namespace orvane::heads
