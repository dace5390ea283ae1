// A whole network game between three programs on this computer, to its end: the host opens
// Crossroads for annihilation, the two others join through the screens, and the three play more
// than ten game minutes with orders on every machine (chat, recruiting, moves, attacks), their
// states compared every game minute. The host's armies raze the clients' start buildings while
// the clients' armies march on the host's town, strike there and die there as the host sees them;
// the game ends when the clients' sides have nothing left, and every machine shows the same
// outcome on its end-of-game notice and its statistics.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "Game/Multiplayer/NetworkGame.h"

#ifdef QM_GAME_DIR

namespace QM_FILE_LOCAL {

using namespace netgame;

class NetworkGamePlays : public NetworkGame {
protected:
  // A client's army is watched from its first order on.
  void Campaigning(int player, uint32_t id) override {
    if (player != 0 && sent_.count(id) == 0)
      sent_.emplace(id, Sent{player, minute_, One(0, {kCellOf, static_cast<int32_t>(id), 0})});
  }
  void LevelStarted() override { ExpectInStep("as the level starts"); }
  // The chat's greetings, once the level stood.
  void LevelStood() override {
    All({kChat, 0, 0});
    Checksums();
    EXPECT_EQ(All({kChatSeen, 0, 0}), std::vector<uint32_t>(kPlayers, kPlayers)) << "every machine shows each greeting";
  }
  void MinuteRan(int minute) override {
    minute_ = minute;
    WatchClientsArmies();
  }
  // The host's game ends with the last client's: then no two machines are left to compare.
  void MinuteEnded(int minute, const std::vector<int>& playing) override {
    playing_ = playing;
    if (playing.size() > 1) ExpectInStep("after game minute " + std::to_string(minute), playing);
  }

  // The clients' armies as the host sees them, once a game minute: an army its machine sent that
  // stands on one cell on the host, alive, for five minutes without a strike is stalled there (the
  // host's steps once obeyed an order in its copy of the army that no machine carried out). Which
  // armies struck on the host, by client.
  void WatchClientsArmies() {
    for (auto& [id, sent] : sent_) {
      const uint32_t fought = One(0, {kFought, static_cast<int32_t>(id), 0});
      if (fought & 1u) struck_[sent.client] = true;
      const uint32_t cell = One(0, {kCellOf, static_cast<int32_t>(id), 0});
      if (cell != sent.cell || (fought & 1u) || !(fought & 2u)) {
        sent.cell = cell;
        sent.since = minute_;
      } else if (minute_ - sent.since >= 5 && !sent.told) {
        sent.told = true;
        ADD_FAILURE() << "client " << sent.client << "'s army " << id << " stood on cell " << (cell >> 16) << ","
                      << (cell & 0xFFFF) << " on the host from game minute " << sent.since << " to " << minute_;
      }
    }
  }

  // The game from the level's start to its end, with the driver's orders; the first difference
  // ends the play, naming the objects that differ and which machine holds what. Most games end
  // between the eleventh and the fourteenth minute; one that never ends says what the clients'
  // sides still hold.
  void PlayToTheEnd() {
    const int minute = Play();
    const std::vector<int>& playing = playing_;
    ASSERT_FALSE(HasFailure()) << "the machines parted after game minute " << minute;
    PrintFigures(StandingSent(), StandingReceived(), kStandingSeconds);
    EXPECT_GE(minute, 10) << "the game ran ten game minutes";
    if (!playing.empty() && playing != std::vector<int>{0}) {
      std::string left;
      for (int client = 1; client < kPlayers; ++client) {
        const int32_t side = static_cast<int32_t>(sides_[size_t(client)]);
        left += " client " + std::to_string(client) + ": " + std::to_string(One(0, {kArmies, side, 0})) + " armies, " +
                std::to_string(One(0, {kBuildings, side, 0})) + " buildings;";
      }
      FAIL() << "the clients' sides were not annihilated in " << minute << " game minutes; the host holds" << left;
    }

    // One client's armies may all fall to the host's force or the town's garrison before their
    // first strike (in one run the first client's did, its road crossing the host's force's); the
    // clients' armies together strike.
    EXPECT_TRUE(struck_[1] || struck_[2]) << "no army of a client struck where the host sees it";

    // Every machine shows the end: the host's side won, both clients' lost.
    const std::vector<uint32_t> notices = All({kNotice, 0, 0});
    EXPECT_EQ(notices[0], 1u + 2u + 256u * (sides_[0] + 1)) << TextOf(0, {kNotice, 0, 0});
    for (int client = 1; client < kPlayers; ++client)
      EXPECT_EQ(notices[size_t(client)] & 3u, 1u) << "client " << client << ": " << TextOf(client, {kNotice, 0, 0});
    EXPECT_EQ(All({kStatistics, 0, 0}), (std::vector<uint32_t>{3u, 1u, 1u}))
        << "the statistics of a won and two lost games";
  }

  // What the line carried and how soon orders acted, printed for the network figures: the bytes
  // per game second each machine sent and received over the whole game, beside those of the
  // first game seconds, in which the level stood with no order given; the game time from a
  // client's order to its army's first step on each machine, beside the host's own order's.
  void PrintFigures(const std::vector<uint32_t>& idleSent, const std::vector<uint32_t>& idleReceived,
                    uint32_t idleSeconds) {
    const std::vector<uint32_t> sent = All({kTraffic, 0, 0}, Running());
    const std::vector<uint32_t> received = All({kTraffic, 1, 0}, Running());
    if (sent.size() != kPlayers || received.size() != kPlayers) return;
    const double seconds = One(0, {kClock, 0, 0}) / 1000.0;
    std::string figures = "network figures over " + std::to_string(static_cast<int>(seconds)) + " game seconds:";
    for (size_t m = 0; m < kPlayers; ++m) {
      const std::string who = m == 0 ? "host" : "client " + std::to_string(m);
      char line[200];
      std::snprintf(line, sizeof line, "\n  %s: sent %.0f B/s, received %.0f B/s (level standing: %.0f, %.0f)",
                    who.c_str(), sent[m] / seconds, received[m] / seconds, double(idleSent[m]) / idleSeconds,
                    double(idleReceived[m]) / idleSeconds);
      figures += line;
    }
    for (int player = 0; player < kPlayers; ++player) {
      const std::vector<int32_t>& delay = StepDelay(player);
      if (delay.empty()) continue;
      figures += "\n  " + std::string(player == 0 ? "the host's" : "client " + std::to_string(player) + "'s") +
                 " order to the first step:";
      for (size_t m = 0; m < kPlayers; ++m)
        figures += std::string(m == 0 ? " host " : ", client " + std::to_string(m) + " ") + std::to_string(delay[m]) +
                   " ms (" + std::to_string(delay[m] / int32_t(GameDriver::kStep)) + " frames)";
    }
    std::printf("%s\n", figures.c_str());
    RecordProperty("network_figures", figures);
  }

  struct Sent {
    int client;
    int since;
    uint32_t cell;
    bool told = false;
  };
  std::map<uint32_t, Sent> sent_;
  bool struck_[kPlayers] = {};
  int minute_ = 0;
  // The machines whose game went on at the last minute's end.
  std::vector<int> playing_ = {0, 1, 2};
};

TEST_F(NetworkGamePlays, TenMinutesBetweenThreeProgramsEndInAnnihilationAlike) {
  ASSERT_NO_FATAL_FAILURE(Meet(kDirect, kAnnihilation));
  PlayToTheEnd();
}

// The same game to its end over a bad line: every datagram either way may be lost (one in
// twenty), and the rest arrive 50 to 150 ms late and out of order.
TEST_F(NetworkGamePlays, OverALossyLineTheGameIsPlayedToItsEndAlike) {
  ASSERT_NO_FATAL_FAILURE(Meet(kThroughRelay, kAnnihilation));
  ASSERT_NE(relay_, nullptr);
  relay_->SetLine(0.05, 50, 150);
  PlayToTheEnd();
  EXPECT_GT(relay_->Dropped(), 0u) << "the line lost datagrams";
}

// A client that leaves mid-game: its program closes, as a player quits. The host drops it from
// the session, and on both machines left its side passes to the computer; the two play on in
// step, and the leaver's side stays in the game.
TEST_F(NetworkGamePlays, AClientThatLeavesMidGameHandsItsSideToTheComputerAndTheOthersPlayOn) {
  ASSERT_NO_FATAL_FAILURE(Meet(kDirect, kAnnihilation));
  for (int client = 1; client < kPlayers; ++client) EXPECT_GE(OnOne(client, {kRecruit, 1, 0}), 1u);
  Run(kMinute);
  ExpectInStep("before the leaving");
  const int32_t leaver = static_cast<int32_t>(sides_[2]);
  const std::vector<int> left = {0, 1};
  EXPECT_EQ(All({kComputer, leaver, 0}, left), (std::vector<uint32_t>{0u, 0u})) << "the side is its player's";

  players_[2].Kill();
  // The host learns of the leaving from the session (at worst once the line has been silent for
  // the session's time-out), then tells the other. The bound, ten game minutes, only ends a run
  // that never gets there.
  std::vector<uint32_t> computer;
  for (int second = 0; second < 600 && !HasFailure(); ++second) {
    computer = All({kComputer, leaver, 0}, left);
    if (computer == std::vector<uint32_t>{3u, 3u}) break;
    Run(kSecond, left);
  }
  // Every machine holds the side as a computer's, with its computer player; only the host's
  // thinks, as for any computer side.
  EXPECT_EQ(computer, (std::vector<uint32_t>{3u, 3u})) << "on both machines the side is the computer's";

  // The two play on, and the computer's side with them.
  EXPECT_EQ(All({kNotice, 0, 0}, left), (std::vector<uint32_t>{0u, 0u})) << "no game ended";
  Run(kMinute, left);
  ExpectInStep("a minute after the leaving", left);
  EXPECT_GE(One(0, {kBuildings, leaver, 0}), 1u) << "the leaver's side stays in the game";
}

}  // namespace QM_FILE_LOCAL

#endif
