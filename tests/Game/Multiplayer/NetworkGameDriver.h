// The driver of a network game between three programs on this computer, shared by the plays
// (NetworkGame.h) and the network game's benchmark: it starts the players (NetworkPlayer.cpp),
// gives them their orders, meets them in the host's lobby, holds them to the same game time, and
// plays the ten-minute game of the plays to its end. How a failure is told, and what is checked
// and printed along the way, is its user's: the plays judge the game, the benchmark measures it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Game/Multiplayer/LossyRelay.h"
#include "Game/Multiplayer/NetworkOrders.h"
#include "Game/WholeGame/GameDriver.h"

namespace netgame {

class NetworkGameDriver {
public:
  // A second and a game minute at the driver's step.
  static constexpr int32_t kSecond = static_cast<int32_t>(1000 / GameDriver::kStep);
  static constexpr int32_t kMinute = 60 * kSecond;
  // The victory list's entries: the map's own, then annihilation.
  static constexpr int32_t kAnnihilation = 1;
  // A game that never ends is cut off after so many game minutes.
  static constexpr int kMostMinutes = 40;

  // The players are the program given, or this program started again.
  explicit NetworkGameDriver(std::string program = "") : program_(std::move(program)) {}
  virtual ~NetworkGameDriver();
  NetworkGameDriver(const NetworkGameDriver&) = delete;
  NetworkGameDriver& operator=(const NetworkGameDriver&) = delete;

  // Every player named given the order; their replies (0 where one did not answer). A player
  // that fails the order, or ends before it answers, is a failure: a player waiting on another
  // that has ended would wait in vain.
  std::vector<uint32_t> All(const Order& order, const std::vector<int>& who = {0, 1, 2});
  uint32_t One(int i, const Order& order) { return All(order, {i}).front(); }
  // A player's answer in words.
  std::string TextOf(int i, const Order& order);
  // An order that runs frames on one machine alone; the others then run as many, so that all
  // stand at the same game time again.
  uint32_t OnOne(int i, const Order& order);
  // Frames on every machine named, a game second at a time: no machine waits for the others
  // long enough for its peers to take its silence for a lost line.
  void Run(int32_t frames, const std::vector<int>& who = {0, 1, 2});

  bool AllLive() const { return Live({0, 1, 2}); }
  // The players named all run: one whose program has ended answers nothing.
  bool Live(const std::vector<int>& who) const;
  // The players whose programs run, whether or not their games go on.
  std::vector<int> Running() const;
  // The players that have ended, as a clause of a failure.
  std::string Ended() const;
  // The machines whose game goes on: a machine whose side has lost ends its game and no longer
  // follows the others.
  std::vector<int> Playing();

  // The players started and met in the host's lobby, each on its row, the game started; false
  // after the failure that stopped it.
  enum Line { kDirect, kThroughRelay };
  bool Meet(Line line, int32_t victory);

  // The ten-minute game from the level's start until no two machines play on (or the most
  // minutes have passed, or a failure stopped it): the clients send what they have on the map
  // at the host's town, and against it once they see it; from the third minute the host's force
  // goes against the first client's start building, and from the tenth against the second's, so
  // that the game outlasts ten minutes. Every three minutes from the eighth the host trains
  // another force: a town's garrison wears down a force that comes alone. The minutes played.
  int Play();

  // The bytes each machine's session carried over the standing level's first ten game seconds,
  // in which no order was given.
  static constexpr uint32_t kStandingSeconds = 10;
  const std::vector<uint32_t>& StandingSent() const { return standingSent_; }
  const std::vector<uint32_t>& StandingReceived() const { return standingReceived_; }
  // The game time from each player's first order to its army's first step on each machine
  // (empty while not measured; -1 where it has not stepped in 25 game seconds).
  const std::vector<int32_t>& StepDelay(int player) const { return walkDelay_[player]; }
  const std::vector<uint32_t>& Sides() const { return sides_; }

protected:
  // A failure, and whether one has stopped the play.
  virtual void Failed(const std::string& why) = 0;
  virtual bool Stopped() const = 0;

  // What the user does at the moments of the play. A check that the user makes.
  virtual void Check(bool, const std::string&) {}
  // The level started, before any order.
  virtual void LevelStarted() {}
  // The level stood its first game seconds, before the first army is trained.
  virtual void LevelStood() {}
  // A player's army on the map is about to be given its campaign's orders.
  virtual void Campaigning(int, uint32_t) {}
  // A game minute ran (the first is 1).
  virtual void MinuteRan(int) {}
  // The minute ended with these machines still playing.
  virtual void MinuteEnded(int, const std::vector<int>&) {}

  separate::PlayerProcess players_[kPlayers];
  uint16_t hostPort_ = 0;
  std::vector<uint32_t> sides_;
  std::unique_ptr<LossyRelay> relay_;

private:
  void Campaign(int player, uint32_t target, int32_t near);
  std::vector<int32_t> StepDelays(uint32_t id, const std::vector<uint32_t>& from, uint32_t orderedAt);

  const std::string program_;
  std::vector<uint32_t> standingSent_, standingReceived_;
  std::vector<int32_t> walkDelay_[kPlayers];
  uint32_t target_[kPlayers] = {kNoObject, kNoObject, kNoObject};
  std::map<uint32_t, int> stage_[kPlayers];
};

}  // namespace netgame
