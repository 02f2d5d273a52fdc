/*
 * Holds one atomic layout number, constant-initialised, so a fixLayout call during another file's
 * static initialisation is not overwritten.
 */
#include "BuiltLayout.h"

#include <atomic>

namespace orvane::built
{
namespace
{
std::atomic<int> layout { anyLayout };
}

void fixLayout(int layoutKind) noexcept { layout.store(layoutKind, std::memory_order_relaxed); }

int fixedLayout() noexcept { return layout.load(std::memory_order_relaxed); }
} // namespace orvane::built
