/*
 * Times fast_copy and std::memcpy in twin benchmarks with the same buffers, sizes and barriers, so
 * that at each size the two throughput figures differ by the copy alone.
 */
#include "Engine/ilib/EngineCopy.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace QM_FILE_LOCAL {

// The engine's copy against the C library's, over sizes from a cache line to past the caches.
void BM_FastCopy(benchmark::State& state) {
  const size_t size = static_cast<size_t>(state.range(0));
  std::vector<unsigned char> source(size, 0x5A), target(size);
  for (auto _ : state) {
    fast_copy(target.data(), source.data(), size);
    benchmark::DoNotOptimize(target.data());
    // With the target's pointer escaped above, this makes its bytes count as read, so the copy
    // cannot be dropped as a dead store.
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}
BENCHMARK(BM_FastCopy)->RangeMultiplier(4)->Range(64, 16 << 20);

void BM_Memcpy(benchmark::State& state) {
  const size_t size = static_cast<size_t>(state.range(0));
  std::vector<unsigned char> source(size, 0x5A), target(size);
  for (auto _ : state) {
    std::memcpy(target.data(), source.data(), size);
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}
// Must match the range above for the rows to pair up: ten sizes, 64 bytes times 4 up to 16 MiB.
BENCHMARK(BM_Memcpy)->RangeMultiplier(4)->Range(64, 16 << 20);

}  // namespace QM_FILE_LOCAL
