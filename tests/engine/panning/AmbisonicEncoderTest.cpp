/*
 * Checks the ambisonic encoder's gains against formulas worked out separately in the tests. A
 * shared table of directions goes through one helper, which encodes a direction into a zeroed
 * array wide enough for the highest order. Low orders are compared channel by channel with
 * written-out harmonics. The top order is held to the sum of squares within each order and to a
 * few closed forms, and single directions pin the sign of the axes.
 */
#include "AmbisonicEncoder.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>

using namespace orvane;

namespace
{
constexpr double pi = 3.14159265358979323846;

struct Direction
{
    double azimuth, elevation; // the engine's degrees: negative to the left
};

// With elevation 0, every harmonic with a factor of sin(E) or sin(2E) vanishes, and at the poles
// every one with cos(E) does. The oblique directions are what make those products show a wrong
// factor or sign.
const Direction directions[] {
    { 0.0, 0.0 },    { -90.0, 0.0 },  { 90.0, 0.0 },   { 180.0, 0.0 }, { -30.0, 0.0 }, { 110.0, 0.0 },
    { -45.0, 45.0 }, { 135.0, 45.0 }, { 20.0, -30.0 }, { 0.0, 90.0 },  { 0.0, -90.0 }, { -160.0, 70.0 },
    { 73.0, -12.5 },
};

std::array<float, maxAmbisonicChannels> encoded(int order, Direction d)
{
    // The zero fill matters: the first test reads the channels past the encoded order and expects
    // them still to be 0.
    std::array<float, maxAmbisonicChannels> gains {};
    encodeAmbisonic(order, d.azimuth, d.elevation, gains.data());
    return gains;
}
} // namespace

// The harmonics of orders 0 to 3 as AmbiX writes them out (ACN order, SN3D),
// with A the AmbiX azimuth, anticlockwise: the engine's azimuth negated.
TEST(AmbisonicEncoder, OrdersUpToThreeAreTheSn3dHarmonicsInAcnOrder)
{
    using Harmonic = std::function<double(double, double)>;
    const double r3 = std::sqrt(3.0) / 2.0, r58 = std::sqrt(5.0 / 8.0), r152 = std::sqrt(15.0) / 2.0,
                 r38 = std::sqrt(3.0 / 8.0);
    // The index is the ACN, n * n + n + m, so order 2 fills 4 to 8 with m from -2 to 2: sines of A
    // for negative m, the zonal harmonic in the middle at 6, cosines for positive m.
    const Harmonic harmonics[16] {
        [](double, double) { return 1.0; },
        [](double A, double E) { return std::cos(E) * std::sin(A); },
        [](double, double E) { return std::sin(E); },
        [](double A, double E) { return std::cos(E) * std::cos(A); },
        [r3](double A, double E) { return r3 * std::pow(std::cos(E), 2) * std::sin(2 * A); },
        [r3](double A, double E) { return r3 * std::sin(2 * E) * std::sin(A); },
        [](double, double E) { return (3 * std::pow(std::sin(E), 2) - 1) / 2; },
        [r3](double A, double E) { return r3 * std::sin(2 * E) * std::cos(A); },
        [r3](double A, double E) { return r3 * std::pow(std::cos(E), 2) * std::cos(2 * A); },
        [r58](double A, double E) { return r58 * std::pow(std::cos(E), 3) * std::sin(3 * A); },
        [r152](double A, double E) { return r152 * std::sin(E) * std::pow(std::cos(E), 2) * std::sin(2 * A); },
        [r38](double A, double E) { return r38 * std::cos(E) * (5 * std::pow(std::sin(E), 2) - 1) * std::sin(A); },
        [](double, double E) { return std::sin(E) * (5 * std::pow(std::sin(E), 2) - 3) / 2; },
        [r38](double A, double E) { return r38 * std::cos(E) * (5 * std::pow(std::sin(E), 2) - 1) * std::cos(A); },
        [r152](double A, double E) { return r152 * std::sin(E) * std::pow(std::cos(E), 2) * std::cos(2 * A); },
        [r58](double A, double E) { return r58 * std::pow(std::cos(E), 3) * std::cos(3 * A); },
    };
    for (int order = 1; order <= 3; ++order)
        for (const auto& d : directions)
        {
            const auto gains = encoded(order, d);
            // The engine's -90 becomes A = +pi/2, so sin(A) is 1 and a source on the left comes
            // out positive in ACN 1.
            const double A = -d.azimuth * pi / 180.0, E = d.elevation * pi / 180.0;
            for (int acn = 0; acn < ambisonicChannelsOf(order); ++acn)
                EXPECT_NEAR(gains[(size_t) acn], harmonics[acn](A, E), 1e-6)
                    << "ACN " << acn << " at order " << order << ", " << d.azimuth << "/" << d.elevation;
            for (int acn = ambisonicChannelsOf(order); acn < maxAmbisonicChannels; ++acn)
                EXPECT_EQ(gains[(size_t) acn], 0.0f) << "written past order " << order;
        }
}

// Up to the seventh order: within each order the squares sum to 1 (SN3D),
// the zonal harmonic is the Legendre polynomial of sin(elevation), and the
// sectoral pair of the top order is its closed form.
TEST(AmbisonicEncoder, TheSeventhOrderKeepsSn3dAndItsClosedForms)
{
    // The same form, sqrt(2 / (2n)!) * (2n - 1)!!, gives sqrt(3) / 2 for n = 2, the factor used
    // for ACN 4 and 8 above; for n = 7 it is about 0.647.
    const double sectoral7 = std::sqrt(2.0 / 87178291200.0) * 135135.0; // sqrt(2 / 14!) * 13!!
    for (const auto& d : directions)
    {
        const auto gains = encoded(maxAmbisonicOrder, d);
        for (int n = 0; n <= maxAmbisonicOrder; ++n)
        {
            double sum = 0.0;
            // Order n owns the 2n + 1 channels from n * n up to, but not including, (n + 1) * (n +
            // 1): order 2 is ACN 4 to 8.
            for (int acn = n * n; acn < (n + 1) * (n + 1); ++acn)
                sum += (double) gains[(size_t) acn] * gains[(size_t) acn];
            EXPECT_NEAR(sum, 1.0, 1e-5) << "order " << n << " at " << d.azimuth << "/" << d.elevation;
        }
        const double A = -d.azimuth * pi / 180.0, E = d.elevation * pi / 180.0, x = std::sin(E);
        // Straight up, x is 1 and this is (429 - 693 + 315 - 35) / 16 = 1.
        const double legendre7 = (429 * std::pow(x, 7) - 693 * std::pow(x, 5) + 315 * std::pow(x, 3) - 35 * x) / 16;
        EXPECT_NEAR(gains[56], legendre7, 1e-5); // ACN 7 * 7 + 7
        // ACN 63 is 7 * 7 + 7 + 7, the cosine end of the order (m = 7), and 49 is 7 * 7 + 7 - 7,
        // its sine end (m = -7). These indices hold only while the highest order is 7.
        EXPECT_NEAR(gains[63], sectoral7 * std::pow(std::cos(E), 7) * std::cos(7 * A), 1e-5);
        EXPECT_NEAR(gains[49], sectoral7 * std::pow(std::cos(E), 7) * std::sin(7 * A), 1e-5);
    }
}

// The engine's azimuth is negative to the left, AmbiX's positive: a source on
// the engine's left is on AmbiX's positive Y.
TEST(AmbisonicEncoder, TheEnginesLeftIsPositiveY)
{
    const auto left = encoded(1, { -90.0, 0.0 });
    // In ACN order the first-order channels after 0 are Y, Z, X, so left is 1, up is 2 and front
    // is 3.
    EXPECT_NEAR(left[1], 1.0f, 1e-6f);
    EXPECT_NEAR(left[3], 0.0f, 1e-6f);
    const auto up = encoded(1, { 0.0, 90.0 });
    EXPECT_NEAR(up[2], 1.0f, 1e-6f);
    const auto front = encoded(1, { 0.0, 0.0 });
    EXPECT_NEAR(front[3], 1.0f, 1e-6f);
}
