// Echoes from every direction of the upper half, heard through the
// headphones and averaged, have a flat power response from 300 Hz to
// 12 kHz (within 1 dB either way of its middle) at every rate.

#include "../../support/HeadphoneTimbre.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

using namespace orvane;

TEST(HeadphoneTimbre, TheUpperHalfAveragesFlat)
{
    for (double rate : { 44100.0, 48000.0, 96000.0, 32000.0 })
    {
        double lowest = 1e9, highest = -1e9;
        for (const auto& band : listening::headphoneTimbre(rate))
        {
            lowest = std::min(lowest, band.db);
            highest = std::max(highest, band.db);
        }
        std::printf("%.0f Hz: %+.2f to %+.2f dB\n", rate, lowest, highest);
        EXPECT_LT(highest - lowest, 2.0) << rate;
    }
}
