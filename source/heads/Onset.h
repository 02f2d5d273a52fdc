#pragma once

// Where a measured response begins: the delay a designed head waits before
// its minimum-phase response.

namespace orvane::heads
{

// The share of a response's peak magnitude its onset is taken at. A tenth
// (-20 dB) stands clear of the noise floor before the sound arrives in a
// measurement (60 dB or more under the peak in a usable one), yet comes
// early enough in the rise that the far ear's slower, low-passed front is
// timed by the same arrival as the near ear's, not by its later peak.
constexpr double onsetShareOfPeak = 0.1;

// In samples from the response's first, with a fraction: the first sample
// reaching the share of the peak, refined to where a straight line from the
// sample before it crosses that level.
double onsetOf(const float* response, int length);

} // namespace orvane::heads
