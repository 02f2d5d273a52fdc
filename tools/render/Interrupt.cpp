#include "Interrupt.h"

#include "Failure.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace orvane::render
{
namespace
{
constexpr int caughtSignals[] { SIGINT, SIGTERM, SIGHUP };

volatile std::sig_atomic_t caught = 0;

// Paths as the handler reads them: a slot is in use once `used` is set, and
// its text is complete before that, so the handler never sees half a path.
struct BegunFile
{
    char path[4096] {};
    std::atomic<bool> used { false };
};
static_assert(std::atomic<bool>::is_always_lock_free, "a signal handler reads the slots");
BegunFile begunFiles[maxBegunFiles];

void unlinkBegunFiles()
{
    for (auto& f : begunFiles)
        if (f.used.load())
            ::unlink(f.path);
}

// The handler has C linkage, as the system calls it.
extern "C" void onInterrupt(int signal);

extern "C" void onInterrupt(int signal)
{
    if (caught != 0)
    {
        // The first signal went unheard: clean up here with async-signal-safe
        // calls only, and end by the signal.
        unlinkBegunFiles();
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return;
    }
    caught = signal;
}

juce::String signalName(int signal)
{
    switch (signal)
    {
        case SIGINT: return "SIGINT";
        case SIGTERM: return "SIGTERM";
        case SIGHUP: return "SIGHUP";
        default: return "signal " + juce::String(signal);
    }
}
} // namespace

void catchInterrupts()
{
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    for (int s : caughtSignals)
        sigaddset(&action.sa_mask, s);
    for (int s : caughtSignals)
        sigaction(s, &action, nullptr);
}

int interruptingSignal() { return caught; }

void stopIfInterrupted()
{
    if (caught != 0)
        fail("interrupted by " + signalName(caught) + "; no file written", 128 + caught);
}

void endByInterruptingSignal()
{
    const int s = caught != 0 ? (int) caught : SIGTERM;
    std::signal(s, SIG_DFL);
    std::raise(s);
    _exit(128 + s); // a signal blocked elsewhere: the same code
}

void noteBegunFile(const juce::File& file)
{
    const auto path = file.getFullPathName().toStdString();
    for (auto& f : begunFiles)
        if (! f.used.load() && path.size() < sizeof f.path)
        {
            std::memcpy(f.path, path.c_str(), path.size() + 1);
            f.used.store(true);
            return;
        }
    jassertfalse; // more outputs than slots: only the first signal cleans these
}

void forgetBegunFile(const juce::File& file)
{
    const auto path = file.getFullPathName().toStdString();
    for (auto& f : begunFiles)
        if (f.used.load() && path == f.path)
            f.used.store(false);
}

} // namespace orvane::render
