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
// The players take the network game's fixed port: the benchmark runs with no network play or
// test beside it.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "Game/Multiplayer/NetworkOrders.h"
#include "Game/WholeGame/GameDriver.h"

namespace QM_FILE_LOCAL {

using namespace netgame;

constexpr int32_t kSecond = static_cast<int32_t>(1000 / GameDriver::kStep);
constexpr int32_t kMinute = 60 * kSecond;
// The victory list's entries: the map's own, then annihilation.
constexpr int32_t kAnnihilation = 1;
// A game that never ends is cut off here.
constexpr int kMostMinutes = 40;

int32_t Cell(int x, int y) { return x * 65536 + y; }

// The driver of the three players. The first failure stops it: what follows would say nothing.
class NetworkGameDriver {
public:
  explicit NetworkGameDriver(const std::string& program) : program_(program) {}
  ~NetworkGameDriver() {
    for (separate::PlayerProcess& p : players_) p.Kill();
  }
  NetworkGameDriver(const NetworkGameDriver&) = delete;
  NetworkGameDriver& operator=(const NetworkGameDriver&) = delete;

  const std::string& Error() const { return error_; }
  bool Failed() const { return !error_.empty(); }

  // The players started and met in the host's lobby, each on its row, the game started.
  bool Meet() {
    for (int i = 0; i < kPlayers; ++i)
      if (!players_[i].Start(kPlayerCase, i == 0 ? "host" : "client" + std::to_string(i), program_))
        return Fail("player " + std::to_string(i) + " did not start");
    const uint32_t port = One(0, {kHost, kAnnihilation, 0});
    if (Failed()) return false;
    if (!players_[0].Send({kStart, 0, 0})) return Fail("the host took no start");
    for (int i = 1; i < kPlayers && !Failed(); ++i) {
      if (One(i, {kJoin, static_cast<int32_t>(port), i}) != 1u)
        return Fail("client " + std::to_string(i) + " did not join");
      if (!players_[i].Send({kStart, 0, 0})) return Fail("client " + std::to_string(i) + " took no start");
    }
    for (int i = 0; i < kPlayers && !Failed(); ++i) {
      separate::Reply reply;
      if (!players_[i].Receive(&reply, [this] { return Live({0, 1, 2}); }) || !reply.ok)
        return Fail("player " + std::to_string(i) + " never reached the level");
      sides_.push_back(reply.value);
    }
    return !Failed();
  }

  // The game from the level's start to its end, with the network plays' orders.
  void Play() {
    const std::vector<uint32_t> sentBefore = All({kTraffic, 0, 0}), receivedBefore = All({kTraffic, 1, 0});
    Run(10 * kSecond);
    idleSent_ = All({kTraffic, 0, 0});
    idleReceived_ = All({kTraffic, 1, 0});
    for (size_t m = 0; m < kPlayers; ++m) {
      idleSent_[m] -= sentBefore[m];
      idleReceived_[m] -= receivedBefore[m];
    }
    OnOne(0, {kRecruit, 6, 0});
    for (int client = 1; client < kPlayers; ++client) OnOne(client, {kRecruit, 1, 0});

    const int32_t hostTown = Cell(40, 40);
    const int32_t nearLair = Cell(162, 38), nearTown = Cell(38, 162);
    std::vector<int> playing = {0, 1, 2};
    for (minutes_ = 0; minutes_ < kMostMinutes && playing.size() > 1 && !Failed(); ++minutes_) {
      for (int client = 1; client < kPlayers; ++client)
        if (std::find(playing.begin(), playing.end(), client) != playing.end())
          Campaign(client, One(client, {kBuildingOf, static_cast<int32_t>(sides_[0]), 0}), hostTown);
      if (minutes_ >= 7 && minutes_ % 3 == 1) OnOne(0, {kRecruit, 6, 0});
      if (minutes_ >= 2) {
        const uint32_t lair = One(0, {kBuildingOf, static_cast<int32_t>(sides_[1]), 0});
        if (lair != kNoObject)
          Campaign(0, lair, nearLair);
        else if (minutes_ >= 9)
          Campaign(0, One(0, {kBuildingOf, static_cast<int32_t>(sides_[2]), 0}), nearTown);
      }
      Run(kMinute);
      playing = Playing();
      // The host's word of the last defeat may still be on its way to a client.
      for (int waited = 0; waited < 10 && !playing.empty() && playing.front() != 0 && !Failed(); ++waited) {
        All({kDrain, 0, 0});
        Run(kSecond);
        playing = Playing();
      }
    }
    sent_ = All({kTraffic, 0, 0}, Running());
    received_ = All({kTraffic, 1, 0}, Running());
    seconds_ = One(0, {kClock, 0, 0}) / 1000.0;
  }

  // Bytes per game second over the game, and over the standing level.
  double Sent(int m) const { return Rate(sent_, m, seconds_); }
  double Received(int m) const { return Rate(received_, m, seconds_); }
  double IdleSent(int m) const { return Rate(idleSent_, m, 10.0); }
  double IdleReceived(int m) const { return Rate(idleReceived_, m, 10.0); }
  double Seconds() const { return seconds_; }
  int Minutes() const { return minutes_; }
  // Game ms from the player's first order to its army's first step on the machine; -1 unknown.
  int32_t Delay(int player, int machine) const {
    return walkDelay_[player].size() == kPlayers ? walkDelay_[player][size_t(machine)] : -1;
  }

private:
  static double Rate(const std::vector<uint32_t>& bytes, int m, double seconds) {
    return bytes.size() == kPlayers && seconds > 0 ? bytes[size_t(m)] / seconds : 0.0;
  }

  bool Fail(const std::string& why) {
    if (error_.empty()) error_ = why;
    return false;
  }

  bool Live(const std::vector<int>& who) const {
    return std::all_of(who.begin(), who.end(), [this](int i) { return players_[i].Lives(); });
  }
  std::vector<int> Running() const {
    std::vector<int> running;
    for (int i = 0; i < kPlayers; ++i)
      if (players_[i].Lives()) running.push_back(i);
    return running;
  }

  // Every player named given the order; their answers (0 where one failed, which stops the play).
  std::vector<uint32_t> All(const separate::Order& order, const std::vector<int>& who = {0, 1, 2}) {
    std::vector<uint32_t> values(who.size(), 0);
    if (Failed()) return values;
    for (int i : who)
      if (!players_[i].Send(order)) Fail("player " + std::to_string(i) + " took no order " + std::to_string(order.op));
    for (size_t k = 0; k < who.size(); ++k) {
      separate::Reply reply;
      if (!players_[who[k]].Receive(&reply, [this, &who] { return Live(who); })) {
        Fail("player " + std::to_string(who[k]) + " did not answer order " + std::to_string(order.op));
        continue;
      }
      if (!reply.ok) Fail("player " + std::to_string(who[k]) + ": " + reply.text);
      values[k] = reply.value;
    }
    return values;
  }
  uint32_t One(int i, const separate::Order& order) { return All(order, {i}).front(); }

  // An order that runs frames on one machine alone; the others then run as many.
  uint32_t OnOne(int i, const separate::Order& order) {
    const uint32_t value = One(i, order);
    const std::vector<uint32_t> clocks = All({kClock, 0, 0});
    const uint32_t latest = *std::max_element(clocks.begin(), clocks.end());
    for (int other = 0; other < kPlayers; ++other)
      if (clocks[size_t(other)] < latest)
        One(other, {kRun, static_cast<int32_t>((latest - clocks[size_t(other)]) / GameDriver::kStep), 0});
    return value;
  }

  // Frames on every machine, a game second at a time.
  void Run(int32_t frames) {
    for (int32_t done = 0; done < frames && !Failed(); done += kSecond)
      All({kRun, std::min(kSecond, frames - done), 0});
  }

  // The machines whose game goes on.
  std::vector<int> Playing() {
    std::vector<int> playing;
    const std::vector<uint32_t> notices = All({kNotice, 0, 0});
    for (int i = 0; i < kPlayers; ++i)
      if (notices[size_t(i)] == 0) playing.push_back(i);
    return playing;
  }

  // A player's armies on the map, each sent to the cell near its target once, and against the
  // target once its machine shows it there. The player's first order is timed to the army's
  // first step on every machine.
  void Campaign(int player, uint32_t target, int32_t near) {
    if (target == kNoObject || Failed()) return;
    std::map<uint32_t, int>& stage = stage_[player];
    if (target != target_[player]) stage.clear();
    target_[player] = target;
    const bool shown = One(player, {kShows, static_cast<int32_t>(target), 0}) == 1;
    const int32_t armies = static_cast<int32_t>(One(player, {kOnMap, 0, 0}));
    for (int32_t which = 0; which < armies && !Failed(); ++which) {
      const uint32_t id = One(player, {kOwnArmy, 0, which});
      const bool attack = shown && stage[id] < 2;
      if (!attack && stage[id] != 0) continue;
      const bool timed = walkDelay_[player].empty() && which == armies - 1;
      const std::vector<uint32_t> from = timed ? All({kCellOf, static_cast<int32_t>(id), 0}) : std::vector<uint32_t>();
      const uint32_t clock = timed ? One(player, {kClock, 0, 0}) : 0;
      if (attack) {
        stage[id] = OnOne(player, {kAttack, static_cast<int32_t>(target), which}) == target ? 2 : 1;
      } else {
        OnOne(player, {kWalkTo, near, which});
        stage[id] = 1;
      }
      // The right click comes after the three frames that bring the cell or the enemy into view.
      if (timed) walkDelay_[player] = StepDelays(id, from, clock + 3 * GameDriver::kStep);
    }
  }

  // The game time from an order given at `orderedAt` to the army's first step on each machine,
  // the machines run a frame at a time; -1 where it has not stepped in 25 game seconds.
  std::vector<int32_t> StepDelays(uint32_t id, const std::vector<uint32_t>& from, uint32_t orderedAt) {
    std::vector<int32_t> delays(kPlayers, -1);
    for (int frame = 0; frame < 25 * kSecond && !Failed(); ++frame) {
      const std::vector<uint32_t> cells = All({kCellOf, static_cast<int32_t>(id), 0});
      const std::vector<uint32_t> clocks = All({kClock, 0, 0});
      for (size_t m = 0; m < kPlayers; ++m)
        if (delays[m] < 0 && cells[m] != from[m]) delays[m] = static_cast<int32_t>(clocks[m] - orderedAt);
      if (std::all_of(delays.begin(), delays.end(), [](int32_t d) { return d >= 0; })) break;
      All({kRun, 1, 0});
    }
    return delays;
  }

  const std::string program_;
  std::string error_;
  separate::PlayerProcess players_[kPlayers];
  std::vector<uint32_t> sides_;
  std::vector<uint32_t> idleSent_, idleReceived_, sent_, received_;
  double seconds_ = 0;
  int minutes_ = 0;
  std::vector<int32_t> walkDelay_[kPlayers];
  uint32_t target_[kPlayers] = {kNoObject, kNoObject, kNoObject};
  std::map<uint32_t, int> stage_[kPlayers];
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
  NetworkGameDriver game(program);
  for (auto _ : state) {
    if (game.Meet()) game.Play();
  }
  if (game.Failed()) {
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
