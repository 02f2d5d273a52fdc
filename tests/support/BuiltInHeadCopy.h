#pragma once

// A loaded head in shape for the tests: the built-in set's responses under
// another name, optionally with its ears swapped (BuiltInSetCopy.h).

#include "BuiltInSetCopy.h"
#include "HeadState.h"

#include <memory>
#include <string>

namespace orvane::testing
{

// The built-in set measured at `sampleRate` (the first one when none is).
inline std::shared_ptr<LoadedHead> builtInHeadCopy(const std::string& name, bool swapEars = false,
                                                   double sampleRate = 0.0)
{
    auto head = std::make_shared<LoadedHead>();
    static_cast<OwnedResponseSet&>(*head) = builtInSetCopy(swapEars, sampleRate);
    head->name = name;
    return head;
}

} // namespace orvane::testing
