#pragma once

// The instruction sets the engine's voice kernels are compiled for, and the
// one they run with: the best the CPU offers, chosen once when the library
// loads (or forced by a test). The plug-in runs on any x86-64 CPU; the
// baseline path needs nothing beyond SSE2.
namespace orvane::simd
{
enum class Target : int
{
    baseline = 0, // SSE2: every x86-64 CPU
    sse4 = 1,
    avx2 = 2,
    avx512 = 3,
};
constexpr int numTargets = 4;

const char* targetName(Target target) noexcept;
// Compiled in and runnable on this CPU.
bool isAvailable(Target target) noexcept;
// The target kernels use from now on.
Target activeTarget() noexcept;

// For tests: run with `target` (when available) until the next call;
// returns whether it took effect. forceTarget(bestTarget()) undoes it.
bool forceTarget(Target target) noexcept;
Target bestTarget() noexcept;
} // namespace orvane::simd
