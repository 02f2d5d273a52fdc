/*
 * Answers layout questions from constant tables: a channel's name, its speaker position, the LFE
 * slot and counts per group. Speaker lookups go through findSpeaker, which checks the index
 * against channelCount before it picks a table, so the tables and the counts must change together.
 * Ambisonics kinds take their names from a separate compile-time table and have no speaker entry,
 * so their positions come back neutral. Nothing here is written at run time, so calls need no
 * order or locking.
 */
#include "Layouts.h"

namespace orvane
{
namespace
{
struct Speaker
{
    const char* name;
    SpeakerPosition position;
};

constexpr SpeakerPosition front(float azimuth) { return { SpeakerGroup::Front, true, azimuth, 0.0f }; }
constexpr SpeakerPosition ring(SpeakerGroup g, float azimuth) { return { g, true, azimuth, 0.0f }; }
// The panner takes the elevation of the first height speaker for its whole height ring, so the
// heights of one layout must share one elevation, here 45 degrees.
constexpr SpeakerPosition height(float azimuth) { return { SpeakerGroup::Height, true, azimuth, 45.0f }; }
// Being non-positional keeps this channel out of the pan rings, the group counts and the routing
// sources; its zero angles are not read as a direction.
constexpr SpeakerPosition lfe() { return { SpeakerGroup::Lfe, false, 0.0f, 0.0f }; }

constexpr Speaker M { "M", front(0.0f) };
constexpr Speaker L { "L", front(-30.0f) };
constexpr Speaker R { "R", front(30.0f) };
constexpr Speaker C { "C", front(0.0f) };
constexpr Speaker LFE { "LFE", lfe() };
constexpr Speaker Ls { "Ls", ring(SpeakerGroup::Surround, -110.0f) };
constexpr Speaker Rs { "Rs", ring(SpeakerGroup::Surround, 110.0f) };
constexpr Speaker Lss { "Lss", ring(SpeakerGroup::Surround, -100.0f) };
constexpr Speaker Rss { "Rss", ring(SpeakerGroup::Surround, 100.0f) };
constexpr Speaker Lrs { "Lrs", ring(SpeakerGroup::Rear, -150.0f) };
constexpr Speaker Rrs { "Rrs", ring(SpeakerGroup::Rear, 150.0f) };
constexpr Speaker Lts { "Lts", height(-90.0f) };
constexpr Speaker Rts { "Rts", height(90.0f) };
constexpr Speaker Ltf { "Ltf", height(-45.0f) };
constexpr Speaker Rtf { "Rtf", height(45.0f) };
constexpr Speaker Ltr { "Ltr", height(-135.0f) };
constexpr Speaker Rtr { "Rtr", height(135.0f) };

// Channel order is the host buffer's order. For 7.1.4 the framework sorts its
// channels by speaker type, which puts the four heights before the rear
// surrounds; a table in any other order would send rear echoes to the ceiling.
constexpr Speaker monoTable[] { M };
constexpr Speaker stereoTable[] { L, R };
constexpr Speaker s51Table[] { L, R, C, LFE, Ls, Rs };
constexpr Speaker s71Table[] { L, R, C, LFE, Lss, Rss, Lrs, Rrs };
constexpr Speaker s712Table[] { L, R, C, LFE, Lss, Rss, Lrs, Rrs, Lts, Rts };
constexpr Speaker s714Table[] { L, R, C, LFE, Lss, Rss, Ltf, Rtf, Ltr, Rtr, Lrs, Rrs };

// Null means no speaker. An Ambisonics index can pass the range check, as index 2 of kind 6 does
// with 4 channels, and then ends in the default case.
const Speaker* findSpeaker(int kind, int index) noexcept
{
    if (index < 0 || index >= channelCount(kind))
        return nullptr;
    switch (kind)
    {
        case mono: return &monoTable[index];
        case stereo: return &stereoTable[index];
        case surround51: return &s51Table[index];
        case surround71: return &s71Table[index];
        case surround712: return &s712Table[index];
        case surround714: return &s714Table[index];
        default: return nullptr;
    }
}

// "ACN 0" to "ACN 63".
struct AcnNames
{
    // Zero-filled, so every name is already terminated: the longest, "ACN 63", takes 6 of the 8
    // bytes.
    char text[maxOutputChannels][8] {};
    constexpr AcnNames()
    {
        for (int i = 0; i < maxOutputChannels; ++i)
        {
            char* t = text[i];
            t[0] = 'A', t[1] = 'C', t[2] = 'N', t[3] = ' ';
            // Two digits are enough for indices up to 63: 47 gives '4' from 47 / 10 and '7' from
            // 47 % 10.
            if (i < 10)
                t[4] = static_cast<char>('0' + i);
            else
                t[4] = static_cast<char>('0' + i / 10), t[5] = static_cast<char>('0' + i % 10);
        }
    }
};
constexpr AcnNames acnNames;
} // namespace

const char* channelName(int kind, int index) noexcept
{
    if (isAmbisonic(kind))
        return index >= 0 && index < channelCount(kind) ? acnNames.text[index] : "";
    const auto* s = findSpeaker(kind, index);
    return s != nullptr ? s->name : "";
}

SpeakerPosition speakerPosition(int kind, int index) noexcept
{
    const auto* s = findSpeaker(kind, index);
    return s != nullptr ? s->position : SpeakerPosition {};
}

int channelCount(int kind) noexcept
{
    // Indexed by kind; the entries must equal the lengths of the speaker tables, or findSpeaker
    // would read past a table's end.
    constexpr int counts[] { 1, 2, 6, 8, 10, 12 };
    if (isAmbisonic(kind))
        return (ambisonicOrder(kind) + 1) * (ambisonicOrder(kind) + 1);
    return kind >= 0 && kind <= 5 ? counts[kind] : 0;
}

int lfeIndex(int kind) noexcept
{
    // LFE is the fourth entry of every table from 5.1 up; reordering a table means changing this
    // index too.
    return kind >= surround51 && kind <= surround714 ? 3 : -1;
}

int countSpeakersInGroup(int kind, SpeakerGroup group, int numChannels) noexcept
{
    int count = 0;
    for (int i = 0; i < numChannels; ++i)
    {
        // Stereo asked for 4 channels counts 4 Front speakers, since indices 2 and 3 give the
        // neutral record.
        const auto p = speakerPosition(kind, i);
        if (p.positional && p.group == group)
            ++count;
    }
    return count;
}

int countPositionalSpeakers(int kind, int numChannels) noexcept
{
    int count = 0;
    for (int i = 0; i < numChannels; ++i)
        if (speakerPosition(kind, i).positional)
            ++count;
    return count;
}

} // namespace orvane
