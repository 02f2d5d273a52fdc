#include "WallSnap.h"

#include <gtest/gtest.h>

using namespace orvane;

TEST(WallSnap, TimesSnapToTheNearerWallPath)
{
    struct Case { double timeMs, room, offset, expectedMs; };
    const Case cases[] {
        { 10.0, 12.0, 0.0, 1000.0 * 12.0 / 343.0 }, // 34.99 ms, whatever the time
        { 4000.0, 12.0, 0.0, 1000.0 * 12.0 / 343.0 },
        { 20.0, 12.0, 5.0, 1000.0 * 7.0 / 343.0 },  // 20.41 ms
        { 50.0, 12.0, 5.0, 1000.0 * 17.0 / 343.0 }, // 49.56 ms
        { 10.0, 1.0, 0.0, 1000.0 * 3.0 / 343.0 },   // rooms below 3 m act as 3 m
        { 10.0, 60.0, 0.0, 1000.0 * 40.0 / 343.0 }, // and above 40 m as 40 m
        { 1000.0, 12.0, 20.0, 1000.0 * 18.0 / 343.0 }, // offset held at half the room
    };
    for (const auto& c : cases)
        EXPECT_NEAR(wallSnapTime(c.timeMs, c.room, c.offset), c.expectedMs, 1e-9)
            << c.timeMs << " " << c.room << " " << c.offset;
}
