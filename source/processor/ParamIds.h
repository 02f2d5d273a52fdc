#pragma once

// The generated per-channel and per-tap parameter ids ("ch3Time",
// "tap16Distance"). They are built once and live as long as the module, so
// code that runs every block or timer tick reaches parameters without
// building a string.
namespace ParamIds
{

constexpr int numChannels = 12;
constexpr int numTaps = 16;

enum class ChannelField : int { Time, Gain, Feedback, Division, Timing, Active };
constexpr int numChannelFields = 6;

enum class TapField : int { On, Routing, Time, Division, Timing, Gain, Feedback, Azimuth, Elevation, Distance };
constexpr int numTapFields = 10;

// "" for a channel index outside 0..11.
const char* channelId(int channelIndex, ChannelField field) noexcept;

// "" for a tap index outside 0..15.
const char* tapId(int tapIndex, TapField field) noexcept;

// The field words that end the ids and the display names ("Time", "Distance").
const char* channelFieldSuffix(ChannelField field) noexcept;
const char* tapFieldSuffix(TapField field) noexcept;

} // namespace ParamIds
