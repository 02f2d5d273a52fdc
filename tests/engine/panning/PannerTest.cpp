/*
 * Checks how a Panner spreads a mono source direction over the speakers of a layout. Every test
 * first calls prepare with a layout number and then reads gains, either through pan or, in the
 * last test, through the static pair functions and the speaker tables that prepare has filled. The
 * first two tests check worked examples by channel name and then unit power over a sweep of
 * directions. The last two cover reuse of one Panner across layouts and exact agreement between
 * the pair lookup and the full search.
 */
#include "Panner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>
#include <string>

using namespace orvane;

namespace
{
const double half = std::sqrt(0.5);

// Searches the layout's channel names in order. An unknown name records a failure but does not
// stop the test, so the returned 0 only keeps the caller's array index valid.
int channelIndex(int kind, const std::string& name)
{
    for (int c = 0; c < channelCount(kind); ++c)
        if (name == channelName(kind, c))
            return c;
    ADD_FAILURE() << "no channel " << name << " in layout " << kind;
    return 0;
}

// Builds a new Panner for each call, so no example can be influenced by the layout of the one
// before it.
SpeakerGains panOn(int kind, double azimuth, double elevation)
{
    Panner p;
    p.prepare(kind);
    return p.pan(azimuth, elevation);
}
} // namespace

TEST(Panner, ExamplesPerLayout)
{
    struct Case
    {
        int kind;
        double azimuth, elevation;
        std::map<std::string, double> expected; // every other channel 0
    };
    // The 22.5-degree row shows both stages. The source is halfway up to the 45-degree heights, so
    // ear and height rings get cos(45) and sin(45), 0.7071 each. The height share is split again
    // over Ltf and Rtf, 0.7071 x 0.7071 = 0.5 each, and the power is 0.5 + 0.25 + 0.25 = 1.
    const Case cases[] {
        { stereo, 0, 0, { { "L", half }, { "R", half } } },
        { stereo, -90, 0, { { "L", 1 } } },
        { stereo, 180, 0, { { "L", 1 } } },  // nothing in front of the source: first speaker
        { stereo, 30, 90, { { "L", 1 } } },  // straight overhead, likewise
        // Not a pair pan: L at 60 degrees from the source still gets cos(60)^4 before normalising.
        { stereo, 30, 0, { { "R", 1.0 / std::sqrt(1.0 + 0.0625 * 0.0625) }, { "L", 0.0625 / std::sqrt(1.0 + 0.0625 * 0.0625) } } },
        { mono, 135, 40, { { "M", 1 } } },
        { surround51, 180, 0, { { "Ls", half }, { "Rs", half } } }, // middle of the 140-degree rear pair
        { surround51, -30, 0, { { "L", 1 } } },                     // on a speaker: Ls gets ~6e-17
        { surround51, 15, 0, { { "C", half }, { "R", half } } },
        { surround51, 250, 0, { { "Ls", 1 } } },                    // wraps to -110
        { surround71, 180, 0, { { "Lrs", half }, { "Rrs", half } } },
        { surround71, 0, 60, { { "C", 1 } } },                      // no heights: elevation ignored
        { surround712, 0, 45, { { "Lts", half }, { "Rts", half } } },
        { surround714, 0, 45, { { "Ltf", half }, { "Rtf", half } } },
        { surround714, 0, 90, { { "Ltf", half }, { "Rtf", half } } },
        { surround714, 0, 22.5, { { "C", half }, { "Ltf", 0.5 }, { "Rtf", 0.5 } } }, // cos and sin of 45 degrees
        { surround714, 180, 45, { { "Ltr", half }, { "Rtr", half } } },
    };

    for (const auto& c : cases)
    {
        const auto gains = panOn(c.kind, c.azimuth, c.elevation);
        std::array<double, maxChannels> expected {};
        for (const auto& [name, gain] : c.expected)
            expected[channelIndex(c.kind, name)] = gain;
        // Runs to maxChannels rather than the layout's channel count, so entries past the layout's
        // end must be 0 too.
        for (int ch = 0; ch < maxChannels; ++ch)
            EXPECT_NEAR(gains[ch], expected[ch], 1e-6)
                << "layout " << c.kind << " az " << c.azimuth << " el " << c.elevation << " channel " << ch;
    }
}

TEST(Panner, UnitPowerForAnyDirectionAndNothingOnTheLfe)
{
    for (int kind = mono; kind <= surround714; ++kind)
    {
        Panner p;
        p.prepare(kind);
        // 44.99 and 45 sit on either side of the height ring's elevation, while 120 and -10 lie
        // outside 0 to 90 and must still give unit power.
        for (double el : { 0.0, 5.0, 22.5, 44.99, 45.0, 70.0, 90.0, 120.0, -10.0 })
        {
            for (double az = -400.0; az <= 400.0; az += 3.7)
            {
                const auto g = p.pan(az, el);
                double power = 0.0;
                for (int ch = 0; ch < maxChannels; ++ch)
                {
                    EXPECT_GE(g[ch], 0.0f);
                    // Widened to double before multiplying, so the sum adds no float rounding of
                    // its own to that of the gains.
                    power += double(g[ch]) * g[ch];
                    if (ch >= channelCount(kind) || ! speakerPosition(kind, ch).positional)
                    {
                        EXPECT_EQ(g[ch], 0.0f) << "layout " << kind << " channel " << ch;
                    }
                }
                EXPECT_NEAR(power, 1.0, 1e-5) << "layout " << kind << " az " << az << " el " << el;
            }
        }
    }
}

TEST(Panner, LayoutWithoutSpeakersProducesNothing)
{
    Panner p;
    p.prepare(surround714); // a rebuild must not keep the previous layout's speakers
    // The casts give the braced list a single element type, without which it could not be looped
    // over.
    for (int kind : { 13, -1, int(ambisonic1), int(ambisonic7) })
    {
        p.prepare(kind);
        for (double az : { -180.0, 0.0, 90.0 })
            for (float g : p.pan(az, 30.0))
                EXPECT_EQ(g, 0.0f) << "layout " << kind;
    }
}

TEST(Panner, LookedUpPairsAreTheOnesTheSearchFinds)
{
    // The per-block pan looks the ring pair up by half-degree; every
    // direction must give exactly the pair and gains of the full search,
    // including directions on and a hair beside each speaker.
    for (int kind = surround51; kind <= surround714; ++kind)
    {
        Panner p;
        p.prepare(kind);
        // Holds the lookup by reference, so a Ring must not outlive the Panner it was taken from.
        struct Ring
        {
            const PanSpeaker* speakers;
            int count;
            const Panner::PairLookup& lookup;
        };
        for (const Ring ring : { Ring { p.earSpeakers.data(), p.numEarSpeakers, p.earPairs },
                                 Ring { p.heightSpeakers.data(), p.numHeightSpeakers, p.heightPairs } })
        {
            std::vector<double> directions;
            // One and a half turns each way exercises wrapping. The step does not divide half a
            // degree evenly, so samples fall at shifting places within the lookup's cells.
            for (double az = -540.0; az <= 540.0; az += 0.0137)
                directions.push_back(az);
            for (int i = 0; i < ring.count; ++i)
                for (const double offset : { -1e-7, 0.0, 1e-7 })
                    directions.push_back(ring.speakers[i].azimuth + offset);
            for (const double az : directions)
            {
                const auto found = Panner::ringPair(ring.speakers, ring.count, az);
                const auto looked = Panner::lookUpPair(ring.speakers, ring.count, ring.lookup, az);
                // The counts must agree before the loop below may index both results by k.
                ASSERT_EQ(looked.count, found.count) << "layout " << kind << " az " << az;
                for (int k = 0; k < found.count; ++k)
                {
                    ASSERT_EQ(looked.channels[k], found.channels[k]) << "layout " << kind << " az " << az;
                    // Compared without tolerance: a lookup that picks the right pair but computes
                    // its gains by different arithmetic can fail here.
                    ASSERT_EQ(looked.gains[k], found.gains[k]) << "layout " << kind << " az " << az;
                }
            }
        }
    }
}
