/*
 * Converts decibels to linear gain (-20 dB gives 0.1) and picks a voice's time: the tempo's when
 * synced, otherwise the set one, clamped.
 */
#include "VoiceTargets.h"

#include "Tempo.h"

#include <cmath>

namespace orvane
{

double decibelsToGain(double db) noexcept ORVANE_NONBLOCKING
{
    return std::pow(10.0, db / 20.0);
}

double nominalTimeMs(const EngineSettings& settings, double timeMs, int division, int timing) noexcept
{
    if (settings.tempoSync)
        return divisionToMs(settings.bpm, division, timing, settings.swing);
    return std::clamp(timeMs, 0.0, maxTimeMs);
}

} // namespace orvane
