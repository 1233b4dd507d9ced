// The bench binary's count of heap allocations: its global operator new counts every call, so
// that a benchmark can report how many allocations the work it times made.
#pragma once

#include <cstddef>

namespace rg::bench {

// Allocations made by this thread since it started.
size_t heapallocations();

} // namespace rg::bench
