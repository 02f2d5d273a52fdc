#include "BinauralRenderer.h"

#include "Layouts.h"
#include "VoiceKernels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace orvane
{

void BinauralRenderer::prepare(double sampleRate, int maxBlockSize, const hrtf::SpeakerResponseSet* head)
{
    // A rate no host runs at would only size absurd buffers.
    const bool usable = std::isfinite(sampleRate) && sampleRate > 0.0;
    const double rate = usable ? std::clamp(sampleRate, 8000.0, 768000.0) : 48000.0;
    responses = head != nullptr ? speakerResponsesOf(*head, rate) : speakerResponsesAt(rate);
    kernels = &binauralKernels();
    lfe = lfeIndex(surround714);
    chunkSize = std::max(1, maxBlockSize);

    filteredCount = 0;
    for (int speaker = 0; speaker < speakerCount; ++speaker)
        if (speaker != lfe)
            filtered[static_cast<std::size_t>(filteredCount++)] = speaker;

    const int length = responses.length;
    reversedTaps.assign(static_cast<std::size_t>(filteredCount * 2 * length), 0.0f);
    for (int i = 0; i < filteredCount; ++i)
        for (int ear = 0; ear < 2; ++ear)
        {
            const auto& timeOrder = earFilter(filtered[static_cast<std::size_t>(i)], ear).taps;
            std::reverse_copy(timeOrder.begin(), timeOrder.end(),
                              reversedTaps.begin() + static_cast<std::ptrdiff_t>((i * 2 + ear) * length));
        }

    // The oldest sample any output of a chunk reads lies the longest delay
    // plus the response's length before the chunk. Room for several chunks
    // between slides.
    kept = responses.longestDelay + length - 1;
    room = std::max(4 * chunkSize, 512);
    historyStride = static_cast<std::size_t>(kept + room + kernelBlockPadding);
    histories.assign(historyStride * speakerCount, 0.0f);
    written = kept;
    silentFor.fill(kept);
    sumLeft.assign(static_cast<std::size_t>(chunkSize + kernelBlockPadding), 0.0f);
    sumRight.assign(sumLeft.size(), 0.0f);
}

void BinauralRenderer::reset() noexcept
{
    std::fill(histories.begin(), histories.end(), 0.0f);
    std::fill(silentFor.begin(), silentFor.end(), kept);
    written = kept;
}

int BinauralRenderer::centreDelaySamples() const noexcept
{
    constexpr int centre = 2; // C, in the 7.1.4 layout's channel order
    return earFilter(centre, 0).delay;
}

void BinauralRenderer::process(const float* const* speakers, float* left, float* right, int numSamples) noexcept
{
    if (chunkSize == 0)
        return;
    for (int offset = 0; offset < numSamples; offset += chunkSize)
    {
        const int n = std::min(chunkSize, numSamples - offset);
        renderChunk(speakers, offset, left + offset, right + offset, n);
    }
}

namespace
{
// The bits of n samples but their signs, ORed together: 0 when all are 0.
// A loop the compiler runs on vectors.
std::uint32_t magnitudeBits(const float* x, int n) noexcept
{
    std::uint32_t bits = 0;
    for (int s = 0; s < n; ++s)
    {
        std::uint32_t b;
        std::memcpy(&b, x + s, sizeof b);
        bits |= b;
    }
    return bits & 0x7fffffffu;
}
} // namespace

// Whether n samples are all 0 (either sign). A sounding feed is usually told
// apart by its first sixteen samples.
bool BinauralRenderer::isSilent(const float* x, int n) noexcept
{
    const int first = std::min(n, 16);
    return magnitudeBits(x, first) == 0 && magnitudeBits(x + first, n - first) == 0;
}

void BinauralRenderer::slideHistories() noexcept
{
    for (int speaker = 0; speaker < speakerCount; ++speaker)
    {
        float* h = history(speaker);
        std::copy(h + written - kept, h + written, h);
    }
    written = kept;
}

void BinauralRenderer::renderChunk(const float* const* speakers, int offset, float* left, float* right, int n) noexcept
{
    if (written + n > kept + room)
        slideHistories();
    // Every feed is taken in before anything is written, so the outputs may
    // share a feed's buffer.
    for (int speaker = 0; speaker < speakerCount; ++speaker)
    {
        float* into = history(speaker) + written;
        if (speakers[speaker] != nullptr)
            std::copy_n(speakers[speaker] + offset, n, into);
        else
            std::fill_n(into, n, 0.0f);
        int& silent = silentFor[static_cast<std::size_t>(speaker)];
        silent = isSilent(into, n) ? std::min(silent + n, kept + chunkSize) : 0;
    }

    // The speakers whose every sample the chunk reads is 0 add nothing (not
    // even a signed zero: each sum starts from +0), so they are left out.
    const int length = responses.length;
    int audible = 0;
    for (int i = 0; i < filteredCount; ++i)
    {
        const int speaker = filtered[static_cast<std::size_t>(i)];
        if (silentFor[static_cast<std::size_t>(speaker)] >= kept + n)
            continue;
        const float* now = history(speaker) + written;
        for (int ear = 0; ear < 2; ++ear)
            inputs[static_cast<std::size_t>(2 * audible + ear)] = now - earFilter(speaker, ear).delay - (length - 1);
        taps[static_cast<std::size_t>(audible++)] = reversedTaps.data() + static_cast<std::size_t>(i * 2 * length);
    }
    EarFilters filters;
    filters.speakers = audible;
    filters.length = length;
    filters.inputs = inputs.data();
    filters.taps = taps.data();
    filters.lfe = lfe >= 0 ? history(lfe) + written : nullptr;
    filters.lfeGain = lfeGain;
    kernels->renderEars(filters, sumLeft.data(), sumRight.data(), n);
    std::copy_n(sumLeft.data(), n, left);
    std::copy_n(sumRight.data(), n, right);
    written += n;
}

} // namespace orvane
