// What a network game costs each player's line, and how soon an order acts on every machine: the
// ten-minute game between three programs on this computer, played to its end. The host opens
// Crossroads for annihilation and two players join through the screens; the clients' armies march
// on the host's town, the host's forces raze the clients' start buildings (a new force every
// three minutes from the eighth), as the network plays play it. Each player is a program of its
// own, the plays' network player, worked through its window as a player works it; the machines
// run a game second at a time and wait for each other between seconds.
//
// Printed beside references measured in the same run: the bytes per game second each machine
// sent and received over the whole game, beside those of the game's first ten seconds, in which
// the level stood with no order given; and the game time from each player's first order to its
// army's first step on every machine, beside the host's own order's on the host, which crosses
// no line.
//
// The host listens on a free port, so the benchmark may run beside the network plays; what they
// take of the processor slows its wall clock, not its figures, which count game time.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Game/Multiplayer/NetworkGameDriver.h"

namespace QM_FILE_LOCAL {

using namespace netgame;

// The shared driver, whose first failure stops the game; the plays judge what it does, the
// benchmark only measures it.
class NetworkGameMeasure : public NetworkGameDriver {
public:
  explicit NetworkGameMeasure(const std::string& program) : NetworkGameDriver(program) {}

  const std::string& Error() const { return error_; }

  // The game from the level's start to its end, with the network plays' orders.
  void PlayToTheEnd() {
    minutes_ = Play();
    sent_ = All({kTraffic, 0, 0}, Running());
    received_ = All({kTraffic, 1, 0}, Running());
    seconds_ = One(0, {kClock, 0, 0}) / 1000.0;
  }

  // Bytes per game second over the game, and over the standing level.
  double Sent(int m) const { return Rate(sent_, m, seconds_); }
  double Received(int m) const { return Rate(received_, m, seconds_); }
  double IdleSent(int m) const { return Rate(StandingSent(), m, kStandingSeconds); }
  double IdleReceived(int m) const { return Rate(StandingReceived(), m, kStandingSeconds); }
  double Seconds() const { return seconds_; }
  int Minutes() const { return minutes_; }
  // Game ms from the player's first order to its army's first step on the machine; -1 unknown.
  int32_t Delay(int player, int machine) const {
    return StepDelay(player).size() == kPlayers ? StepDelay(player)[size_t(machine)] : -1;
  }

protected:
  void Failed(const std::string& why) override {
    if (error_.empty()) error_ = why;
  }
  bool Stopped() const override { return !error_.empty(); }

private:
  static double Rate(const std::vector<uint32_t>& bytes, int m, double seconds) {
    return bytes.size() == kPlayers && seconds > 0 ? bytes[size_t(m)] / seconds : 0.0;
  }

  std::string error_;
  std::vector<uint32_t> sent_, received_;
  double seconds_ = 0;
  int minutes_ = 0;
};

void BM_NetworkGameBetweenThreePrograms(benchmark::State& state) {
#ifndef QM_PLAYER_PROGRAM
  state.SkipWithError("no network player: build the plays in this tree (QM_PLAYS) or name their tree (QM_PLAYS_TREE)");
#else
  const std::string program = QM_PLAYER_PROGRAM;
  if (access(program.c_str(), X_OK) != 0) {
    state.SkipWithError(("no network player at " + program).c_str());
    return;
  }
  NetworkGameMeasure game(program);
  for (auto _ : state) {
    if (game.Meet(NetworkGameDriver::kDirect, NetworkGameDriver::kAnnihilation)) game.PlayToTheEnd();
  }
  if (!game.Error().empty()) {
    state.SkipWithError(("the game stopped: " + game.Error()).c_str());
    return;
  }
  const char* who[kPlayers] = {"host", "client 1", "client 2"};
  std::printf("The network game over %.0f game seconds (%d game minutes played):\n", game.Seconds(), game.Minutes());
  std::printf("  bytes per game second, sent and received; the standing level's in brackets\n");
  for (int m = 0; m < kPlayers; ++m)
    std::printf("    %-8s sent %6.0f (%4.0f)  received %6.0f (%4.0f)\n", who[m], game.Sent(m), game.IdleSent(m),
                game.Received(m), game.IdleReceived(m));
  std::printf("  game ms from a player's first order to its army's first step, on host, client 1, client 2\n");
  for (int player = 0; player < kPlayers; ++player)
    std::printf("    %-8s's order: %5d %5d %5d\n", who[player], game.Delay(player, 0), game.Delay(player, 1),
                game.Delay(player, 2));
  state.counters["host_sent_Bps"] = game.Sent(0);
  state.counters["host_received_Bps"] = game.Received(0);
  state.counters["client_sent_Bps"] = (game.Sent(1) + game.Sent(2)) / 2;
  state.counters["client_received_Bps"] = (game.Received(1) + game.Received(2)) / 2;
  state.counters["standing_host_sent_Bps"] = game.IdleSent(0);
  state.counters["standing_client_received_Bps"] = (game.IdleReceived(1) + game.IdleReceived(2)) / 2;
  // The reference: an order of the host's own on the host crosses no line.
  state.counters["host_order_on_host_ms"] = game.Delay(0, 0);
  state.counters["host_order_on_clients_ms"] = (game.Delay(0, 1) + game.Delay(0, 2)) / 2.0;
  state.counters["client_order_on_host_ms"] = (game.Delay(1, 0) + game.Delay(2, 0)) / 2.0;
  state.counters["client_order_on_its_machine_ms"] = (game.Delay(1, 1) + game.Delay(2, 2)) / 2.0;
#endif
}
BENCHMARK(BM_NetworkGameBetweenThreePrograms)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace QM_FILE_LOCAL
