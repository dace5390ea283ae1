// Deaths in a network game: the host decides and tells every player, whose table lets the army go
// from its class-6 list; a client only asks, and asks again only when a second has passed without
// an answer.
#include "ArmyFixture.h"
#include "Game/Multiplayer/DispatchNetMessage.h"
#include "Game/Multiplayer/NetMachines.h"

namespace QM_FILE_LOCAL {

class ArmyNetTest : public ArmyFixture {};

TEST_F(ArmyNetTest, AClientsDyingArmyAsksTheHostOnceThenAfterASecondAndTheHostsDeathReachesEveryone) {
  NetMachine h, c;
  ASSERT_NO_FATAL_FAILURE(HostAndJoin(h, "Hal", c, "Cy"));
  cArmyInstance* army = PlacedArmy(1, 10, 10);
  Table()->m_class6ArmyIds.push_back(army->m_id);  // as a class-6 army is listed
  cGameMode::SetSessionRunning(true);

  c.Use();
  PlayNetworkGame();
  Clock(5000);
  army->Die(nullptr);
  Clock(5500);
  army->Die(nullptr);
  ASSERT_TRUE(Flushed(c, h, {&h, &c}));
  EXPECT_EQ(h.Received(327), 1) << "one request within the second";
  EXPECT_EQ(army->m_alive, 1) << "the client decides nothing";
  EXPECT_EQ(Table()->m_class6ArmyIds.size(), 1u) << "a request is no death";
  Clock(6000);
  army->Die(nullptr);
  ASSERT_TRUE(Flushed(c, h, {&h, &c}));
  EXPECT_EQ(h.Received(327), 2) << "asked again after a second without an answer";

  h.Use();
  PlayNetworkGame();
  army->Die(nullptr);
  EXPECT_EQ(army->m_alive, 0) << "the host kills it at once";
  ASSERT_TRUE(Flushed(h, c, {&h, &c}));
  EXPECT_EQ(c.Received(326), 1);
  c.Use();
  for (const NetMachine::Got& got : std::vector<NetMachine::Got>(c.got))
    if (got.id == 326) DispatchNetMessage(got.sender, got.bytes.data(), static_cast<uint16_t>(got.bytes.size()));
  EXPECT_TRUE(Table()->m_class6ArmyIds.empty()) << "the client's table, whose army has died already";
  cGameMode::SetSessionRunning(false);
}

TEST_F(ArmyNetTest, ABossWhoseSideValuesDrainToZeroIsReportedOncePerSide) {
  NetMachine h, c;
  ASSERT_NO_FATAL_FAILURE(HostAndJoin(h, "Hal", c, "Cy"));
  cArmyInstance* boss = PlacedArmy(8, 10, 10);
  boss->m_stats.m_class = CLASS_DIABLO;
  for (float& v : boss->m_stats.m_healthRegen) v = -5.0f;
  for (float& v : boss->m_stats.m_sideLife) v = 2.0f;
  cGameMode::SetSessionRunning(true);
  h.Use();
  PlayNetworkGame();
  Tick(1000);
  for (int32_t t = 1100; t <= 3000; t += 100) Tick(t);
  ASSERT_TRUE(Flushed(h, c, {&h, &c}));
  EXPECT_EQ(c.Received(337), 8) << "once for each side, not on every tick after";
  for (float v : boss->m_stats.m_sideLife) EXPECT_EQ(v, 0.0f);
  EXPECT_EQ(boss->m_alive, 1) << "its own life is untouched";
  cGameMode::SetSessionRunning(false);
}

}  // namespace QM_FILE_LOCAL
