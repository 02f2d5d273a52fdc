#pragma once

#include <juce_core/juce_core.h>

// Ctrl-C, SIGTERM and SIGHUP: the render stops at its next block, removes
// the files it had begun and ends by the same signal, so a shell sees
// 128 + the signal (130 for Ctrl-C) and a script's loop stops as it would
// for any program.
namespace orvane::render
{

// Catches the three signals. The handler only notes the signal; a second
// one, should the first go unheard, unlinks the files begun and ends the
// program at once.
void catchInterrupts();

// The signal caught, 0 while none has come.
int interruptingSignal();

// Fails with the signal's exit code once a signal has come.
void stopIfInterrupted();

// Ends the program by the signal caught, as if it had never been caught.
[[noreturn]] void endByInterruptingSignal();

// The files the second signal unlinks: at most maxBegunFiles, kept in fixed
// storage, since a signal handler may not allocate.
constexpr int maxBegunFiles = 8;
void noteBegunFile(const juce::File& file);
void forgetBegunFile(const juce::File& file);

} // namespace orvane::render
