#include "Game/Multiplayer/NetworkGameDriver.h"

#include <algorithm>

namespace netgame {

namespace {
int32_t Cell(int x, int y) { return x * 65536 + y; }
}  // namespace

NetworkGameDriver::~NetworkGameDriver() {
  for (separate::PlayerProcess& p : players_) p.Kill();
}

std::vector<uint32_t> NetworkGameDriver::All(const Order& order, const std::vector<int>& who) {
  std::vector<uint32_t> values;
  for (int i : who)
    if (!players_[i].Send(order)) Failed("player " + std::to_string(i) + " took no order " + std::to_string(order.op));
  for (int i : who) {
    Reply reply;
    if (!players_[i].Receive(&reply, [this, &who] { return Live(who); })) {
      Failed("player " + std::to_string(i) + " did not answer order " + std::to_string(order.op) + Ended());
      values.push_back(0);
      continue;
    }
    if (!reply.ok) Failed(reply.text);
    values.push_back(reply.value);
  }
  return values;
}

std::string NetworkGameDriver::TextOf(int i, const Order& order) {
  Reply reply;
  if (!players_[i].Send(order) || !players_[i].Receive(&reply, [this] { return AllLive(); })) {
    Failed("player " + std::to_string(i) + " did not answer order " + std::to_string(order.op));
    return {};
  }
  if (!reply.ok) Failed(reply.text);
  return reply.text;
}

uint32_t NetworkGameDriver::OnOne(int i, const Order& order) {
  const uint32_t value = One(i, order);
  const std::vector<uint32_t> clocks = All({kClock, 0, 0});
  const uint32_t latest = *std::max_element(clocks.begin(), clocks.end());
  for (int other = 0; other < kPlayers; ++other)
    if (clocks[size_t(other)] < latest)
      One(other, {kRun, static_cast<int32_t>((latest - clocks[size_t(other)]) / GameDriver::kStep), 0});
  return value;
}

void NetworkGameDriver::Run(int32_t frames, const std::vector<int>& who) {
  for (int32_t done = 0; done < frames && !Stopped(); done += kSecond)
    All({kRun, std::min(kSecond, frames - done), 0}, who);
}

bool NetworkGameDriver::Live(const std::vector<int>& who) const {
  return std::all_of(who.begin(), who.end(), [this](int i) { return players_[i].Lives(); });
}

std::vector<int> NetworkGameDriver::Running() const {
  std::vector<int> running;
  for (int i = 0; i < kPlayers; ++i)
    if (players_[i].Lives()) running.push_back(i);
  return running;
}

std::string NetworkGameDriver::Ended() const {
  std::string ended;
  for (int i = 0; i < kPlayers; ++i)
    if (!players_[i].Lives()) ended += " " + std::to_string(i);
  return ended.empty() ? "" : "; ended: player" + ended;
}

std::vector<int> NetworkGameDriver::Playing() {
  std::vector<int> playing;
  const std::vector<uint32_t> notices = All({kNotice, 0, 0});
  for (int i = 0; i < kPlayers; ++i)
    if (notices[size_t(i)] == 0) playing.push_back(i);
  return playing;
}

bool NetworkGameDriver::Meet(Line line, int32_t victory) {
  for (int i = 0; i < kPlayers; ++i)
    if (!players_[i].Start(kPlayerCase, i == 0 ? "host" : "client" + std::to_string(i), program_)) {
      Failed("player " + std::to_string(i) + " did not start");
      return false;
    }
  const uint32_t port = One(0, {kHost, victory, 0});
  if (Stopped()) return false;
  hostPort_ = static_cast<uint16_t>(port);
  uint16_t relayPort = 0;
  if (line == kThroughRelay) {
    relay_ = std::make_unique<LossyRelay>(hostPort_, 142);
    relayPort = relay_->Port();
    if (relayPort == 0) {
      Failed("the relay took no port");
      return false;
    }
  }
  // The host serves its lobby until all are ready; the two join one after the other, each then
  // waiting in the lobby, and all meet in the level.
  if (!players_[0].Send({kStart, 0, 0})) {
    Failed("the host took no start");
    return false;
  }
  for (int i = 1; i < kPlayers; ++i) {
    if (One(i, {kJoin, relayPort != 0 ? relayPort : hostPort_, i}) != 1u) {
      Failed("client " + std::to_string(i) + " did not join");
      return false;
    }
    if (!players_[i].Send({kStart, 0, 0})) {
      Failed("client " + std::to_string(i) + " took no start");
      return false;
    }
  }
  for (int i = 0; i < kPlayers; ++i) {
    Reply reply;
    if (!players_[i].Receive(&reply, [this] { return AllLive(); })) {
      Failed("player " + std::to_string(i) + " never reached the level");
      return false;
    }
    if (!reply.ok) {
      Failed(reply.text);
      return false;
    }
    sides_.push_back(reply.value);
  }
  return true;
}

int NetworkGameDriver::Play() {
  LevelStarted();
  const std::vector<uint32_t> sentBefore = All({kTraffic, 0, 0}), receivedBefore = All({kTraffic, 1, 0});
  Run(int32_t(kStandingSeconds) * kSecond);
  standingSent_ = All({kTraffic, 0, 0});
  standingReceived_ = All({kTraffic, 1, 0});
  for (size_t m = 0; m < kPlayers; ++m) {
    standingSent_[m] -= sentBefore[m];
    standingReceived_[m] -= receivedBefore[m];
  }
  LevelStood();

  // The host trains a strike force, each client an army for its garrison.
  Check(OnOne(0, {kRecruit, 6, 0}) >= 1u, "the host trains its force");
  for (int client = 1; client < kPlayers; ++client)
    Check(OnOne(client, {kRecruit, 1, 0}) >= 1u, "client " + std::to_string(client) + " trains an army");

  const int32_t hostTown = Cell(40, 40);
  const int32_t nearLair = Cell(162, 38), nearTown = Cell(38, 162);
  int minute = 0;
  std::vector<int> playing = {0, 1, 2};
  // The first failure ends the play: what follows it says nothing more.
  for (; minute < kMostMinutes && playing.size() > 1 && !Stopped(); ++minute) {
    for (int client = 1; client < kPlayers; ++client)
      if (std::find(playing.begin(), playing.end(), client) != playing.end())
        Campaign(client, One(client, {kBuildingOf, static_cast<int32_t>(sides_[0]), 0}), hostTown);
    if (minute >= 7 && minute % 3 == 1)
      Check(OnOne(0, {kRecruit, 6, 0}) >= 1u, "the host trains a force in minute " + std::to_string(minute));
    if (minute >= 2) {
      const uint32_t lair = One(0, {kBuildingOf, static_cast<int32_t>(sides_[1]), 0});
      if (lair != kNoObject)
        Campaign(0, lair, nearLair);
      else if (minute >= 9)
        Campaign(0, One(0, {kBuildingOf, static_cast<int32_t>(sides_[2]), 0}), nearTown);
    }
    Run(kMinute);
    MinuteRan(minute + 1);
    playing = Playing();
    // The host's game ends with the last client's side, and its word of the defeat may still be
    // on its way to a client whose last frame ran: what was sent arrives, a second at a time.
    for (int waited = 0; waited < 10 && !playing.empty() && playing.front() != 0 && !Stopped(); ++waited) {
      All({kDrain, 0, 0});
      Run(kSecond);
      playing = Playing();
    }
    MinuteEnded(minute + 1, playing);
  }
  return minute;
}

// A player's armies on the map, each sent to the cell near its target once, and against the
// target once its machine shows it there.
void NetworkGameDriver::Campaign(int player, uint32_t target, int32_t near) {
  if (target == kNoObject || Stopped()) return;
  std::map<uint32_t, int>& stage = stage_[player];
  if (target != target_[player]) stage.clear();
  target_[player] = target;
  const bool shown = One(player, {kShows, static_cast<int32_t>(target), 0}) == 1;
  const int32_t armies = static_cast<int32_t>(One(player, {kOnMap, 0, 0}));
  for (int32_t which = 0; which < armies && !Stopped(); ++which) {
    const uint32_t id = One(player, {kOwnArmy, 0, which});
    Campaigning(player, id);
    const bool attack = shown && stage[id] < 2;
    if (!attack && stage[id] != 0) continue;
    // Each player's first order is timed to the army's first step on every machine: the last of
    // the orders given at once, so that no army walks across another before its click.
    const bool timed = walkDelay_[player].empty() && which == armies - 1;
    const std::vector<uint32_t> from = timed ? All({kCellOf, static_cast<int32_t>(id), 0}) : std::vector<uint32_t>();
    const uint32_t clock = timed ? One(player, {kClock, 0, 0}) : 0;
    if (attack) {
      // The click may land on a defender in front of the target: the player attacked all the
      // same, and clicks on the target again the next minute.
      stage[id] = OnOne(player, {kAttack, static_cast<int32_t>(target), which}) == target ? 2 : 1;
    } else {
      const uint32_t sent = OnOne(player, {kWalkTo, near, which});
      Check(sent == id, "player " + std::to_string(player) + " sent army " + std::to_string(sent) + " in place of " +
                            std::to_string(id));
      stage[id] = 1;
    }
    // The right click comes after the three frames that bring the cell or the enemy into view.
    if (timed) walkDelay_[player] = StepDelays(id, from, clock + 3 * GameDriver::kStep);
  }
}

// The game time from an order (given at `orderedAt`) to the army's first step on each machine,
// the machines run a frame at a time; -1 where it has not stepped in 25 game seconds.
std::vector<int32_t> NetworkGameDriver::StepDelays(uint32_t id, const std::vector<uint32_t>& from, uint32_t orderedAt) {
  std::vector<int32_t> delays(kPlayers, -1);
  for (int frame = 0; frame < 25 * kSecond && !Stopped(); ++frame) {
    const std::vector<uint32_t> cells = All({kCellOf, static_cast<int32_t>(id), 0});
    const std::vector<uint32_t> clocks = All({kClock, 0, 0});
    for (size_t m = 0; m < kPlayers; ++m)
      if (delays[m] < 0 && cells[m] != from[m]) delays[m] = static_cast<int32_t>(clocks[m] - orderedAt);
    if (std::all_of(delays.begin(), delays.end(), [](int32_t d) { return d >= 0; })) break;
    All({kRun, 1, 0});
  }
  return delays;
}

}  // namespace netgame
