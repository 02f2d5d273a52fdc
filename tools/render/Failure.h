#pragma once

#include <juce_core/juce_core.h>

// How orvane-render gives up: a one-line message on standard error and an
// exit code that tells a script whether to fix its call or its setup.
namespace orvane::render
{

struct Failure
{
    juce::String message;
    int code;
};

constexpr int badInput = 2;  // arguments, input files, values
constexpr int hostError = 1; // the plug-in or an output could not be loaded or written

[[noreturn]] inline void fail(const juce::String& message, int code = badInput) { throw Failure { message, code }; }

} // namespace orvane::render
