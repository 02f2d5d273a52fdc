/*
 * Pins the tables that describe each channel layout: the names in buffer order, the speaker
 * positions and groups, the LFE's index and the counts drawn from them. Kinds and indices are
 * passed as plain integers, so the tests also fix what comes back for values outside the tables:
 * an empty name, no channels or a neutral front position. Ambisonic kinds have channels but no
 * speakers of their own, and map to the 7.1.4 set. Code that walks a buffer by channel index
 * depends on this order, so a reordered table shows up here.
 */
#include "Layouts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace orvane;

TEST(Layouts, ChannelNamesFollowTheBufferOrder)
{
    // The row number is passed as the layout kind, so the rows must stay in the order of the
    // kinds' values. The 7.1.4 row puts its four heights before the rear pair, while 7.1.2 has its
    // rears first: index 6 is Ltf in one and Lrs in the other.
    const std::vector<std::vector<std::string>> expected {
        { "M" },
        { "L", "R" },
        { "L", "R", "C", "LFE", "Ls", "Rs" },
        { "L", "R", "C", "LFE", "Lss", "Rss", "Lrs", "Rrs" },
        { "L", "R", "C", "LFE", "Lss", "Rss", "Lrs", "Rrs", "Lts", "Rts" },
        { "L", "R", "C", "LFE", "Lss", "Rss", "Ltf", "Rtf", "Ltr", "Rtr", "Lrs", "Rrs" },
    };
    for (int kind = 0; kind < 6; ++kind)
    {
        // This has to stop the test on a mismatch, since the loop below indexes the expected row
        // by the layout's own count.
        ASSERT_EQ(channelCount(kind), (int) expected[kind].size());
        for (int i = 0; i < channelCount(kind); ++i)
            EXPECT_EQ(channelName(kind, i), expected[kind][i]) << kind << ":" << i;
        // The first index past the end and the one before the start both give an empty string, not
        // a null pointer.
        EXPECT_STREQ(channelName(kind, channelCount(kind)), "");
        EXPECT_STREQ(channelName(kind, -1), "");
    }
    EXPECT_STREQ(channelName(13, 0), "");
    EXPECT_STREQ(channelName(-1, 0), "");
    EXPECT_EQ(channelCount(13), 0);
    EXPECT_EQ(channelCount(-1), 0);
}

TEST(Layouts, AmbisonicsFieldsOfEveryOrder)
{
    for (int order = 1; order <= 7; ++order)
    {
        const LayoutKind kind = ambisonicLayout(order);
        EXPECT_TRUE(isAmbisonic(kind));
        EXPECT_EQ(ambisonicOrder(kind), order);
        // First order has 4 channels and seventh has 64, so the last name runs from ACN 3 to ACN
        // 63.
        EXPECT_EQ(channelCount(kind), (order + 1) * (order + 1));
        EXPECT_EQ(speakerLayout(kind), surround714);
        EXPECT_EQ(lfeIndex(kind), -1);
        EXPECT_STREQ(channelName(kind, 0), "ACN 0");
        EXPECT_EQ(std::string(channelName(kind, channelCount(kind) - 1)),
                  "ACN " + std::to_string(channelCount(kind) - 1));
        EXPECT_STREQ(channelName(kind, channelCount(kind)), "");
        EXPECT_EQ(countPositionalSpeakers(kind, 0), 0);
    }
    // Going the other way, a speaker layout reports order 0 and is its own speaker layout.
    EXPECT_EQ(ambisonicOrder(surround714), 0);
    EXPECT_EQ(speakerLayout(surround51), surround51);
}

TEST(Layouts, SpeakerPositionsAndNeutralRecord)
{
    struct Case { int kind, index; SpeakerGroup group; bool positional; float azimuth, elevation; };
    // An index or kind outside the tables gives the same record as a real centre speaker, so the
    // result alone cannot tell a caller that the index was bad. The LFE also carries angles of
    // 0/0; only its group and the positional flag set it apart.
    const Case cases[] {
        { mono, 0, SpeakerGroup::Front, true, 0, 0 },
        { stereo, 5, SpeakerGroup::Front, true, 0, 0 },      // outside the layout
        { 9, 0, SpeakerGroup::Front, true, 0, 0 },           // unknown kind
        { surround51, 3, SpeakerGroup::Lfe, false, 0, 0 },
        { surround71, 3, SpeakerGroup::Lfe, false, 0, 0 },
        { surround712, 3, SpeakerGroup::Lfe, false, 0, 0 },
        { surround714, 3, SpeakerGroup::Lfe, false, 0, 0 },
        { surround51, 4, SpeakerGroup::Surround, true, -110, 0 },
        { surround712, 4, SpeakerGroup::Surround, true, -100, 0 },
        { surround71, 7, SpeakerGroup::Rear, true, 150, 0 },
        { surround712, 8, SpeakerGroup::Height, true, -90, 45 },
        { surround714, 6, SpeakerGroup::Height, true, -45, 45 },
        { surround714, 7, SpeakerGroup::Height, true, 45, 45 },
        { surround714, 8, SpeakerGroup::Height, true, -135, 45 },
        { surround714, 9, SpeakerGroup::Height, true, 135, 45 },
        { surround714, 10, SpeakerGroup::Rear, true, -150, 0 },
        { surround714, 11, SpeakerGroup::Rear, true, 150, 0 },
    };
    for (const auto& c : cases)
    {
        const auto p = speakerPosition(c.kind, c.index);
        EXPECT_EQ(p.group, c.group) << c.kind << ":" << c.index;
        EXPECT_EQ(p.positional, c.positional) << c.kind << ":" << c.index;
        EXPECT_FLOAT_EQ(p.azimuth, c.azimuth) << c.kind << ":" << c.index;
        EXPECT_FLOAT_EQ(p.elevation, c.elevation) << c.kind << ":" << c.index;
    }
}

TEST(Layouts, LargerLayoutsShareTheSevenOneBed)
{
    // Only the first six channels are shared by all three; from index 6 on, 7.1.4 has heights
    // where 7.1 has its rear pair.
    for (int kind : { surround712, surround714 })
        for (int i = 0; i < 6; ++i)
        {
            EXPECT_STREQ(channelName(kind, i), channelName(surround71, i));
            EXPECT_FLOAT_EQ(speakerPosition(kind, i).azimuth, speakerPosition(surround71, i).azimuth);
        }
}

TEST(Layouts, EarLevelSpeakersSortedByAzimuth)
{
    auto earLevel = [](int kind) {
        std::vector<std::pair<float, std::string>> ring;
        for (int i = 0; i < channelCount(kind); ++i)
        {
            const auto p = speakerPosition(kind, i);
            // The LFE's azimuth is 0 like the centre's, so without the positional test the two
            // would tie in the sort. The elevation limit drops the heights, which sit at 45
            // degrees.
            if (p.positional && p.elevation <= 0.01f)
                ring.emplace_back(p.azimuth, channelName(kind, i));
        }
        // No two speakers of a ring share an azimuth, so any sort gives one order.
        std::sort(ring.begin(), ring.end(), [](auto& a, auto& b) { return a.first < b.first; });
        // Each name is followed by a space, the last one too, hence the trailing space in the
        // expected strings.
        std::string names;
        for (auto& r : ring)
            names += r.second + " ";
        return names;
    };
    EXPECT_EQ(earLevel(surround51), "Ls L C R Rs ");
    for (int kind : { surround71, surround712, surround714 })
        EXPECT_EQ(earLevel(kind), "Lrs Lss L C R Rss Rrs ");
}

TEST(Layouts, Counting)
{
    struct Case { int kind, channels; SpeakerGroup group; int inGroup; int positional; };
    // The channel count comes from the caller, not from the layout, and decides how many indices
    // are looked at. In 7.1.4, 12 channels less the LFE leave 11 positional ones; stereo asked for
    // 4 adds two neutral records to L and R; a count of 0 finds nothing.
    const Case cases[] {
        { surround51, 6, SpeakerGroup::Front, 3, 5 },
        { surround714, 12, SpeakerGroup::Height, 4, 11 },
        { surround71, 8, SpeakerGroup::Rear, 2, 7 },
        { stereo, 2, SpeakerGroup::Front, 2, 2 },
        { stereo, 2, SpeakerGroup::Surround, 0, 2 },
        { stereo, 4, SpeakerGroup::Front, 4, 4 }, // extra indices count as neutral Front speakers
        { surround51, 0, SpeakerGroup::Front, 0, 0 },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(countSpeakersInGroup(c.kind, c.group, c.channels), c.inGroup) << c.kind;
        EXPECT_EQ(countPositionalSpeakers(c.kind, c.channels), c.positional) << c.kind;
    }
    // Kinds 2 to 5 have the LFE fourth, after L, R and C; mono and stereo have none and give -1.
    for (int kind = 0; kind < 6; ++kind)
        EXPECT_EQ(lfeIndex(kind), kind >= 2 ? 3 : -1);
}
