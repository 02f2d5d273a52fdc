#pragma once

// FeedbackVoices::run, in a header of its own so each bank inlines what it
// does with its voices' echoes.
#include "FeedbackVoices.h"

namespace orvane
{

template <int Voices>
template <typename Emit>
void FeedbackVoices<Voices>::run(const float* const* inputs, int count, const ChunkIo& io,
                                 FeedbackScratch& scratch, float (*voicedRows)[chunkStorage], Emit&& emit,
                                 unsigned unheard) noexcept
{
    // Every voice reads its whole chunk before any line is written; a voice
    // whose reads reach the chunk's writes runs on its own, sample by sample.
    for (int v = 0; v < count; ++v)
    {
        if (((unheard >> v) & 1u) != 0)
        {
            paths[v] = idle;
            continue;
        }
        float* voiced = voicedRows != nullptr ? voicedRows[v] : scratch.voiced;
        paths[v] = pathOf(v, io);
        switch (paths[v])
        {
            case steady: readSteady(v, io, scratch, voiced); break;
            case moving: readMoving(v, io, scratch, voiced); break;
            case perSample: runPerSample(v, inputs[v], io, voiced); break;
            case idle: break;
        }
        emit(v, static_cast<const float*>(voiced));
    }
    filterAcrossVoices(count, io, scratch);
    const bool frozen = ! io.freeze.off();
    for (int v = 0; v < count; ++v)
        if (paths[v] == steady || paths[v] == moving)
        {
            if (frozen)
                feedFrozen(v, inputs[v], io, scratch);
            else
                feedLine(v, inputs[v], io, scratch);
        }
}

} // namespace orvane
