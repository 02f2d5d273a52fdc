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

// Files larger than this are refused before they are read: the largest
// head sets measured (thousands of directions at 96 kHz) are tens of
// megabytes.
constexpr std::size_t largestSofaFileBytes = 512u << 20;

// `name` is what messages call the file. Never throws but std::bad_alloc.
// Of a file measured at several distances, only the measurements at the
// farthest are kept: they are the nearest to the far-off sources echoes are.
SofaRead readSofa(const std::string& path, const std::string& name);

} // namespace orvane::heads
