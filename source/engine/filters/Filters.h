#pragma once

#include "Realtime.h"

#include "FlushTiny.h"

namespace orvane
{

// Second-order trapezoidal-integration state-variable filter with Butterworth
// damping: the low and high cut of each channel's wet signal. Its low-pass and
// high-pass outputs are both 3 dB down at the cutoff.
class StateVariableFilter
{
public:
    void prepare(double sampleRate) noexcept;
    void setCutoff(double hz) noexcept ORVANE_NONBLOCKING;
    void clear() noexcept;

    double lowPass(double x) noexcept;
    double highPass(double x) noexcept;

private:
    static constexpr double butterworthDamping = 1.414213562373095; // sqrt(2), Q = 0.7071

    struct Outputs
    {
        double bandPass, lowPass;
    };
    Outputs tick(double x) noexcept;

    double sampleRate = 48000.0;
    // The cutoff the coefficients were computed for: the engine sets the
    // cutoff every block, and the tan is only worth it when it moved.
    double configuredHz = -1.0;
    double a1 = 1.0, a2 = 0.0, a3 = 0.0;
    double k = butterworthDamping;
    double ic1eq = 0.0, ic2eq = 0.0;
};

// One-pole low-pass in the feedback path of a voice: air absorbs the highs
// of a long or far echo, and more with every pass through the loop. Sitting
// only in the feedback path, it leaves the first echo untouched.
class AirFilter
{
public:
    void prepare(double sampleRate) noexcept;
    // Once per block: an amount of 0.001 or less disengages the filter and
    // clears its state; more sets a cutoff that falls from 20 kHz toward 900 Hz.
    void configure(double amount) noexcept ORVANE_NONBLOCKING;
    void clear() noexcept { state = 0.0; }
    double process(double x) noexcept;
    // process() over a run of samples: y may be x.
    void processBlock(const float* x, float* y, int n) noexcept;

    bool isEngaged() const noexcept { return engaged; }
    double cutoffHz() const noexcept { return cutoff; }
    // What process() weighs a new sample by, for banks that run many
    // filters' recursions side by side on state of their own.
    double coefficientValue() const noexcept { return coefficient; }

private:
    void setCoefficient() noexcept;

    double sampleRate = 48000.0;
    bool engaged = false;
    double configuredAmount = -1.0; // the amount the engaged cutoff was computed for
    double cutoff = 20000.0;
    double coefficient = 1.0;
    double state = 0.0;
};

// How much air a voice's feedback path absorbs, 0..344: grows with the echo's
// length (time / 5000 ms for a channel, distance for a tap), with the
// feedback (a loud loop repeats the colouring many times) and with the
// airAmount setting.
double airAmountOf(double length, double feedback, double airAmount) noexcept ORVANE_NONBLOCKING;

// Per sample, so defined here where the sample loops can inline them.

inline StateVariableFilter::Outputs StateVariableFilter::tick(double x) noexcept
{
    const double v3 = x - ic2eq;
    const double bp = a1 * ic1eq + a2 * v3;
    const double lp = ic2eq + a2 * ic1eq + a3 * v3;
    ic1eq = flushTinyAndNonFinite(2.0 * bp - ic1eq);
    ic2eq = flushTinyAndNonFinite(2.0 * lp - ic2eq);
    return { bp, lp };
}

inline double StateVariableFilter::lowPass(double x) noexcept
{
    return tick(x).lowPass;
}

inline double StateVariableFilter::highPass(double x) noexcept
{
    const auto o = tick(x);
    return x - k * o.bandPass - o.lowPass;
}

inline double AirFilter::process(double x) noexcept
{
    const double v = (x - state) * coefficient;
    const double y = v + state;
    state = flushTinyAndNonFinite(y + v);
    return y;
}

inline void AirFilter::processBlock(const float* x, float* y, int n) noexcept
{
    // Line samples are finite, so within the run only tiny values need
    // flushing; a state gone non-finite is caught once at the end.
    double s = state;
    const double c = coefficient;
    for (int i = 0; i < n; ++i)
    {
        const double v = (static_cast<double>(x[i]) - s) * c;
        const double out = v + s;
        s = flushTiny(out + v);
        y[i] = static_cast<float>(out);
    }
    state = flushTinyAndNonFinite(s);
}

} // namespace orvane
