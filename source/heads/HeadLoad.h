#pragma once

// A listener's own head, from a SOFA file: read, checked and designed for
// the virtual 7.1.4 speakers. Allocates and takes a moment (a few tenths of
// a second for a set of 700 directions): never on the audio thread.

#include "HeadDesign.h"

#include <cstddef>
#include <string>

namespace orvane::heads
{

// Never throws; a refused file's message, naming the file, says what is
// wrong with it. (There is no loader from bytes in memory: libmysofa's reads
// past the end of those, see SofaFile.cpp.)
HeadLoad loadSofaHead(const std::string& path);

} // namespace orvane::heads
