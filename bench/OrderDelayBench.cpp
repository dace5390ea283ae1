// The delay from an order given on a client to its arrival at the host's dispatcher, over the
// loopback network and over a bad line (a twentieth of the datagrams lost, the rest 50-150 ms
// late), beside the peer time-out after which a silent player counts as gone. Each machine
// pumps its session as the game's main loop does, once a millisecond here.
#include <benchmark/benchmark.h>

#include <chrono>

#include "NetSessionBench.h"
#include "Platform/win32/LittleEndian.h"

namespace QM_FILE_LOCAL {

const int16_t kOrderId = 497;  // an id of the game's range that no handler takes

uint32_t g_lastOrder = 0;
void AtHost(uint32_t, const uint8_t* message, uint16_t size) {
  if (size == 6 && le_i16(message) == kOrderId) g_lastOrder = le32(message + 2);
}
void Elsewhere(uint32_t, const uint8_t*, uint16_t) {}

void OrderToHost(benchmark::State& state, bool badLine) {
  bench::NetBenchSession session(&AtHost, &Elsewhere, 1, badLine);
  if (!session.ready()) {
    state.SkipWithError("the client could not join");
    return;
  }
  uint32_t order = 0;
  double total = 0;
  for (auto _ : state) {
    uint8_t payload[4];
    put_le32(payload, ++order);
    const auto start = std::chrono::steady_clock::now();
    session.Client(0).Use()->Send(cMultiplayerManager::TARGET_HOST, kOrderId, payload, 4, nullptr, true, true, false);
    if (!session.PumpUntil([&] { return g_lastOrder == order; })) {
      state.SkipWithError("an order never arrived");
      return;
    }
    total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["order_to_host_ms"] = order > 0 ? total / order : 0.0;
  state.counters["peer_timeout_ms"] = session.Host().context.Machine().peerTimeoutMs;
}

void BM_OrderToHostOverLoopback(benchmark::State& state) { OrderToHost(state, false); }
BENCHMARK(BM_OrderToHostOverLoopback)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_OrderToHostOverABadLine(benchmark::State& state) { OrderToHost(state, true); }
BENCHMARK(BM_OrderToHostOverABadLine)->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace QM_FILE_LOCAL
