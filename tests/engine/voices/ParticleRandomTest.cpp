#include "ParticleRandom.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace orvane;

// Reference values of the 32-bit stream, computed independently with
// arbitrary-precision integers masked to 32 bits. A cloud sounds the same on
// every machine only if these hold everywhere.
TEST(ParticleRandom, StreamsMatchReferenceValues)
{
    struct Case
    {
        int index;
        std::uint32_t seed;
        double draws[6];
    };
    const Case cases[] {
        { 0, 0x1bdcb3d3u, { 0.05651765246875584, 0.5167336238082498, 0.268025288823992, 0.6860169707797468, 0.38260981487110257, 0.911167909624055 } },
        { 1, 0xba143da5u, { 0.6639971642289311, 0.405524036148563, 0.7928196659777313, 0.10925620864145458, 0.19858167483471334, 0.7579630916006863 } },
        { 99, 0x2b68a067u, { 0.4727859378326684, 0.23571874597109854, 0.39605149487033486, 0.9539961225818843, 0.9146502225194126, 0.11414508777670562 } },
    };
    for (const auto& c : cases)
    {
        ParticleRandom r(c.index);
        EXPECT_EQ(r.state, c.seed) << c.index;
        for (double expected : c.draws)
            EXPECT_EQ(r.next(), expected) << c.index; // exact: h / 2^32 has no rounding
    }

    ParticleRandom g(0);
    EXPECT_EQ(g.gaussian(), -1.0); // clipped
    EXPECT_NEAR(g.gaussian(), -0.2857257169306614, 1e-12);
    EXPECT_NEAR(g.gaussian(), 0.5291120394515366, 1e-12);
}

TEST(ParticleRandom, RangesAndSpread)
{
    double sumU = 0.0, sumG = 0.0, sumG2 = 0.0;
    int n = 0;
    for (int index = 0; index < 200; ++index)
    {
        ParticleRandom r(index);
        for (int k = 0; k < 500; ++k, ++n)
        {
            const double x = r.next();
            ASSERT_GE(x, 0.0);
            ASSERT_LT(x, 1.0);
            const double u = r.uniform();
            ASSERT_GE(u, -1.0);
            ASSERT_LT(u, 1.0);
            const double g = r.gaussian();
            ASSERT_GE(g, -1.0);
            ASSERT_LE(g, 1.0);
            sumU += u;
            sumG += g;
            sumG2 += g * g;
        }
    }
    EXPECT_NEAR(sumU / n, 0.0, 0.01);
    EXPECT_NEAR(sumG / n, 0.0, 0.01);
    // A standard deviation of 0.45, slightly narrowed by the clip at +-1.
    EXPECT_NEAR(std::sqrt(sumG2 / n), 0.439, 0.005);
}
