// The timed words that came ahead of this machine's clock: a fight holds each swing of every
// attacker a peer controls until the frame that reaches its time. Each pass is one frame: N
// swings held, then released and carried out. The reference carries out the same N swings as
// they arrive, read from the same bytes, without the wait. Neither allocates once grown.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "AllocationCounter.h"
#include "Game/Multiplayer/NetMessages.h"
#include "Game/Multiplayer/cNetContext.h"

namespace QM_FILE_LOCAL {

uint64_t g_struck = 0;

// The game's part of a swing, kept to a sum: what is measured is the wait and the reading back.
void Strike(const cAttackMessage& message) { g_struck += static_cast<uint64_t>(message.victim); }

cAttackMessage Swing(int32_t i, int32_t time) {
  cAttackMessage m;
  m.attacker = i;
  m.victim = i + 1;
  m.time = time;
  return m;
}

void Report(benchmark::State& state, uint64_t allocations, uint64_t frames) {
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0;
  benchmark::DoNotOptimize(g_struck);
}

void BM_HoldAndReleaseAFramesSwings(benchmark::State& state) {
  cNetContext context;
  const int32_t count = static_cast<int32_t>(state.range(0));
  int32_t now = 0;
  uint64_t allocations = 0, frames = 0;
  for (auto _ : state) {
    const uint64_t before = bench::Allocations();
    for (int32_t i = 0; i < count; ++i) context.HoldRecord<cAttackMessage, &Strike>(Swing(i, now + 1), 1);
    context.ReleaseHeld(++now);
    // The first frame grows the lists.
    if (frames++ > 0) allocations += bench::Allocations() - before;
  }
  Report(state, allocations, frames > 1 ? frames - 1 : 0);
}
BENCHMARK(BM_HoldAndReleaseAFramesSwings)->Arg(16)->Arg(256);

void BM_ReferenceAFramesSwingsAtOnce(benchmark::State& state) {
  const int32_t count = static_cast<int32_t>(state.range(0));
  int32_t now = 0;
  uint64_t allocations = 0, frames = 0;
  for (auto _ : state) {
    const uint64_t before = bench::Allocations();
    ++now;
    for (int32_t i = 0; i < count; ++i) {
      uint8_t bytes[cAttackMessage::SIZE];
      EncodeNet(Swing(i, now), bytes);
      cAttackMessage message;
      if (DecodeNet(&message, bytes, sizeof bytes)) Strike(message);
    }
    allocations += bench::Allocations() - before;
    ++frames;
  }
  Report(state, allocations, frames);
}
BENCHMARK(BM_ReferenceAFramesSwingsAtOnce)->Arg(16)->Arg(256);

}  // namespace QM_FILE_LOCAL
