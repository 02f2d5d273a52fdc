#include "HeadphoneOutput.h"

#include <algorithm>
#include <memory>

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
    // An offer for the last rate is of no use now; the head is rebuilt below.
    collectRetired();
    delete offered.exchange(nullptr);
    preparedRate = onStereo ? sampleRate : 0.0;
    if (onStereo)
        binaural->prepare(sampleRate, chunkSize, head);
    gainStep = static_cast<float>(1.0 / std::max(fadeSeconds * sampleRate, 1.0));
    gain = 1.0f;
    pending = false;
    turnedChannels.prepare();
}

HeadphoneOutput::~HeadphoneOutput()
{
    collectRetired();
    delete offered.exchange(nullptr);
    delete binaural;
}

bool HeadphoneOutput::offerHead(const hrtf::SpeakerResponseSet* newHead)
{
    head = newHead;
    collectRetired();
    if (preparedRate <= 0.0 || offered.load(std::memory_order_acquire) != nullptr)
        return false;
    auto built = buildHead(newHead, preparedRate);
    return offerBuilt(built);
}

HeadphoneOutput::BuiltHead HeadphoneOutput::buildHead(const hrtf::SpeakerResponseSet* newHead, double sampleRate)
{
    BuiltHead built { std::make_unique<BinauralRenderer>(), sampleRate };
    built.renderer->prepare(sampleRate, chunkSize, newHead);
    return built;
}

bool HeadphoneOutput::offerBuilt(BuiltHead& built) noexcept
{
    // Exact: both rates are the one prepare was given.
    if (built.renderer == nullptr || preparedRate <= 0.0 || built.sampleRate != preparedRate
        || offered.load(std::memory_order_acquire) != nullptr)
        return false;
    offered.store(built.renderer.release(), std::memory_order_release);
    return true;
}

void HeadphoneOutput::collectRetired() noexcept
{
    delete retired.exchange(nullptr, std::memory_order_acq_rel);
}

// The renderer offered becomes the one in use; the one it replaces goes back
// to the owner's side to be deleted there. Called only while `retired` is
// empty (offerTakeable), which nothing but this fills.
void HeadphoneOutput::takeOfferedHead() noexcept
{
    BinauralRenderer* previous = binaural;
    binaural = offered.exchange(nullptr, std::memory_order_acq_rel);
    retired.store(previous, std::memory_order_release);
}

bool HeadphoneOutput::follow(bool asked, bool immediately) noexcept
{
    const bool wanted = asked && onStereo;
    const bool headOffered = offerTakeable();
    if (immediately || (pending && gain <= 0.0f))
    {
        const bool changed = active != wanted;
        active = wanted;
        pending = false;
        if (immediately)
            gain = 1.0f;
        if (headOffered)
            takeOfferedHead();
        else if (changed)
            binaural->reset();
        if (changed)
            turnedChannels.reset();
        return changed;
    }
    // While the headphones do not render, a new head goes in at once.
    if (headOffered && ! active)
        takeOfferedHead();
    pending = wanted != active || (headOffered && active);
    return false;
}

void HeadphoneOutput::render(float (*wet)[chunkStorage], int n) noexcept
{
    if (! active)
        return;
    const float* speakers[virtualSpeakers];
    for (int c = 0; c < virtualSpeakers; ++c)
        speakers[c] = wet[c];
    binaural->process(speakers, wet[0], wet[1], n);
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
