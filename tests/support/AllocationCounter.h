#pragma once

// Counts every call of the global operator new in the test program, so tests
// can show that real-time code allocates nothing.

#include <cstddef>

namespace orvane::testing
{
std::size_t allocationCount() noexcept;
}
