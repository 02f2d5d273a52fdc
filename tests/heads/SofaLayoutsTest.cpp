// The same KEMAR measurements written the other ways a SOFA file may hold
// them (made from Debian's file by sofa_variants.py) read back as the same
// head: receivers listed right ear first (their positions cartesian or
// spherical, given once or per measurement), directions in cartesian
// coordinates or in radians, and a second, nearer field beside the one the
// design takes. Copies the reader cannot take as they are are refused,
// saying why.

#include "HeadLoad.h"
#include "SofaFile.h"
#include "VirtualSpeakers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace orvane::heads;

namespace
{
MeasuredHead read(const std::string& path)
{
    auto r = readSofa(path, "variant");
    EXPECT_TRUE(r.ok) << path << ": " << r.message;
    return r.head;
}

std::string variant(const char* name)
{
    return std::string(ORVANE_SOFA_VARIANTS) + "/" + name + ".sofa";
}

// Direction by direction: the same place (within a thousandth of a degree),
// the same samples and delays in each ear. `pick` maps the variant's
// directions onto the original's.
void expectSameHead(const MeasuredHead& variant, const MeasuredHead& original, const std::vector<int>& pick)
{
    ASSERT_EQ(variant.directionCount(), static_cast<int>(pick.size()));
    ASSERT_EQ(variant.length, original.length);
    EXPECT_EQ(variant.sampleRate, original.sampleRate);
    for (int d = 0; d < variant.directionCount(); ++d)
    {
        const int o = pick[static_cast<std::size_t>(d)];
        const auto& a = variant.directions[static_cast<std::size_t>(d)];
        const auto& b = original.directions[static_cast<std::size_t>(o)];
        ASSERT_LT(angleBetween(a.azimuth, a.elevation, b.azimuth, b.elevation), 1e-3) << d;
        for (int ear : { leftEar, rightEar })
        {
            ASSERT_TRUE(std::equal(variant.response(d, ear), variant.response(d, ear) + variant.length,
                                   original.response(o, ear)))
                << "direction " << d << " ear " << ear;
            ASSERT_EQ(variant.delay(d, ear), original.delay(o, ear));
        }
    }
}

std::vector<int> every(int count, int step)
{
    std::vector<int> picked;
    for (int i = 0; i < count; i += step)
        picked.push_back(i);
    return picked;
}
} // namespace

TEST(SofaLayouts, ReadBackAsTheSameHead)
{
    const auto original = read(ORVANE_KEMAR_SOFA);
    ASSERT_GT(original.directionCount(), 700);
    const int all = original.directionCount();

    {
        SCOPED_TRACE("right ear first");
        expectSameHead(read(variant("right-ear-first")), original, every(all, 1));
    }
    {
        SCOPED_TRACE("cartesian");
        expectSameHead(read(variant("cartesian")), original, every(all, 1));
    }
    {
        SCOPED_TRACE("spherical receivers, right ear first");
        expectSameHead(read(variant("spherical-receivers")), original, every(all, 1));
    }
    {
        SCOPED_TRACE("receivers per measurement, in radians, every other right ear first");
        expectSameHead(read(variant("receivers-per-measurement")), original, every(all, 1));
    }
    {
        SCOPED_TRACE("radians");
        expectSameHead(read(variant("radians")), original, every(all, 1));
    }
    {
        // Only the farther field, the one at 1.4 m, is a head's: the nearer
        // one is left out, not mixed in.
        SCOPED_TRACE("two distances");
        expectSameHead(read(variant("two-distances")), original, every(all, 2));
    }
}

TEST(SofaLayouts, CopiesNoHeadCanBeReadFromAreRefusedSayingWhy)
{
    struct Case
    {
        const char* variant;
        const char* message; // a part of what the listener reads
    };
    const Case cases[] {
        { "grads", "grads.sofa's directions are given in \"grad, grad, metre\": their angles can be read in degrees or "
                   "radians, not in grad." },
        { "no-units", "no-units.sofa does not say in what units its directions are given." },
        { "ears-together", "ears-together.sofa's ears lie as far to the left as each other: their positions do not say "
                           "which ear is which." },
        { "late-delay", "late-delay.sofa has a delay of 1e+07 samples (2.27e+05 ms) in the left ear of measurement 101; "
                        "a head's are at most 5 ms (220 samples)." },
        { "negative-delay", "negative-delay.sofa has a negative delay (-5 samples) in the right ear of measurement 101." },
        { "both-ears-late", "both-ears-late.sofa has a delay of 300 samples (6.8 ms) in the left ear of measurement 101" },
    };
    for (const auto& c : cases)
    {
        const auto load = loadSofaHead(variant(c.variant));
        EXPECT_FALSE(load.ok) << c.variant;
        EXPECT_NE(load.message.find(c.message), std::string::npos) << c.variant << ": " << load.message;
    }
}
