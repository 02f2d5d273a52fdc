#include "HeadphoneOutput.h"

#include <algorithm>

namespace orvane
{
namespace
{
// Each half of a switch: the old rendering fades out over this, the new one
// fades in over it again.
constexpr double fadeSeconds = 0.010;
} // namespace

void HeadphoneOutput::prepare(double sampleRate, LayoutKind hostLayout)
{
    SpeakerOutput::prepare(sampleRate, hostLayout);
    onStereo = hostLayout == stereo;
    if (onStereo)
        binaural.prepare(sampleRate, chunkSize);
    gainStep = static_cast<float>(1.0 / std::max(fadeSeconds * sampleRate, 1.0));
    gain = 1.0f;
    pending = false;
}

bool HeadphoneOutput::follow(bool asked, bool immediately) noexcept
{
    const bool wanted = asked && onStereo;
    if (immediately || (pending && gain <= 0.0f))
    {
        const bool changed = active != wanted;
        active = wanted;
        pending = false;
        if (immediately)
            gain = 1.0f;
        if (changed)
            binaural.reset();
        return changed;
    }
    pending = wanted != active;
    return false;
}

void HeadphoneOutput::render(float (*wet)[chunkStorage], int n) noexcept
{
    if (! active)
        return;
    const float* speakers[virtualSpeakers];
    for (int c = 0; c < virtualSpeakers; ++c)
        speakers[c] = wet[c];
    binaural.process(speakers, wet[0], wet[1], n);
}

void HeadphoneOutput::fade(float (*wet)[chunkStorage], int numRows, int n) noexcept
{
    if (! pending && gain >= 1.0f)
        return;
    // While a switch waits, the gain reaches silence and stays there.
    const float step = pending ? -gainStep : gainStep;
    for (int s = 0; s < n; ++s)
    {
        gain = std::clamp(gain + step, 0.0f, 1.0f);
        for (int c = 0; c < numRows; ++c)
            wet[c][s] *= gain;
    }
}

} // namespace orvane
