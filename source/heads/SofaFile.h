#pragma once

// Reading a SOFA file (AES69, as libmysofa reads it) into a measured head,
// before anything about the measurements themselves is checked.

#include "MeasuredHead.h"

#include <cstddef>
#include <string>

namespace orvane::heads
{

struct SofaRead
{
    bool ok = false;
    std::string message; // for the listener when not ok
    MeasuredHead head;
};

// `name` is what messages call the file. Never throws. Of a file measured at
// several distances, only the measurements at the farthest are kept: they
// are the nearest to the far-off sources echoes are.
SofaRead readSofa(const unsigned char* bytes, std::size_t size, const std::string& name);

} // namespace orvane::heads
