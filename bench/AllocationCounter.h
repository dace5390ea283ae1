// Every allocation through operator new in the benchmark program is counted, so that a benchmark
// can tell how many its own loop makes (a hot path in steady state makes none).
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>

namespace bench {

// Allocations made by the program so far.
uint64_t Allocations();

// Runs the step once in each of the benchmark's iterations and gives the allocations a step
// made on average (0 without iterations): only the step counts, not the loop around it.
template <class Step>
double AllocationsPerStep(benchmark::State& state, Step&& step) {
  uint64_t allocations = 0;
  for (auto _ : state) {
    const uint64_t before = Allocations();
    step();
    allocations += Allocations() - before;
  }
  return state.iterations() ? static_cast<double>(allocations) / static_cast<double>(state.iterations()) : 0.0;
}

}  // namespace bench
