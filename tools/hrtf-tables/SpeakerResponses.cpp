/*
 * Builds the pair of ear responses for each speaker of the virtual 7.1.4 layout from a measured
 * HRTF set, then tests the result against the geometry of a head. One equaliser is computed from
 * the set and shared by the speakers. Each response is interpolated at the speaker's direction,
 * equalised and cut back to the set's length, while its delay travels beside the taps unchanged.
 * The check comes last because it compares the finished delays of both ears.
 */
#include "SpeakerResponses.h"

#include "DiffuseField.h"
#include "Layouts.h"
#include "Fourier.h"

#include <cmath>
#include <stdexcept>

namespace orvane::hrtftables
{
namespace
{
// Fine enough for the response of a 32- to 128-tap filter, and room for the
// equaliser's own impulse response before the cepstrum wraps round.
constexpr int spectrumSize = 1024;

// Only magnitudes are multiplied: the phase of the mixed taps is dropped and minimumPhase makes a
// new one. The equaliser must hold a gain for each bin that magnitudeOf returns, which is why both
// are made with spectrumSize.
EarResponse equalised(const EarResponse& measured, const std::vector<double>& equaliser, int length)
{
    std::vector<float> taps(measured.taps.begin(), measured.taps.end());
    auto magnitude = magnitudeOf(taps.data(), length, spectrumSize);
    for (std::size_t i = 0; i < magnitude.size(); ++i)
        magnitude[i] *= equaliser[i];
    const auto full = minimumPhase(magnitude);
    EarResponse r;
    r.delay = measured.delay;
    // Tiny taps would make tiny inputs denormal for no audible gain.
    for (int i = 0; i < length; ++i)
        r.taps.push_back(std::abs(full[static_cast<std::size_t>(i)]) < 1e-9 ? 0.0 : full[static_cast<std::size_t>(i)]);
    return r;
}

void checkSides(const SpeakerSet& s, const std::string& name)
{
    // A delay of 0 fails the range test at the end, so a layout without a usable speaker at ear
    // height is refused too.
    double sideDistance = 180.0, sideDelay = 0.0;
    for (int i = 0; i < virtualSpeakers; ++i)
    {
        const auto p = speakerPosition(surround714, i);
        // Straight ahead and straight behind, neither ear is the nearer one, so there is no order
        // to test.
        if (! p.positional || p.azimuth == 0.0f || std::abs(p.azimuth) == 180.0f)
            continue;
        const auto& ears = s.ears[static_cast<std::size_t>(i)];
        // Positive when the speaker's own side hears it first: for a left speaker (negative
        // azimuth) with delays of 10 samples left and 40 right, 40 - 10 = 30.
        const double nearFirst = p.azimuth < 0.0f ? ears[rightEar].delay - ears[leftEar].delay
                                                  : ears[leftEar].delay - ears[rightEar].delay;
        if (nearFirst <= 0.0)
            throw std::runtime_error(name + ": speaker " + channelName(surround714, i)
                                     + " does not reach its own side's ear first; the set is read the wrong way round");
        // Keeps the ear-height speaker closest to 90 degrees; of two equally close, the first
        // stays.
        if (p.elevation == 0.0f && std::abs(std::abs(p.azimuth) - 90.0f) < sideDistance)
        {
            sideDistance = std::abs(std::abs(p.azimuth) - 90.0f);
            // Samples to seconds: 30 samples at 48000 Hz are 0.625 ms, inside the limits below.
            sideDelay = nearFirst / s.sampleRate;
        }
    }
    if (sideDelay < 0.3e-3 || sideDelay > 1.0e-3)
        throw std::runtime_error(name + ": the interaural delay beside the head is " + std::to_string(sideDelay * 1e3)
                                 + " ms, not the half to one millisecond of a head; the delays are read wrongly");
}
} // namespace

SpeakerSet designSpeakerSet(const MhrFile& set, const std::string& name)
{
    const auto equaliser = diffuseFieldEqualiser(set, spectrumSize);
    SpeakerSet s;
    s.sampleRate = set.sampleRate;
    s.length = set.length;
    for (int i = 0; i < virtualSpeakers; ++i)
    {
        const auto p = speakerPosition(surround714, i);
        for (int ear : { leftEar, rightEar })
        {
            auto& r = s.ears[static_cast<std::size_t>(i)][static_cast<std::size_t>(ear)];
            // Zeros at full length, so that this channel has as many taps as the others.
            if (! p.positional)
                r.taps.assign(static_cast<std::size_t>(set.length), 0.0);
            else
                r = equalised(responseAt(set, p.azimuth, p.elevation, ear), equaliser, set.length);
        }
    }
    checkSides(s, name);
    return s;
}

} // namespace orvane::hrtftables
