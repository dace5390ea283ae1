// The test's end of a network game between three programs on this computer: each player a
// process of its own (NetworkPlayer.cpp) running the whole game on the null device, worked
// through its window's message queue as a player works it. The fixture gives the players their
// orders, meets them in the host's lobby and holds them to the same game time: every machine
// runs the same frames, then all stop while what each sent before arrives everywhere, and only
// then are their states compared.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Game/Multiplayer/LossyRelay.h"
#include "Game/Multiplayer/NetworkOrders.h"
#include "Game/Objects/GameStateChecksum.h"
#include "Game/Multiplayer/SeparatePrograms.h"
#include "Game/WholeGame/GameDriver.h"

namespace netgame {

class NetworkGame : public ::testing::Test {
protected:
  // Every player given the order; their replies. Fails the test when one fails or ends before
  // it answers: a player waiting on another that has ended would wait in vain.
  std::vector<uint32_t> All(const Order& order, const std::vector<int>& who = {0, 1, 2}) {
    std::vector<uint32_t> values;
    for (int i : who) EXPECT_TRUE(players_[i].Send(order)) << "player " << i;
    for (int i : who) {
      Reply reply;
      if (!players_[i].Receive(&reply, [this, &who] { return Live(who); })) {
        ADD_FAILURE() << "player " << i << " did not answer order " << order.op << Ended();
        values.push_back(0);
        continue;
      }
      EXPECT_TRUE(reply.ok) << reply.text;
      values.push_back(reply.value);
    }
    return values;
  }
  uint32_t One(int i, const Order& order) { return All(order, {i}).front(); }
  bool AllLive() const { return Live({0, 1, 2}); }
  // The players whose programs run, whether or not their games go on.
  std::vector<int> Running() const {
    std::vector<int> running;
    for (int i = 0; i < kPlayers; ++i)
      if (players_[i].Lives()) running.push_back(i);
    return running;
  }
  // The players named all run: one whose program has ended answers nothing.
  bool Live(const std::vector<int>& who) const {
    return std::all_of(who.begin(), who.end(), [this](int i) { return players_[i].Lives(); });
  }
  // The players that have ended, as a clause of a failure.
  std::string Ended() const {
    std::string ended;
    for (int i = 0; i < kPlayers; ++i)
      if (!players_[i].Lives()) ended += " " + std::to_string(i);
    return ended.empty() ? "" : "; ended: player" + ended;
  }
  // An order that runs frames on one machine alone; the others then run as many, so that all
  // stand at the same game time again.
  uint32_t OnOne(int i, const Order& order) {
    const uint32_t value = One(i, order);
    const std::vector<uint32_t> clocks = All({kClock, 0, 0});
    const uint32_t latest = *std::max_element(clocks.begin(), clocks.end());
    for (int other = 0; other < kPlayers; ++other)
      if (clocks[size_t(other)] < latest)
        One(other, {kRun, static_cast<int32_t>((latest - clocks[size_t(other)]) / GameDriver::kStep), 0});
    return value;
  }
  // A player's answer in words.
  std::string TextOf(int i, const Order& order) {
    Reply reply;
    if (!players_[i].Send(order) || !players_[i].Receive(&reply, [this] { return AllLive(); })) {
      ADD_FAILURE() << "player " << i << " did not answer order " << order.op;
      return {};
    }
    EXPECT_TRUE(reply.ok) << reply.text;
    return reply.text;
  }
  // Frames on every machine, a game second at a time: no machine waits for the others long
  // enough for its peers to take its silence for a lost line.
  void Run(int32_t frames, const std::vector<int>& who = {0, 1, 2}) {
    for (int32_t done = 0; done < frames && !HasFailure(); done += kSecond)
      All({kRun, std::min(kSecond, frames - done), 0}, who);
  }

  // The players started and met in the host's lobby, each on its row, the game started.
  enum Line { kDirect, kThroughRelay };
  void Meet(Line line = kDirect, int32_t victory = 0) {
    for (int i = 0; i < kPlayers; ++i)
      ASSERT_TRUE(players_[i].Start(kPlayerCase, i == 0 ? "host" : "client" + std::to_string(i)));
    const uint32_t port = One(0, {kHost, victory, 0});
    ASSERT_FALSE(HasFailure());
    hostPort_ = static_cast<uint16_t>(port);
    uint16_t relayPort = 0;
    if (line == kThroughRelay) {
      relay_ = std::make_unique<LossyRelay>(hostPort_, 142);
      relayPort = relay_->Port();
      ASSERT_NE(relayPort, 0);
    }
    // The host serves its lobby until all are ready; the two join one after the other, each
    // then waiting in the lobby, and all meet in the level.
    ASSERT_TRUE(players_[0].Send({kStart, 0, 0}));
    for (int i = 1; i < kPlayers; ++i) {
      ASSERT_EQ(One(i, {kJoin, relayPort != 0 ? relayPort : hostPort_, i}), 1u);
      ASSERT_TRUE(players_[i].Send({kStart, 0, 0}));
    }
    for (int i = 0; i < kPlayers; ++i) {
      Reply reply;
      ASSERT_TRUE(players_[i].Receive(&reply, [this] { return AllLive(); }))
          << "player " << i << " never reached the level";
      ASSERT_TRUE(reply.ok) << reply.text;
      sides_.push_back(reply.value);
    }
  }

  // Every machine at the same game time with all that was sent before arrived everywhere: two
  // rounds of markers, as a request that reaches the host in the first may be answered in it.
  std::vector<uint32_t> Checksums(const std::vector<int>& who = {0, 1, 2}) {
    All({kDrain, 0, 0}, Running());
    All({kDrain, 0, 0}, Running());
    return All({kChecksum, 0, 0}, who);
  }

  // The state of every machine named (all by default: one whose game has ended no longer follows
  // the others) the same as the others'; where not, the objects that differ, named with what
  // each machine holds under the id.
  static bool AllSame(const std::vector<uint32_t>& values) {
    return std::adjacent_find(values.begin(), values.end(), std::not_equal_to<uint32_t>()) == values.end();
  }
  void ExpectInStep(const std::string& when, const std::vector<int>& who = {0, 1, 2}) {
    const std::vector<uint32_t> sums = Checksums(who);
    if (AllSame(sums)) return;
    const std::vector<uint32_t> highest = All({kHighestId, 0, 0}, who);
    std::string differing;
    int shown = 0;
    for (int32_t id = 0; id <= int32_t(*std::max_element(highest.begin(), highest.end())) && shown < 8; ++id) {
      const std::vector<uint32_t> object = All({kObjectSum, id, 0}, who);
      if (AllSame(object)) continue;
      ++shown;
      differing += "\n  object " + std::to_string(id) + ":";
      for (uint32_t is : All({kObjectIs, id, 0}, who))
        differing +=
            is == kNoObject ? " none" : " type " + std::to_string(is >> 8) + " side " + std::to_string(is & 0xFF) + ";";
      differing += DifferingFields(id, who);
    }
    std::string columns;
    for (int i : who)
      columns += std::string(columns.empty() ? "" : ", ") + (i == 0 ? "host" : "client " + std::to_string(i));
    ADD_FAILURE() << when << ": the machines' states differ (in the order " << columns << ")" << differing;
  }

  // The fields of an object's shared record in which the machines differ, each with what every
  // machine holds there: the game's own desync report over each machine's record.
  std::string DifferingFields(int32_t id, const std::vector<int>& who) {
    const std::vector<uint32_t> counts = All({kDumpLine, id, 0}, who);
    std::vector<std::string> machines, dumps;
    for (size_t m = 0; m < who.size() && !HasFatalFailure(); ++m) {
      machines.push_back(who[m] == 0 ? "host" : "client " + std::to_string(who[m]));
      std::string dump;
      for (int32_t line = 0; line < int32_t(counts[m]) && !HasFatalFailure(); ++line)
        dump += TextOf(who[m], {kDumpLine, id, line}) + "\n";
      dumps.push_back(dump);
    }
    const std::string report = DesyncReport(id, machines, dumps);
    return report.empty() ? "\n    (no printed field differs: a kind's own fields do)" : "\n" + report;
  }

  void TearDown() override {
    for (separate::PlayerProcess& p : players_) p.Kill();
  }

  // A third of a game minute, and a second, at the driver's step.
  static constexpr int32_t kFrames = 1000;
  static constexpr int32_t kSecond = 50;

  separate::PlayerProcess players_[kPlayers];
  uint16_t hostPort_ = 0;
  std::vector<uint32_t> sides_;
  std::unique_ptr<LossyRelay> relay_;
};

}  // namespace netgame
