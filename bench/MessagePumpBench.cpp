// The message pump's check of an empty queue, as every frame of the main loop makes it: the
// settings waiting to be written and a quit signal are looked at there, so an idle check stays
// an atomic load each and allocates nothing.
#include <benchmark/benchmark.h>

#include "Platform/win32/Win32Window.h"

namespace QM_FILE_LOCAL {

void BM_PeekAnEmptyQueue(benchmark::State& state) {
  MSG msg;
  for (auto _ : state) benchmark::DoNotOptimize(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}
BENCHMARK(BM_PeekAnEmptyQueue);

}  // namespace QM_FILE_LOCAL
