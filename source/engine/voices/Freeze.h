#pragma once

#include <algorithm>
#include <cmath>

namespace orvane
{

// The very same number: the freeze's levels stand at exactly 0 and 1, where
// they are set, never near them.
inline bool sameLevel(float a, float b) noexcept
{
    return std::islessequal(a, b) && std::isgreaterequal(a, b);
}

// Freeze across one chunk: 0 plays as usual, 1 holds what the lines
// circulate. In between, each line is written a blend of what it would be
// written and the sample one loop length back, and the input fades out with
// the first. f(s) = from + step (s + 1).
struct FreezeRamp
{
    float from = 0.0f;
    float step = 0.0f;

    bool off() const noexcept { return sameLevel(from, 0.0f) && sameLevel(step, 0.0f); }
    bool held() const noexcept { return sameLevel(from, 1.0f) && sameLevel(step, 0.0f); }

    // What a line is written at sample s of the chunk: `normal` is what it
    // would be written unfrozen (feedback and input), `looped` the sample
    // one loop length back, copied exactly once frozen, so nothing inside
    // the loop (feedback below unity, air, interpolation) touches it.
    double blend(double normal, double looped, int s) const noexcept
    {
        const double f = std::clamp(static_cast<double>(from) + static_cast<double>(step) * (s + 1), 0.0, 1.0);
        return f >= 1.0 ? looped : (1.0 - f) * normal + f * looped;
    }
};

// The glide of the freeze switch: a straight line over 25 ms either way, so
// neither the input fading out nor the loops taking over clicks.
class FreezeGlide
{
public:
    void prepare(double sampleRate) noexcept { increment = static_cast<float>(1.0 / (glideSeconds * sampleRate)); }
    void setTarget(bool on) noexcept { target = on ? 1.0f : 0.0f; }
    void snapToTarget() noexcept { level = target; }
    // The freeze is about to leave 0: the lines' loops are taken now.
    bool starting() const noexcept { return sameLevel(level, 0.0f) && target > 0.0f; }

    FreezeRamp across(int n) noexcept
    {
        if (sameLevel(level, target))
            return { level, 0.0f };
        const float from = level;
        const float travel = increment * static_cast<float>(n);
        level = target > level ? std::min(target, level + travel) : std::max(target, level - travel);
        return { from, (level - from) / static_cast<float>(n) };
    }

private:
    static constexpr double glideSeconds = 0.025;
    float increment = 1.0f;
    float level = 0.0f;
    float target = 0.0f;
};

} // namespace orvane
