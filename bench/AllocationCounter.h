// Every allocation through operator new in the benchmark program is counted, so that a benchmark
// can tell how many its own loop makes (a hot path in steady state makes none).
#pragma once

#include <cstdint>

namespace bench {

// Allocations made by the program so far.
uint64_t Allocations();

}  // namespace bench
