#pragma once

// The virtual 7.1.4 speakers a head is designed for, in the layout's channel
// order (Layouts.h), and the angles between directions on the sphere.

#include "Layouts.h"

namespace orvane::heads
{

// The 7.1.4 layout's channels; the LFE among them has no direction.
constexpr int virtualSpeakerCount = 12;

struct VirtualSpeaker
{
    const char* name;
    bool positional;
    double azimuth;   // degrees, negative to the left
    double elevation; // degrees
};

VirtualSpeaker virtualSpeaker(int index);

// The great-circle angle between two directions, in degrees.
double angleBetween(double azimuthA, double elevationA, double azimuthB, double elevationB);

} // namespace orvane::heads
