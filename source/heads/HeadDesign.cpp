#include "HeadDesign.h"

#include "DiffuseField.h"
#include "DirectionBlend.h"
#include "Fourier.h"
#include "HeadChecks.h"
#include "MeasuredMagnitude.h"
#include "Onset.h"
#include "VirtualSpeakers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <utility>

namespace orvane::heads
{
namespace
{
struct EarDesign
{
    std::vector<double> taps; // the whole minimum-phase response, spectrum size long
    double delay = 0.0;
};

using Speakers = std::array<std::array<EarDesign, 2>, virtualSpeakerCount>;

// Minimum-phase responses carry no delay of their own, so neighbouring
// directions mix without the comb filtering mixing measured ones would give.
EarDesign mixed(const MeasuredHead& head, const std::vector<BlendPart>& parts, int ear, int size)
{
    EarDesign e;
    e.taps.assign(static_cast<std::size_t>(size), 0.0);
    for (const auto& part : parts)
    {
        const auto response = minimumPhase(measuredMagnitude(head, part.direction, ear, size));
        for (std::size_t i = 0; i < e.taps.size(); ++i)
            e.taps[i] += part.weight * response[i];
        e.delay += part.weight * (onsetOf(head.response(part.direction, ear), head.length) + head.delay(part.direction, ear));
    }
    return e;
}

void equalise(EarDesign& e, const std::vector<double>& equaliser)
{
    auto magnitude = magnitudeOf(e.taps);
    for (std::size_t i = 0; i < magnitude.size(); ++i)
        magnitude[i] *= equaliser[i];
    e.taps = minimumPhase(magnitude);
}

// Taps until what follows holds less than droppedTailEnergy of the response.
int neededLength(const std::vector<double>& taps)
{
    double total = 0.0;
    for (double v : taps)
        total += v * v;
    double tail = total;
    int length = 0;
    while (length < static_cast<int>(taps.size()) && tail > droppedTailEnergy * total)
    {
        tail -= taps[static_cast<std::size_t>(length)] * taps[static_cast<std::size_t>(length)];
        ++length;
    }
    return length;
}

int designedLength(const Speakers& speakers, int measuredLength)
{
    int longest = 8;
    for (const auto& speaker : speakers)
        for (const auto& ear : speaker)
            if (! ear.taps.empty())
                longest = std::max(longest, neededLength(ear.taps));
    const int roundedUp = (longest + 7) / 8 * 8;
    return std::min({ roundedUp, longestDesignedLength, (measuredLength + 7) / 8 * 8 });
}

std::string milliseconds(double seconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", seconds * 1e3);
    return text;
}

// "" when the speakers off the middle reach one ear first on one side and the
// other ear on the other side, and the interaural delay of the ear-level
// speaker nearest the side is a head's. A head whose ears are the wrong way
// round as a whole (each side's far ear first) is taken as it is: it is
// heard mirrored, as the file says; one whose sides disagree is no head.
std::string sideFault(const Speakers& s, const std::string& name, double sampleRate)
{
    double sideDistance = 180.0, sideDelay = 0.0;
    int nearFirstCount = 0, farFirstCount = 0;
    const char* nearFirstName = "";
    const char* farFirstName = "";
    for (int i = 0; i < virtualSpeakerCount; ++i)
    {
        const auto p = virtualSpeaker(i);
        if (! p.positional || p.azimuth == 0.0 || std::abs(p.azimuth) == 180.0)
            continue;
        const auto& ears = s[static_cast<std::size_t>(i)];
        const double nearFirst = p.azimuth < 0.0 ? ears[rightEar].delay - ears[leftEar].delay
                                                 : ears[leftEar].delay - ears[rightEar].delay;
        if (nearFirst > 0.0)
            ++nearFirstCount, nearFirstName = p.name;
        else
            ++farFirstCount, farFirstName = p.name;
        if (p.elevation == 0.0 && std::abs(std::abs(p.azimuth) - 90.0) < sideDistance)
        {
            sideDistance = std::abs(std::abs(p.azimuth) - 90.0);
            sideDelay = std::abs(nearFirst) / sampleRate;
        }
    }
    if (nearFirstCount > 0 && farFirstCount > 0)
        return name + " does not hear like a head: the " + nearFirstName + " speaker reaches the ear on its side first, the "
               + farFirstName + " speaker the ear on the other side.";
    if (sideDelay < 0.3e-3 || sideDelay > 1.0e-3)
        return name + " does not hear like a head: a sound beside it reaches the far ear " + milliseconds(sideDelay)
               + " ms after the near one, where a head's ears are 0.3 to 1 ms apart.";
    return {};
}

// "" when every designed response starts within longestHeadDelaySeconds of
// the earliest, as a head's do. The file's delays are each within it, but a
// speaker mixed from measurements whose responses start late (a room's or a
// damaged chain's) can lie beyond it.
std::string spreadFault(const DesignedHead& head)
{
    const double latest = *std::max_element(head.delays.begin(), head.delays.end());
    if (latest <= longestHeadDelaySeconds * head.sampleRate)
        return {};
    return head.name + " does not hear like a head: its responses start up to " + milliseconds(latest / head.sampleRate)
           + " ms after one another, where a head's start within " + milliseconds(longestHeadDelaySeconds) + " ms.";
}

DesignedHead packed(const Speakers& s, const MeasuredHead& measured, int length)
{
    DesignedHead head;
    head.name = measured.name;
    head.sampleRate = measured.sampleRate;
    head.length = length;
    double earliest = 0.0;
    bool first = true;
    for (int i = 0; i < virtualSpeakerCount; ++i)
        if (virtualSpeaker(i).positional)
            for (const auto& ear : s[static_cast<std::size_t>(i)])
            {
                earliest = first ? ear.delay : std::min(earliest, ear.delay);
                first = false;
            }
    for (int i = 0; i < virtualSpeakerCount; ++i)
        for (const auto& ear : s[static_cast<std::size_t>(i)])
        {
            const bool positional = virtualSpeaker(i).positional;
            for (int t = 0; t < length; ++t)
            {
                const double v = positional ? ear.taps[static_cast<std::size_t>(t)] : 0.0;
                // Tiny taps would make tiny inputs denormal for no audible gain.
                head.taps.push_back(std::abs(v) < 1e-9 ? 0.0f : static_cast<float>(v));
            }
            head.delays.push_back(positional ? static_cast<float>(ear.delay - earliest) : 0.0f);
        }
    return head;
}
} // namespace

HeadLoad designHead(const MeasuredHead& measured)
{
    if (auto fault = headFault(measured); ! fault.empty())
        return { false, fault, {} };
    const int size = spectrumSizeFor(measured);
    const auto equaliser = diffuseFieldEqualiser(measured, size);
    Speakers speakers;
    for (int i = 0; i < virtualSpeakerCount; ++i)
    {
        const auto p = virtualSpeaker(i);
        if (! p.positional)
            continue;
        const auto parts = blendFor(measured, p.azimuth, p.elevation);
        for (int ear : { leftEar, rightEar })
        {
            auto& e = speakers[static_cast<std::size_t>(i)][static_cast<std::size_t>(ear)];
            e = mixed(measured, parts, ear, size);
            equalise(e, equaliser);
        }
    }
    if (auto fault = sideFault(speakers, measured.name, measured.sampleRate); ! fault.empty())
        return { false, fault, {} };
    auto head = packed(speakers, measured, designedLength(speakers, measured.length));
    if (auto fault = spreadFault(head); ! fault.empty())
        return { false, fault, {} };
    return { true, {}, std::move(head) };
}

} // namespace orvane::heads
