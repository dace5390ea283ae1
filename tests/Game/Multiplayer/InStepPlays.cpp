// A network game between three programs on this computer: each a process of its own running the
// whole game on the null device, worked through its window's message queue as a player works it.
// The host opens a game on Crossroads, the two others find it at 127.0.0.1 and join, each takes
// a side and says it is ready, the host starts, the scenario travels; then the three play on
// one clock. The test holds the players to the same game time: every machine runs the same
// frames, then all stop while what each sent before arrives everywhere, and only then are their
// states compared. Like the other plays these run the optimised programs: three programs under the
// sanitizers, minutes of game together, took a core for four minutes, while the messages' checks
// and the departures run sanitized in the network tests on the game's own machines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "Game/Multiplayer/NetworkGame.h"

#ifdef QM_GAME_DIR

namespace QM_FILE_LOCAL {

using namespace netgame;

class InStepPlays : public NetworkGame {
protected:
  // Each machine says a line in the chat and sends its first army off by mouse; the game runs
  // a third of a minute. Every machine then shows the three lines once each, holds every moved
  // army where the others hold it, and has the state the others have, as it had while the armies
  // walked.
  void PlayInStep() {
    EXPECT_NE(sides_[0], sides_[1]);
    EXPECT_NE(sides_[1], sides_[2]);
    EXPECT_NE(sides_[0], sides_[2]);
    ExpectInStep("as the level starts");

    All({kChat, 0, 0});
    Checksums();
    EXPECT_EQ(All({kChatSeen, 0, 0}), std::vector<uint32_t>(kPlayers, kPlayers))
        << "every machine shows each greeting once";

    const std::vector<uint32_t> moved = All({kMove, 0, 0});
    std::vector<uint32_t> from;
    for (int i = 0; i < kPlayers; ++i) from.push_back(One(i, {kCellOf, static_cast<int32_t>(moved[size_t(i)]), 0}));
    // On their way each army's order is its own machine's alone; what the others see of it agrees.
    Run(2 * kSecond);
    ExpectInStep("while the armies walk");
    Run(kFrames - 2 * kSecond);
    ExpectInStep("after the moves");
    for (int i = 0; i < kPlayers; ++i) {
      const std::vector<uint32_t> cells = All({kCellOf, static_cast<int32_t>(moved[size_t(i)]), 0});
      EXPECT_NE(cells[size_t(i)], from[size_t(i)]) << "player " << i << "'s army moved";
      EXPECT_EQ(cells[0], cells[1]) << "player " << i << "'s army";
      EXPECT_EQ(cells[0], cells[2]) << "player " << i << "'s army";
    }
  }
};

TEST_F(InStepPlays, ThreeProgramsMeetThroughTheScreensAndPlayInStep) {
  ASSERT_NO_FATAL_FAILURE(Meet());
  PlayInStep();

  // Each machine orders an army in its start building: when it is trained (twenty seconds) it
  // stands on every machine, and enters its garrison there; the states still agree.
  std::vector<uint32_t> armies;
  for (uint32_t side : sides_) armies.push_back(One(0, {kArmies, static_cast<int32_t>(side), 0}));
  All({kRecruit, 0, 0});
  Run(kFrames + kFrames / 2);
  ExpectInStep("after the training");
  for (size_t i = 0; i < sides_.size(); ++i) {
    const std::vector<uint32_t> now = All({kArmies, static_cast<int32_t>(sides_[i]), 0});
    EXPECT_EQ(now[0], armies[i] + 1) << "side " << sides_[i] << " has the army it trained";
    EXPECT_EQ(now, std::vector<uint32_t>(kPlayers, now[0])) << "side " << sides_[i];
  }

  // The host's first army and the first client's walk to meet below the village between their
  // realms, and the host's attacks the client's once it shows it: the village's guard joins in,
  // and every machine holds the same fight.
  const uint32_t attacker = OnOne(0, {kWalkTo, 97 * 65536 + 36, 0});
  const uint32_t enemy = OnOne(1, {kWalkTo, 103 * 65536 + 36, 0});
  auto apart = [&] {
    const uint32_t a = One(0, {kCellOf, static_cast<int32_t>(attacker), 0});
    const uint32_t e = One(0, {kCellOf, static_cast<int32_t>(enemy), 0});
    return std::max(std::abs(int(a >> 16) - int(e >> 16)), std::abs(int(a & 0xFFFF) - int(e & 0xFFFF)));
  };
  auto met = [&] { return apart() <= 8 && One(0, {kShows, static_cast<int32_t>(enemy), 0}) == 1; };
  for (int second = 0; second < 120 && !met() && !HasFatalFailure(); ++second) Run(kSecond);
  ASSERT_TRUE(met()) << "the armies never met";
  ExpectInStep("as the armies meet");
  EXPECT_EQ(OnOne(0, {kAttack, static_cast<int32_t>(enemy), 0}), enemy);
  Run(3 * kSecond);
  ExpectInStep("in the fight");
  Run(10 * kSecond);
  ExpectInStep("later in the fight");

  // The first client's player sets a building down beside its start building, as a player does
  // with the buildings page and the mouse: the host builds it, and it stands on every machine.
  const int32_t builder = static_cast<int32_t>(sides_[1]);
  const uint32_t standing = One(0, {kBuildings, builder, 0});
  OnOne(1, {kPlace, 0, 0});
  // The host's word that the building stands may reach a client after its last frame, where no
  // step has built it up to the host's time yet: the game runs on until every machine holds it,
  // then a second more, in which each steps it as the others do.
  const std::vector<uint32_t> built(kPlayers, standing + 1);
  for (int tenth = 0; tenth < 100 && All({kBuildings, builder, 0}) != built && !HasFatalFailure(); ++tenth)
    Run(kSecond / 10);
  EXPECT_EQ(All({kBuildings, builder, 0}), built) << "the client's building stands on every machine";
  Run(kSecond);
  ExpectInStep("after a client's building");

  // The second client's ambassadors at the host's town offer an alliance on the diplomacy screen;
  // the host's player is asked and says yes, and every machine holds the two sides allied.
  const int32_t town = static_cast<int32_t>(One(0, {kBuildingOf, static_cast<int32_t>(sides_[0]), 0}));
  const int32_t host = static_cast<int32_t>(sides_[0]), asker = static_cast<int32_t>(sides_[2]);
  EXPECT_EQ(One(2, {kStation, town, 2}), 2u);
  EXPECT_EQ(OnOne(2, {kOffer, town, 0}), 1u);
  Checksums();
  EXPECT_EQ(One(1, {kAnswer, 1, 0}), 0u) << "only the owner's player is asked";
  EXPECT_EQ(One(2, {kAnswer, 1, 0}), 0u) << "only the owner's player is asked";
  EXPECT_EQ(OnOne(0, {kAnswer, 1, 0}), 1u) << "the owner's player is asked";
  Checksums();
  EXPECT_EQ(All({kAllied, asker, host}), std::vector<uint32_t>(kPlayers, 1u));
  EXPECT_EQ(All({kAllied, host, asker}), std::vector<uint32_t>(kPlayers, 1u));
  ExpectInStep("after the alliance");
}

TEST_F(InStepPlays, OverALossyLineTheGameGoesOnInStep) {
  // The relay stands in front of a port the host has yet to open: the host's port is known only
  // once it hosts, so the relay is made then, before anyone joins.
  ASSERT_NO_FATAL_FAILURE(Meet(kThroughRelay));
  ASSERT_NE(relay_, nullptr);
  relay_->SetLine(0.05, 50, 150);
  PlayInStep();
  EXPECT_GT(relay_->Dropped(), 0u) << "the line lost datagrams";
}

}  // namespace QM_FILE_LOCAL

#endif
