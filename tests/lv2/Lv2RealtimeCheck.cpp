// The LV2 plug-ins' run() under RealtimeSanitizer, driven by a minimal LV2
// host of our own (tests/lv2/Lv2Host.h) that opens the sanitized build's
// bundles. Every call of run() is a realtime scope, so any allocation, lock
// or blocking system call anywhere below it (the framework's LV2 client
// reading the control sequence and writing the output events, the
// processor, the engine) stops the program with a report.
//
// Between blocks, as a host does: patch:Set messages for random parameters
// (every block a few, at frames inside it), the three modes and every motion
// type in turn, factory presets, a time:Position that plays, stops,
// locates and changes tempo (sometimes without its bar and beat fields),
// block lengths from 1 sample to the maximum, the enabled and freewheeling
// ports toggled, and the state saved and restored.
//
// Built by scripts/sanitize.sh with clang 22 and -fsanitize=realtime; not
// part of the normal test build. With --self-check the plug-in's own state
// save, which allocates, is called inside a realtime scope, and the program
// must be stopped: that shows the sanitizer sees what the loaded plug-in
// does.
//
// Usage: lv2_realtime_check [--self-check] [folder of LV2 bundles]

#include "Lv2Host.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#if ! (defined(__has_feature) && __has_feature(realtime_sanitizer))
#error "build with clang -fsanitize=realtime"
#endif

// The sanitizer's own entry points for a realtime scope (what a function
// marked nonblocking calls on entry and exit); the public header lacks them.
extern "C" void __rtsan_realtime_enter();
extern "C" void __rtsan_realtime_exit();

using namespace orvane::lv2check;

namespace
{
struct RealtimeScope
{
    RealtimeScope() { __rtsan_realtime_enter(); }
    ~RealtimeScope() { __rtsan_realtime_exit(); }
    RealtimeScope(const RealtimeScope&) = delete;
    RealtimeScope& operator=(const RealtimeScope&) = delete;
};

struct Case
{
    const char* bundle;
    double sampleRate;
    int maxBlock;
    int blocks;
};

// Every plug-in once; the widest speaker layout and a third-order field also
// at the lowest and highest rates a session runs.
const Case cases[] {
    { "Mono", 48000.0, 512, 160 },
    { "Stereo", 48000.0, 512, 160 },
    { "5.1", 48000.0, 512, 160 },
    { "7.1", 48000.0, 512, 160 },
    { "7.1.2", 48000.0, 512, 160 },
    { "7.1.4", 48000.0, 512, 480 },
    { "7.1.4", 22050.0, 256, 200 },
    { "7.1.4", 192000.0, 2048, 120 },
    { "AmbiX 1st order", 48000.0, 512, 160 },
    { "AmbiX 2nd order", 48000.0, 512, 160 },
    { "AmbiX 3rd order", 48000.0, 512, 480 },
    { "AmbiX 3rd order", 96000.0, 1024, 160 },
    { "AmbiX 4th order", 48000.0, 512, 120 },
    { "AmbiX 5th order", 48000.0, 512, 120 },
    { "AmbiX 6th order", 48000.0, 512, 120 },
    { "AmbiX 7th order", 48000.0, 512, 120 },
};

std::string bundleFolder(const std::string& folder, const char* name)
{
    return folder + "/Zellwin Orvane Tavrine " + name + ".lv2";
}

class Driver
{
public:
    Driver(Lv2Host& h, const Case& c) : host(h), maxBlock(c.maxBlock)
    {
        for (const auto& p : host.description().parameters)
            if (p.name != "preset" && p.name != "mode" && p.name != "motionType")
                randomPool.push_back(&p);
    }

    bool run(int numBlocks)
    {
        for (int block = 0; block < numBlocks; ++block)
        {
            const auto n = blockLength(block);
            writeEventsFor(block, n);
            betweenBlocks(block);
            fillInput(n);
            host.offerOutputSpace();
            {
                RealtimeScope realtime;
                host.run(n);
            }
            if (! outputIsFinite(n) || ! host.outputSequenceIsWhole())
            {
                std::printf("block %d of %u samples: %s\n", block, n,
                            host.outputSequenceIsWhole() ? "non-finite output" : "output events past their buffer");
                return false;
            }
        }
        return true;
    }

private:
    uint32_t blockLength(int block)
    {
        if (block % 7 == 0)
            return 1 + (uint32_t) std::uniform_int_distribution<int>(0, maxBlock - 1)(random);
        return block % 11 == 0 ? 1u : (uint32_t) maxBlock;
    }

    void writeEventsFor(int block, uint32_t n)
    {
        const auto& d = host.description();
        host.beginEvents();
        transportFor(block, n);
        host.setPosition(transport);
        if (const auto* mode = d.parameterNamed("mode"))
            host.setParameter(*mode, (float) ((block / 40) % 3));
        if (const auto* motion = d.parameterNamed("motionType"))
            host.setParameter(*motion, (float) ((block / 13) % 6));
        if (const auto* preset = d.parameterNamed("preset"); preset != nullptr && block % 37 == 5)
            host.setParameter(*preset, (float) std::uniform_int_distribution<int>(0, 9)(random));
        std::uniform_int_distribution<std::size_t> pick(0, randomPool.size() - 1);
        std::uniform_int_distribution<uint32_t> frame(0, n - 1);
        for (int k = 0; k < 8 && ! randomPool.empty(); ++k)
        {
            const auto& p = *randomPool[pick(random)];
            host.setParameter(p, std::uniform_real_distribution<float>(p.minimum, p.maximum)(random), frame(random));
        }
        host.endEvents();
    }

    // The host's transport plays and stops, locates now and then, changes
    // tempo and metre, and sometimes sends the frame and tempo alone.
    void transportFor(int block, uint32_t n)
    {
        transport.playing = (block / 20) % 2 == 0;
        if (block % 45 == 0)
            transport.frame = std::uniform_int_distribution<int64_t>(0, 1 << 24)(random);
        else if (transport.playing)
            transport.frame += n;
        if (block % 30 == 0)
            transport.beatsPerMinute = std::uniform_real_distribution<float>(40.0f, 240.0f)(random);
        transport.beatsPerBar = (block / 60) % 2 == 0 ? 4.0f : 7.0f;
        transport.beatUnit = (block / 60) % 2 == 0 ? 4 : 8;
        transport.everyField = block % 9 != 4;
    }

    void betweenBlocks(int block)
    {
        host.setEnabled(block % 50 < 45);
        host.setFreeWheeling(block % 70 >= 60);
        if (block % 53 == 20)
            host.saveState();
        if (block % 53 == 40)
            host.restoreState();
    }

    void fillInput(uint32_t n)
    {
        std::uniform_real_distribution<float> sample(-1.0f, 1.0f);
        for (int k = 0; k < host.numAudioInputs(); ++k)
            for (uint32_t i = 0; i < n; ++i)
                host.audioInput(k)[i] = sample(random);
    }

    bool outputIsFinite(uint32_t n) const
    {
        for (int k = 0; k < host.numAudioOutputs(); ++k)
            for (uint32_t i = 0; i < n; ++i)
                if (! std::isfinite(host.audioOutput(k)[i]))
                    return false;
        return true;
    }

    Lv2Host& host;
    const int maxBlock;
    std::vector<const Parameter*> randomPool;
    Transport transport;
    std::mt19937 random { 11 };
};

int selfCheck(const std::string& folder)
{
    std::string error;
    Lv2Host host(bundleFolder(folder, "Stereo"), 48000.0, 256, error);
    if (! error.empty())
    {
        std::printf("%s\n", error.c_str());
        return 2;
    }
    host.run(256);
    {
        RealtimeScope realtime;
        host.saveStateKeepingNothing();
    }
    std::printf("not stopped\n");
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    const bool self = argc > 1 && std::strcmp(argv[1], "--self-check") == 0;
    const std::string folder = argc > (self ? 2 : 1) ? argv[self ? 2 : 1] : ORVANE_LV2_DIR;
    if (self)
        return selfCheck(folder);

    int runs = 0;
    long blocks = 0;
    for (const auto& c : cases)
    {
        std::string error;
        Lv2Host host(bundleFolder(folder, c.bundle), c.sampleRate, c.maxBlock, error);
        if (! error.empty())
        {
            std::printf("%s\n", error.c_str());
            return 1;
        }
        Driver driver(host, c);
        if (! driver.run(c.blocks))
        {
            std::printf("failed in %s at %.0f Hz\n", c.bundle, c.sampleRate);
            return 1;
        }
        ++runs;
        blocks += c.blocks;
    }
    std::printf("LV2 run() under RealtimeSanitizer: %d plug-in and rate runs, %ld blocks, every output finite\n", runs,
                blocks);
    return 0;
}
