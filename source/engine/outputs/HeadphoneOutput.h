#pragma once

// The Output switch of a stereo track. With Headphones the taps and
// particles pan onto the twelve virtual speakers of the 7.1.4 layout, the
// channel voices play from its front left and right, and the binaural stage
// turns those twelve rows into the two ears. Switching fades the wet signal
// out, changes the rendering while it is silent, and fades it back in, so no
// voice is heard jumping from one rendering to the other.

#include "BinauralRenderer.h"
#include "Chunk.h"
#include "Layouts.h"
#include "Realtime.h"
#include "SpeakerOutput.h"
#include "TurnedChannelVoices.h"

#include <atomic>
#include <memory>

namespace orvane
{

class HeadphoneOutput : public SpeakerOutput
{
public:
    // The rows the rendering pans into on a headphone track.
    static constexpr int virtualSpeakers = BinauralRenderer::speakerCount;

    HeadphoneOutput() = default;
    ~HeadphoneOutput() override;
    HeadphoneOutput(const HeadphoneOutput&) = delete;
    HeadphoneOutput& operator=(const HeadphoneOutput&) = delete;

    // Allocates, on a stereo layout only (no other layout renders for
    // headphones): never on the audio thread.
    void prepare(double sampleRate, LayoutKind hostLayout) override;

    // Block step. `asked`: the settings ask for headphones, which only a
    // stereo layout renders; `immediately` switches without a fade (the
    // first block after prepare). True when the rendering changed: the
    // voices' pans must snap to it.
    bool follow(bool asked, bool immediately) noexcept ORVANE_NONBLOCKING;
    bool follow(const EngineSettings& settings, bool immediately) noexcept ORVANE_NONBLOCKING override
    {
        return follow(settings.headphones, immediately);
    }

    // The head the headphones render through. setHead names the one every
    // prepare uses from now on (null: the built-in one); offerHead prepares a
    // renderer with a new one for the rate and block size of the last prepare
    // and hands it to the audio thread, which switches to it by the fade the
    // Output switch uses (at once while the headphones do not render). Off
    // the audio thread only; a head is read only during these calls and
    // prepare, so its owner keeps it alive until it names another. offerHead
    // is false, and changes nothing but the head of the next prepare, before
    // a prepare on a stereo track or while the last offer waits to be taken.
    void setHead(const hrtf::SpeakerResponseSet* newHead) noexcept { head = newHead; }
    bool offerHead(const hrtf::SpeakerResponseSet* newHead);

    // offerHead in two steps, for an owner that must not hold its own lock
    // while a renderer is designed (it allocates and takes a while): build
    // one anywhere off the audio thread, then hand it over, which is quick.
    struct BuiltHead
    {
        std::unique_ptr<BinauralRenderer> renderer;
        double sampleRate = 0.0;
    };
    static BuiltHead buildHead(const hrtf::SpeakerResponseSet* newHead, double sampleRate);
    // The rate a renderer is built for to be taken: that of the last prepare
    // on a stereo track; 0 when the headphones have none.
    double headRate() const noexcept { return preparedRate; }
    // True when `built` went to the audio thread. False, and `built` keeps
    // its renderer, while the last offer waits, or when it was built for
    // another rate than headRate() (of no use then: the next prepare renders
    // the head named by setHead).
    bool offerBuilt(BuiltHead& built) noexcept;

    // Deletes the renderer the audio thread let go of, if any (off the audio
    // thread; offerHead and prepare do it too). Until it runs, an offer waits
    // untaken: the audio thread hands back one renderer at a time.
    void collectRetired() noexcept;
    // The audio thread took the last offer.
    bool headTaken() const noexcept { return offered.load(std::memory_order_acquire) == nullptr; }

    bool isActive() const noexcept { return active; }
    // The layout the voices pan onto, and how many of its rows they reach.
    LayoutKind voiceLayout() const noexcept ORVANE_NONBLOCKING override
    {
        return active ? surround714 : SpeakerOutput::voiceLayout();
    }
    int panRows(int hostChannels) const noexcept ORVANE_NONBLOCKING override
    {
        return active ? virtualSpeakers : hostChannels;
    }

    // The speakers' chunk, with the virtual speakers no voice writes silent
    // as well while the headphones render; then the rendering and the
    // switch's fade.
    VoiceRows startChunk(const TrackRows& track, const PlayingVoices& voices) noexcept ORVANE_NONBLOCKING override
    {
        const VoiceRows rows = SpeakerOutput::startChunk(track, voices);
        if (active)
            clearRows(track.wet, track.numChannels, virtualSpeakers, track.n);
        return rows;
    }
    void finishChunk(const TrackRows& track, const PlayingVoices& voices) noexcept ORVANE_NONBLOCKING override
    {
        if (active && voices.mode == 0)
            turnedChannels.run(track.wet, track.n);
        render(track.wet, track.n);
        fade(track.wet, track.numChannels, track.n);
    }

    // Block step: where the channel voices' two virtual speakers are heard
    // from by the listener's head, turned by `turn` (null: at rest), reached
    // after rampLength samples, or at once when snapping. Only while they
    // play: as they start, their speakers are where the head hears them at
    // once.
    void aimChannelVoices(bool playing, const DirectionTurn* turn, int rampLength, bool snap) noexcept
        ORVANE_NONBLOCKING
    {
        if (! playing)
        {
            channelsAimed = false;
            return;
        }
        turnedChannels.aim(active ? turn : nullptr, rampLength, snap || ! active || ! channelsAimed);
        channelsAimed = true;
    }

    // Chunk step: the twelve virtual speaker rows of `wet` into its rows 0
    // and 1 (left and right ear), while the headphone rendering plays.
    void render(float (*wet)[chunkStorage], int n) noexcept ORVANE_NONBLOCKING;
    // The switch's fade on the first numRows rows of `wet`; nothing to do
    // while no switch is under way.
    void fade(float (*wet)[chunkStorage], int numRows, int n) noexcept ORVANE_NONBLOCKING;

private:
    // An offer waits, and the renderer the last one replaced has been
    // collected, so taking it drops nothing.
    bool offerTakeable() const noexcept ORVANE_NONBLOCKING
    {
        return offered.load(std::memory_order_acquire) != nullptr
               && retired.load(std::memory_order_acquire) == nullptr;
    }
    void takeOfferedHead() noexcept ORVANE_NONBLOCKING;

    // Owned; replaced by pointer on the audio thread, so no delete runs there.
    BinauralRenderer* binaural = new BinauralRenderer();
    // One renderer handed to the audio thread and one handed back. Only the
    // owner's side fills `offered` (while it is empty) and empties `retired`;
    // only the audio thread empties `offered` and fills `retired` (while it
    // is empty), so neither ever holds two, whichever way offers cross.
    std::atomic<BinauralRenderer*> offered { nullptr };
    std::atomic<BinauralRenderer*> retired { nullptr };
    const hrtf::SpeakerResponseSet* head = nullptr;
    TurnedChannelVoices turnedChannels;
    bool channelsAimed = false;
    double preparedRate = 0.0;
    bool onStereo = false;
    bool active = false;
    bool pending = false; // a switch waits for the fade-out to reach silence
    float gain = 1.0f;
    float gainStep = 1.0f;
};

} // namespace orvane
