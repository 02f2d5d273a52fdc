// The audio thread's cost and the process's memory while a head tracker's
// port is flooded: 10 000 OSC messages a second sent to the loopback address
// for 10 seconds, between two 5-second stretches of a fast tracker's 200 a
// second (the head turning all along in each, so every stretch glides alike).
// The processor plays 100 particles on headphones in 256-sample blocks in
// real time; each block's CPU time is that of the thread running it.
// Prints each stretch's mean and 99th percentile per block, the messages
// sent, and the resident memory after each.
#include "PluginProcessor.h"

#include "../tests/support/OscPackets.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <thread>
#include <vector>

namespace
{
double threadCpuMicroseconds()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
}

long residentKilobytes()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r"))
    {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * 4;
}

struct Stretch
{
    double mean = 0.0, p99 = 0.0;
    std::size_t blocks = 0;
};

Stretch play(ZellwinOrvaneTavrineProcessor& processor, double seconds)
{
    juce::AudioBuffer<float> buffer(2, 256);
    juce::MidiBuffer midi;
    juce::Random random(3);
    std::vector<double> costs;
    // In real time, a block every 256 samples at 48 kHz, as a host plays:
    // each block hears what the tracker sent meanwhile.
    const auto start = std::chrono::steady_clock::now();
    const auto blockTime = std::chrono::duration<double>(256.0 / 48000.0);
    const auto count = (std::size_t) (seconds * 48000.0 / 256.0);
    for (std::size_t b = 0; b < count; ++b)
    {
        std::this_thread::sleep_until(start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(blockTime * (double) b));
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 256; ++i)
                buffer.setSample(c, i, random.nextFloat() - 0.5f);
        const double before = threadCpuMicroseconds();
        processor.processBlock(buffer, midi);
        costs.push_back(threadCpuMicroseconds() - before);
    }
    Stretch s;
    s.blocks = costs.size();
    for (double c : costs)
        s.mean += c / (double) costs.size();
    std::sort(costs.begin(), costs.end());
    s.p99 = costs[costs.size() * 99 / 100];
    return s;
}
} // namespace

// With arguments RATE SECONDS, one stretch alone at that many messages a
// second, for counting the audio thread's instructions under callgrind
// (--toggle-collect on processBlock): what a block costs whatever the rate.
int main(int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    ZellwinOrvaneTavrineProcessor processor;
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(juce::AudioChannelSet::stereo());
    layout.outputBuses.add(juce::AudioChannelSet::stereo());
    processor.setBusesLayout(layout);
    processor.setParameterPlain("mode", 2.0f);
    processor.setParameterPlain("particleCount", 100.0f);
    processor.setParameterPlain("output", 1.0f); // Headphones
    processor.prepareToPlay(48000.0, 256);

    orvane::TrackerSettings tracking;
    tracking.enabled = true;
    tracking.port = 47000 + juce::Random::getSystemRandom().nextInt(10000);
    processor.headTracker().configure(tracking);

    auto stretch = [&](const char* name, double seconds, int messagesPerSecond) {
        std::atomic<bool> sending { true };
        long sent = 0;
        std::thread tracker([&] {
            juce::DatagramSocket socket;
            const auto gap = std::chrono::microseconds(1000000 / messagesPerSecond);
            auto next = std::chrono::steady_clock::now();
            for (long i = 0; sending.load(); ++i)
            {
                // A turn of 90 degrees a second, whatever the rate.
                const auto packet = osc::ypr(std::fmod(90.0 * (double) i / messagesPerSecond, 360.0) - 180.0, 5.0, -3.0);
                if (socket.write("127.0.0.1", tracking.port, packet.data(), (int) packet.size()) > 0)
                    ++sent;
                next += gap;
                std::this_thread::sleep_until(next);
            }
        });
        const Stretch s = play(processor, seconds);
        sending = false;
        tracker.join();
        std::printf("%s: %ld messages in %.0f s, %zu blocks, %.2f us a block on average, 99th percentile %.2f us; "
                    "resident memory after it %ld kB\n",
                    name, sent, seconds, s.blocks, s.mean, s.p99, residentKilobytes());
    };
    if (argc > 2)
    {
        stretch("one stretch", std::atof(argv[2]), std::max(1, std::atoi(argv[1])));
        return 0;
    }
    std::printf("resident memory before: %ld kB\n", residentKilobytes());
    stretch("200 a second", 5.0, 200);
    stretch("flood, 10 000 a second", 10.0, 10000);
    stretch("200 a second again", 5.0, 200);
    stretch("flood again", 10.0, 10000);
    return 0;
}
