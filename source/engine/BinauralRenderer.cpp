/*
 * Turns one feed per speaker into a left and a right ear signal by filtering each feed with that
 * speaker's pair of ear responses and summing the results. prepare sizes the buffers and must come
 * first; process then cuts a block into parts. Each part appends its input to the per-speaker
 * histories, convolves from them into shared sums, and slides the histories along so the next part
 * continues without a seam.
 */
#include "BinauralRenderer.h"

#include "Layouts.h"
#include "VoiceKernels.h"

#include <algorithm>

namespace orvane
{

void BinauralRenderer::prepare(double sampleRate, int maxBlockSize)
{
    responses = speakerResponsesAt(sampleRate > 0.0 ? sampleRate : 48000.0);
    kernels = &binauralKernels();
    lfe = lfeIndex(surround714);
    chunkSize = std::max(1, maxBlockSize);

    const int length = responses.length;
    // One row of length taps per speaker and ear, left before right: speaker 3's right ear starts
    // at 7 * length. An ear with no taps keeps its zeros and adds nothing.
    reversedTaps.assign(static_cast<std::size_t>(speakerCount) * 2 * length, 0.0f);
    for (int speaker = 0; speaker < speakerCount; ++speaker)
        for (int ear = 0; ear < 2; ++ear)
        {
            const auto& taps = responses.ears[static_cast<std::size_t>(speaker)][static_cast<std::size_t>(ear)].taps;
            if (! taps.empty())
                std::reverse_copy(taps.begin(), taps.end(),
                                  reversedTaps.begin() + static_cast<std::ptrdiff_t>((speaker * 2 + ear) * length));
        }

    // The oldest sample any output of a part reads lies the longest delay
    // plus the response's length before the part.
    kept = responses.longestDelay + length - 1;
    // Each row holds the kept past, then the new part, then room for the kernels to read beyond
    // it.
    historyStride = static_cast<std::size_t>(kept + chunkSize + kernelBlockPadding);
    histories.assign(historyStride * speakerCount, 0.0f);
    sumLeft.assign(static_cast<std::size_t>(chunkSize + kernelBlockPadding), 0.0f);
    sumRight.assign(sumLeft.size(), 0.0f);
}

void BinauralRenderer::reset() noexcept
{
    // The sums need no clearing here, since renderPart zeroes them for every part.
    std::fill(histories.begin(), histories.end(), 0.0f);
}

int BinauralRenderer::centreDelaySamples() const noexcept
{
    return responses.ears[2][0].delay;
}

void BinauralRenderer::process(const float* const* speakers, float* left, float* right, int numSamples) noexcept
{
    if (chunkSize == 0)
        return;
    // With chunkSize 512, 1100 samples run as parts of 512, 512 and 76.
    for (int offset = 0; offset < numSamples; offset += chunkSize)
    {
        const int n = std::min(chunkSize, numSamples - offset);
        renderPart(speakers, offset, left + offset, right + offset, n);
    }
}

void BinauralRenderer::renderPart(const float* const* speakers, int offset, float* left, float* right, int n) noexcept
{
    // Every feed is taken in before anything is written, so the outputs may
    // share a feed's buffer.
    for (int speaker = 0; speaker < speakerCount; ++speaker)
    {
        float* into = history(speaker) + kept;
        if (speakers[speaker] != nullptr)
            std::copy_n(speakers[speaker] + offset, n, into);
        else
            std::fill_n(into, n, 0.0f);
    }

    // The kernels may run on past n, to the end of the last vector.
    std::fill_n(sumLeft.data(), n + kernelBlockPadding, 0.0f);
    std::fill_n(sumRight.data(), n + kernelBlockPadding, 0.0f);
    const int length = responses.length;
    for (int speaker = 0; speaker < speakerCount; ++speaker)
    {
        const float* now = history(speaker) + kept;
        if (speaker == lfe)
        {
            kernels->addToBoth(now, lfeGain, sumLeft.data(), sumRight.data(), n);
            continue;
        }
        const auto& ears = responses.ears[static_cast<std::size_t>(speaker)];
        const float* taps = reversedTaps.data() + static_cast<std::size_t>(speaker * 2 * length);
        // The last reversed tap is the response's first, so it must meet the sample delay back
        // from now. With length 4 and delay 2 the kernel starts at now - 5 and ends at now - 2 for
        // the first output.
        kernels->convolveEars(now - ears[0].delay - (length - 1), taps, now - ears[1].delay - (length - 1),
                              taps + length, length, sumLeft.data(), sumRight.data(), n);
    }
    std::copy_n(sumLeft.data(), n, left);
    std::copy_n(sumRight.data(), n, right);

    // Keep the newest `kept` samples for the next part.
    for (int speaker = 0; speaker < speakerCount; ++speaker)
    {
        float* h = history(speaker);
        // The ranges overlap when n is less than kept; a forward copy is right because the
        // destination lies before the source.
        std::copy(h + n, h + n + kept, h);
    }
}

} // namespace orvane
