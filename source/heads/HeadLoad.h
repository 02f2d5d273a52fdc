#pragma once

// A listener's own head, from a SOFA file: read, checked and designed for
// the virtual 7.1.4 speakers. Allocates and takes a moment (a few tenths of
// a second for a set of 700 directions): never on the audio thread.

#include "HeadDesign.h"

#include <cstddef>
#include <string>

namespace orvane::heads
{

// Files larger than this are refused before they are read: the largest
// head sets measured (thousands of directions at 96 kHz) are tens of
// megabytes.
constexpr std::size_t largestSofaFileBytes = 512u << 20;

// Never throws; a refused file's message says what is wrong with it.
HeadLoad loadSofaHead(const std::string& path);
// The same from a file's bytes; `name` is what messages call it.
HeadLoad loadSofaHead(const unsigned char* bytes, std::size_t size, const std::string& name);

} // namespace orvane::heads
