#pragma once

// What a minimal LV2 host needs from a plug-in's description (its bundle's
// dsp.ttl): the ports, by index, with their direction, kind and designation,
// and the parameters a host sets with patch:Set messages, with their ranges.
// Read from the Turtle the framework's manifest helper writes; not a
// general Turtle reader.
#include <string>
#include <vector>

namespace orvane::lv2check
{
enum class PortKind
{
    audio,
    control,
    atom
};

struct Port
{
    int index = -1;
    std::string symbol;
    bool isInput = false;
    PortKind kind = PortKind::control;
    std::string designation; // "latency", "enabled", "freeWheeling", "control" or empty
    float defaultValue = 0.0f;
};

struct Parameter
{
    std::string uri;
    std::string name; // the part after the plug-in's prefix: "mode", "tap3Azimuth"
    float minimum = 0.0f;
    float maximum = 1.0f;
    float defaultValue = 0.0f;
};

struct Description
{
    std::string uri;
    std::vector<Port> ports; // ordered by index
    std::vector<Parameter> parameters;
    std::vector<std::string> requiredFeatures;

    const Port* portDesignated(const std::string& designation, bool isInput) const;
    const Parameter* parameterNamed(const std::string& name) const;
};

// Reads a bundle's dsp.ttl; an empty uri on failure, with the reason in error.
Description readDescription(const std::string& bundleFolder, std::string& error);
} // namespace orvane::lv2check
