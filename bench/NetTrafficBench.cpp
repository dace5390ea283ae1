// What a network game costs each player's line: bytes per game second sent and received by the
// host and by each client of a four-player game on Crossroads, with 200 armies walking back and
// forth (their paths and steps are the host's word to everyone), counted as the session layer's
// packets. The host's simulation runs in this process at 50 ms a tick; the three clients only
// count what reaches them, since they share the host's world here.
#include <benchmark/benchmark.h>

#include "Game/Armies/PathFinder.h"
#include "Game/Multiplayer/DispatchNetMessage.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Scenario/GameMode.h"
#include "Game/Scenario/cGameTimer.h"
#include "NetSessionBench.h"
#include "TwinFordsBench.h"
#include "Walkers.h"

namespace QM_FILE_LOCAL {

constexpr int kArmies = 200;
constexpr int kClients = 3;
constexpr int32_t kTick = 50;

void Counted(uint32_t, const uint8_t*, uint16_t) {}

void BM_NetTrafficCrossroads200Armies(benchmark::State& state) {
  bench::TwinFordsGame game(bench::TwinFordsGame::kCrossroads);
  if (!game.loaded()) {
    state.SkipWithError("Crossroads did not load");
    return;
  }
  bench::NetBenchSession session(&DispatchNetMessage, &Counted, kClients, false);
  if (!session.ready()) {
    state.SkipWithError("the players could not meet");
    return;
  }
  for (int i = -1; i < kClients; ++i) (i < 0 ? session.Host() : session.Client(i)).Use()->MarkGameStarted();
  session.Host().Use();
  cGameMode::SetRole(cGameMode::ROLE_HOST);
  cGameMode::SetSessionRunning(true);
  if (static_cast<int>(bench::PlaceWalkers(kArmies, true).size()) < kArmies) {
    state.SkipWithError("Crossroads has no room for the armies");
    return;
  }
  cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  int32_t now = 1000;
  auto second = [&] {
    for (int t = 0; t < 1000 / kTick; ++t) {
      now += kTick;
      cGameTimer::GetInstance()->m_total = now;
      session.Host().Use();
      table->Update(now, now);
      PathFinder::GetInstance()->EndFrame();
      session.Pump();
    }
  };
  // Ten seconds first: every army is under way.
  for (int i = 0; i < 10; ++i) second();
  auto sent = [&](bench::NetBenchMachine& m) { return m.context.Machine().bytesSent; };
  auto received = [&](bench::NetBenchMachine& m) { return m.context.Machine().bytesReceived; };
  const uint64_t hostSent = sent(session.Host()), hostReceived = received(session.Host());
  uint64_t clientSent = 0, clientReceived = 0;
  for (int i = 0; i < kClients; ++i) {
    clientSent += sent(session.Client(i));
    clientReceived += received(session.Client(i));
  }
  int64_t seconds = 0;
  for (auto _ : state) {
    second();
    ++seconds;
  }
  uint64_t clientSentAfter = 0, clientReceivedAfter = 0;
  for (int i = 0; i < kClients; ++i) {
    clientSentAfter += sent(session.Client(i));
    clientReceivedAfter += received(session.Client(i));
  }
  const double s = static_cast<double>(seconds > 0 ? seconds : 1);
  state.counters["host_sent_B_per_s"] = static_cast<double>(sent(session.Host()) - hostSent) / s;
  state.counters["host_received_B_per_s"] = static_cast<double>(received(session.Host()) - hostReceived) / s;
  state.counters["client_sent_B_per_s"] = static_cast<double>(clientSentAfter - clientSent) / s / kClients;
  state.counters["client_received_B_per_s"] = static_cast<double>(clientReceivedAfter - clientReceived) / s / kClients;
  cGameMode::SetSessionRunning(false);
  cGameMode::SetRole(cGameMode::ROLE_SINGLE);
}
BENCHMARK(BM_NetTrafficCrossroads200Armies)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace QM_FILE_LOCAL
