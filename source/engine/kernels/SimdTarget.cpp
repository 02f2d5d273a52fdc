#include "SimdTarget.h"

#include <atomic>

#include <cpuid.h>

namespace orvane::simd
{
namespace
{
// F16C by CPUID leaf 1, ECX bit 29: older compilers' __builtin_cpu_supports
// does not know it.
bool cpuHasF16c() noexcept
{
    unsigned a = 0, b = 0, c = 0, d = 0;
    return __get_cpuid(1, &a, &b, &c, &d) != 0 && (c & (1u << 29)) != 0;
}

// The CPU features each compiled target needs: exactly the ones its code is
// compiled with, so a CPU missing any of them never reaches that code.
bool cpuRuns(Target target) noexcept
{
    __builtin_cpu_init();
    switch (target)
    {
        case Target::baseline: return true;
        case Target::sse4:
            return __builtin_cpu_supports("ssse3") && __builtin_cpu_supports("sse4.1")
                   && __builtin_cpu_supports("sse4.2") && __builtin_cpu_supports("pclmul")
                   && __builtin_cpu_supports("aes");
        case Target::avx2:
            return cpuRuns(Target::sse4) && __builtin_cpu_supports("avx") && __builtin_cpu_supports("avx2")
                   && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2")
                   && __builtin_cpu_supports("fma") && cpuHasF16c();
        case Target::avx512:
            return cpuRuns(Target::avx2) && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl")
                   && __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512bw");
    }
    return false;
}

Target detectBest() noexcept
{
    for (int t = numTargets - 1; t > 0; --t)
        if (isAvailable(static_cast<Target>(t)))
            return static_cast<Target>(t);
    return Target::baseline;
}

// Chosen when the library loads, so no block ever waits for detection.
const Target best = detectBest();
std::atomic<int> active { static_cast<int>(best) };
} // namespace

bool compiledIn(Target target) noexcept;

const char* targetName(Target target) noexcept
{
    switch (target)
    {
        case Target::baseline: return "baseline (SSE2)";
        case Target::sse4: return "SSE4";
        case Target::avx2: return "AVX2";
        case Target::avx512: return "AVX-512";
    }
    return "?";
}

bool isAvailable(Target target) noexcept
{
    return compiledIn(target) && cpuRuns(target);
}

Target activeTarget() noexcept
{
    return static_cast<Target>(active.load(std::memory_order_relaxed));
}

Target bestTarget() noexcept
{
    return best;
}

bool forceTarget(Target target) noexcept
{
    if (! isAvailable(target))
        return false;
    active.store(static_cast<int>(target), std::memory_order_relaxed);
    return true;
}
} // namespace orvane::simd
