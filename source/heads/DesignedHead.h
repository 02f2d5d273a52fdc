#pragma once

// A head designed for the virtual 7.1.4 speakers, in the form of a
// compiled-in one, so the engine can render through either (view()).

#include "OwnedResponseSet.h"

#include <string>

namespace orvane::heads
{

// Its length a multiple of 8, as the renderer's loops need; its earliest
// delay 0.
struct DesignedHead : OwnedResponseSet
{
    std::string name;
};

} // namespace orvane::heads
