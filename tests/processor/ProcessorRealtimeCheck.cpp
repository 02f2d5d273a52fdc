// The processor's audio callback under RealtimeSanitizer. processBlock is
// marked nonblocking, so any allocation, lock or blocking system call made
// anywhere below it (the parameter snapshot, the engine, the meters) stops
// the program with a report.
//
// Between blocks, on this same thread, everything a host and a user do to a
// running instance: every layout, sample rates from 22.05 to 192 kHz, block
// sizes from 1 sample to the announced maximum, a transport that plays,
// stops and locates, random parameter values, the three modes, the
// switches, factory presets, A/B recalls and copies, and saved states
// loaded back.
//
// Built by scripts/sanitize.sh with clang 22 and -fsanitize=realtime; not
// part of the normal test build. With --self-check a nonblocking function
// allocates on purpose, and the program must be stopped.

#include "PluginProcessor.h"

#include "../support/BuiltInHeadCopy.h"
#include "../support/OscPackets.h"
#include "../support/TestTransport.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

#if ! (defined(__has_feature) && __has_feature(realtime_sanitizer))
#error "build with clang -fsanitize=realtime"
#endif

namespace
{
int* volatile kept = nullptr; // so the compiler cannot leave the allocation out

void allocateInRealtimeContext() [[clang::nonblocking]]
{
    kept = new int(1);
    delete kept;
}

const juce::AudioChannelSet layouts[] {
    juce::AudioChannelSet::mono(),          juce::AudioChannelSet::stereo(),
    juce::AudioChannelSet::create5point1(), juce::AudioChannelSet::create7point1(),
    juce::AudioChannelSet::create7point1point2(), juce::AudioChannelSet::create7point1point4(),
    juce::AudioChannelSet::ambisonic(1),    juce::AudioChannelSet::ambisonic(3),
    juce::AudioChannelSet::ambisonic(7),
};
const double sampleRates[] { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 };

class Driver
{
public:
    explicit Driver(ZellwinOrvaneTavrineProcessor& p) : processor(p) { processor.setPlayHead(&transport); }

    bool runLayout(const juce::AudioChannelSet& set, double sampleRate, int maxBlock, int numBlocks)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add(set);
        layout.outputBuses.add(set);
        processor.releaseResources();
        if (! processor.setBusesLayout(layout))
            return false;
        processor.prepareToPlay(sampleRate, maxBlock);
        buffer.setSize(set.size(), maxBlock);

        for (int block = 0; block < numBlocks; ++block)
        {
            changeBetweenBlocks(block);
            const int n = block % 7 == 0 ? 1 + random.nextInt(maxBlock) : maxBlock;
            fillInput(n);
            juce::AudioBuffer<float> view(buffer.getArrayOfWritePointers(), set.size(), n);
            processor.processBlock(view, midi);
            if (! outputIsFinite(view))
            {
                std::printf("non-finite output in block %d\n", block);
                return false;
            }
        }
        return true;
    }

private:
    void changeBetweenBlocks(int block)
    {
        auto& params = processor.getParameters();
        processor.setParameterPlain("mode", (float) ((block / 40) % 3));
        for (int k = 0; k < 16; ++k)
            params[random.nextInt(params.size())]->setValueNotifyingHost(random.nextFloat());
        for (const char* id : { "tempoSync", "linkAll", "bypass", "kill", "dopplerFree", "wallSnap" })
            if (random.nextInt(8) == 0)
                processor.setParameterPlain(id, (float) random.nextInt(2));

        // The host's transport plays and stops, and locates now and then.
        transport.playing = (block / 20) % 2 == 0;
        transport.position = block % 45 == 0 ? random.nextInt(1 << 24) : transport.position + buffer.getNumSamples();

        switch (block % 37)
        {
            case 5: processor.applyFactoryPreset(random.nextInt(10)); break;
            case 11: processor.compareSlots.selectSlot(processor.parameters, random.nextInt(2)); break;
            // A head of the listener's own and back: the next blocks take the
            // renderer built for it and hand the old one back.
            case 13: processor.useHead((block / 37) % 2 == 0 ? ownHead : nullptr); break;
            case 17: processor.compareSlots.copyActiveToOther(processor.parameters); break;
            case 23: processor.getStateInformation(saved); break;
            case 29:
                if (saved.getSize() > 0)
                    processor.setStateInformation(saved.getData(), (int) saved.getSize());
                break;
            case 31: processor.runTimerTickForTest(); break;
            default: break;
        }
    }

    void fillInput(int n)
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < n; ++i)
                buffer.setSample(ch, i, random.nextFloat() * 2.0f - 1.0f);
    }

    static bool outputIsFinite(const juce::AudioBuffer<float>& b)
    {
        for (int ch = 0; ch < b.getNumChannels(); ++ch)
            for (int i = 0; i < b.getNumSamples(); ++i)
                if (! std::isfinite(b.getSample(ch, i)))
                    return false;
        return true;
    }

    ZellwinOrvaneTavrineProcessor& processor;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    juce::MemoryBlock saved;
    juce::Random random { 7 };
    TestTransport transport;
    const std::shared_ptr<const LoadedHead> ownHead = orvane::testing::builtInHeadCopy("Swapped KEMAR", true, 44100.0);
};
} // namespace

int main(int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    if (argc > 1 && juce::String(argv[1]) == "--self-check")
    {
        allocateInRealtimeContext();
        std::printf("not stopped\n");
        return 0;
    }

    ZellwinOrvaneTavrineProcessor processor;
    // A tracker streams the head's turns all along, on its own thread, as
    // the receiver's thread hands them on.
    orvane::TrackerSettings tracking;
    tracking.enabled = true;
    tracking.port = 47000 + juce::Random::getSystemRandom().nextInt(10000);
    processor.headTracker().configure(tracking);
    std::atomic<bool> done { false };
    std::thread tracker([&] {
        for (int i = 0; ! done.load(); ++i)
        {
            const auto packet = osc::ypr(i % 360 - 180, i % 90 - 45, 10);
            processor.headTracker().handlePacket(packet.data(), packet.size());
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    Driver driver(processor);
    int runs = 0;
    for (const auto& set : layouts)
        for (double rate : sampleRates)
        {
            const int maxBlock = rate > 100000.0 ? 1024 : 256;
            if (! driver.runLayout(set, rate, maxBlock, 120))
            {
                std::printf("failed in %s at %.0f Hz\n", set.getDescription().toRawUTF8(), rate);
                return 1;
            }
            ++runs;
        }
    done = true;
    tracker.join();
    std::printf("processBlock under RealtimeSanitizer: %d layout and rate runs, nothing reported\n", runs);
    return 0;
}
