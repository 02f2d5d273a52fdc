#include "Tempo.h"

#include <gtest/gtest.h>

using namespace orvane;

TEST(Tempo, DivisionsTimingsAndSwingGiveDelayTimes)
{
    struct Case { double bpm; int division, timing; double swing, ms; };
    const Case cases[] {
        { 120.0, 2, 0, 0.0, 500.0 },      // 1/4
        { 120.0, 3, 1, 0.0, 375.0 },      // 1/8 dotted
        { 120.0, 2, 2, 0.0, 1000.0 / 3.0 }, // 1/4 triplet
        { 120.0, 4, 0, 100.0, 187.5 },    // 1/16 with full swing
        { 120.0, 4, 0, 50.0, 156.25 },
        { 120.0, 4, 0, 250.0, 187.5 },    // swing held at 100 %
        { 120.0, 4, 0, -20.0, 125.0 },    // and at 0 %
        { 20.0, 0, 0, 0.0, 5000.0 },      // 12000 ms is held at 5000
        { 10.0, 2, 0, 0.0, 3000.0 },      // bpm 10 acts as 20
        { 400.0, 2, 0, 0.0, 187.5 },      // and 400 as 320
        { 120.0, 9, 0, 0.0, 31.25 },      // division 9 acts as 1/64
        { 120.0, -1, 0, 0.0, 2000.0 },    // and -1 as 1/1
        { 120.0, 2, 3, 0.0, 500.0 },      // an unknown timing is straight
    };
    for (const auto& c : cases)
        EXPECT_NEAR(divisionToMs(c.bpm, c.division, c.timing, c.swing), c.ms, 1e-9)
            << c.bpm << " " << c.division << " " << c.timing << " " << c.swing;
}
