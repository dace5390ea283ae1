// The army's commands: queued orders and their lines, spell cool-downs, the attack range, the
// turn of a cell about another, the start of a garrison, and a dismissal decided by the host.
#include <cmath>

#include "ArmyFixture.h"
#include "Game/Armies/cActivateOrder.h"
#include "Game/Armies/cAttackOrder.h"
#include "Game/Armies/cGarrisonOrder.h"
#include "Game/Armies/cSpellCastOrder.h"
#include "Game/GameData/cMapObjectActive.h"
#include "Game/Multiplayer/NetMachines.h"
#include "Game/GameData/SpellManager.h"
#include "Platform/win32/Win32Time.h"

namespace QM_FILE_LOCAL {

// Gives commands to armies from the fixture and reads back the queue, status fields, attack range
// or network messages that result. The order tests call the army's Queue methods and inspect
// m_orders; the cool-down and range tests first set the clock, spells, stats or attack list that
// the answer depends on. The garrison and dismissal test changes machine with Use, so the same
// call acts or merely asks depending on the role in force. Clock, spell manager and game mode are
// shared state: TearDown undoes the first two, and the last test stops its session itself.
const int16_t kCity = 2020;

class CommandsTest : public ArmyFixture {
protected:
  // Runs after each test here, so neither a frozen clock nor an added spell reaches the next one.
  void TearDown() override {
    win32::FreezeTimeGetTime(false);
    SpellManager::DestroyInstance();
    ArmyFixture::TearDown();
  }
};

TEST_F(CommandsTest, OrdersGoInFrontReplaceOrAppendAndShowTheirLinesFor800Ms) {
  cArmyInstance* army = PlacedArmy(0, 10, 10);
  cArmyInstance* other = PlacedArmy(0, 30, 10);
  // With the clock frozen, timeGetTime gives the checks the same value the army read, so the 800
  // ms can be compared exactly.
  win32::FreezeTimeGetTime(true);
  const int32_t before = army->m_orderLinesUntil;
  // The fourth argument asks for the order lines. It is false here, so the line time stays as it
  // was; the guard order passes true and moves it 800 ms ahead.
  army->QueueMoveOrder(20, 20, cOrderQueue::ADD_APPEND, false, true);
  EXPECT_EQ(army->m_orderLinesUntil, before);
  army->QueueGuardOrder(other->m_id, cOrderQueue::ADD_APPEND, true);
  EXPECT_EQ(army->m_orderLinesUntil, static_cast<int32_t>(timeGetTime() + 800));
  army->QueueGuardAreaOrder(GridPos(5, 6).Packed(), cOrderQueue::ADD_APPEND, false, false);
  EXPECT_EQ(army->m_orders.GetCount(), 3);
  const cOrder* area = army->m_orders.GetOrderOfType(ORDER_GUARD_AREA, true);
  ASSERT_TRUE(area);
  EXPECT_EQ(area->m_oneShot, 0);
  // Only the guard order names this army, so one of three goes and two are left for ADD_REPLACE to
  // clear below.
  EXPECT_EQ(army->RemoveOrdersWithTarget(other->m_id), 1);
  EXPECT_FALSE(army->m_orders.IsOrderType(ORDER_GUARD));
  army->QueueMoveOrder(40, 40, cOrderQueue::ADD_REPLACE, false, true);
  EXPECT_EQ(army->m_orders.GetCount(), 1);
  EXPECT_TRUE(army->m_orders.IsOrderType(ORDER_MOVE));

  army->m_status.m_ordersLocked = 1;
  army->QueueMoveOrder(30, 30, cOrderQueue::ADD_APPEND, false, true);
  EXPECT_EQ(army->m_orders.GetCount(), 1) << "locked orders refuse a command";
  army->QueueMoveOrderNoReplace(30, 30, cOrderQueue::ADD_APPEND, false, true);
  EXPECT_EQ(army->m_orders.GetCount(), 2) << "but not this one";
}

TEST_F(CommandsTest, TheOrdersOnAnotherObjectCarryTheirTargetAndNoAttackGoesAtWhatCannotBeHarmed) {
  cArmyInstance* army = PlacedArmy(0, 10, 10);
  cArmyInstance* enemy = PlacedArmy(1, 40, 40);
  win32::FreezeTimeGetTime(true);
  army->QueueAttackOrder(enemy->m_id, cOrderQueue::ADD_APPEND, true, false);
  EXPECT_EQ(army->m_orderLinesUntil, static_cast<int32_t>(timeGetTime() + 800));
  // The test places nothing under ids 77 and 78, yet both orders are queued with them. The attack
  // order is stricter: at the end of this test it refuses an id that names nothing.
  army->QueueGarrisonOrder(77, cOrderQueue::ADD_APPEND, false);
  army->QueueActivateOrder(78, cOrderQueue::ADD_APPEND, false, true);
  army->QueueSpellCastOrder(enemy->m_id, cOrderQueue::ADD_APPEND, 12, 6, false, false);
  ASSERT_EQ(army->m_orders.GetCount(), 4);
  const auto* attack = dynamic_cast<const cAttackOrder*>(army->m_orders.At(0));
  ASSERT_TRUE(attack);
  EXPECT_EQ(attack->GetTargetId(), enemy->m_id);
  EXPECT_EQ(attack->m_targetSide, 1) << "the side the target had when ordered";
  EXPECT_EQ(attack->m_oneShot, 0);
  const auto* garrison = dynamic_cast<const cGarrisonOrder*>(army->m_orders.At(1));
  ASSERT_TRUE(garrison);
  EXPECT_EQ(garrison->GetTargetId(), 77);
  EXPECT_EQ(garrison->m_oneShot, 1) << "kept at its default";
  const auto* activate = dynamic_cast<const cActivateOrder*>(army->m_orders.At(2));
  ASSERT_TRUE(activate);
  EXPECT_EQ(activate->GetTargetId(), 78);
  const auto* cast = dynamic_cast<const cSpellCastOrder*>(army->m_orders.At(3));
  ASSERT_TRUE(cast);
  EXPECT_EQ(cast->GetTargetId(), enemy->m_id);
  EXPECT_EQ(cast->m_spellId, 12);
  EXPECT_EQ(cast->m_range, 6);
  EXPECT_EQ(cast->m_oneShot, 0);

  army->m_orders.Clear();
  // Each of the three attacks meets one obstacle alone: the invincible flag is cleared before the
  // next call, and attacks are switched off only for the last. One order getting through would
  // show in the count.
  enemy->m_invincible = 1;
  army->QueueAttackOrder(enemy->m_id, cOrderQueue::ADD_APPEND, false, true);
  enemy->m_invincible = 0;
  army->QueueAttackOrder(9999, cOrderQueue::ADD_APPEND, false, true);
  army->m_status.m_attackDisabled = 1;
  army->QueueAttackOrder(enemy->m_id, cOrderQueue::ADD_APPEND, false, true);
  EXPECT_EQ(army->m_orders.GetCount(), 0) << "an invincible target, an id naming nothing, attacks off";
}

TEST_F(CommandsTest, ACoolDownOnlyGrowsAndOneOfAnUnknownSpellExpires) {
  cSpellDefinition spell;
  spell.SetName("Mire Bloom");
  // Adding the spell makes its id known to the manager. Id 42 is never added, which is what makes
  // its cool-down expire early.
  const int16_t known = static_cast<int16_t>(SpellManager::GetInstance()->AddSpell(spell));
  cArmyInstance* army = MakeArmy(0);
  Clock(1000);
  // Three calls for one spell leave one entry: 3000 does not lower 5000, and 7000 raises it. Id 42
  // then makes the second entry.
  army->SetSpellCooldown(known, 5000);
  army->SetSpellCooldown(known, 3000);
  army->SetSpellCooldown(known, 7000);
  army->SetSpellCooldown(42, 90000);
  ASSERT_EQ(army->m_spellCooldowns.size(), 2u);
  EXPECT_EQ(army->m_spellCooldowns[0].readyTime, 7000) << "the later time kept";
  army->ExpireSpellCooldowns();
  ASSERT_EQ(army->m_spellCooldowns.size(), 1u) << "an unknown spell's goes though its time is ahead";
  Clock(7001);
  army->ExpireSpellCooldowns();
  EXPECT_TRUE(army->m_spellCooldowns.empty());
  army->SetSpellCooldown(known, 9000);
  army->RemoveSpellCooldown(known);
  // The second call finds no entry and must simply leave the list empty.
  army->RemoveSpellCooldown(known);
  EXPECT_TRUE(army->m_spellCooldowns.empty());
}

TEST_F(CommandsTest, TheAttackRangeIsTheLongestAttackTheArmysLevelAllows) {
  cArmyInstance* army = MakeArmy(0);
  ASSERT_TRUE(army->m_type);
  // The attack list belongs to the army's type, so edits here are not private to this army. The
  // old list goes back at the end, and the checks in between are EXPECTs, which do not leave the
  // test before that.
  std::vector<cAttackDefinition>& attacks = army->m_type->m_attacks.attacks;
  const std::vector<cAttackDefinition> kept = attacks;
  attacks.assign(2, cAttackDefinition());
  army->m_stats.m_level = 1;
  army->m_stats.m_range[cObjectStats::FINAL] = 3;
  army->m_stats.m_rangeMultiplier[cObjectStats::FINAL] = 1.5f;
  army->m_stats.m_rangeAddition[cObjectStats::FINAL] = 2.0f;
  // Multiplier first, then addition: 10 * 1.5 + 2 = 17. The other attack keeps its default
  // checkrange and counts with the army's own range of 3, unscaled, so 17 is the longest.
  attacks[1].checkrange = 10;
  EXPECT_EQ(army->GetAttackRange(), 17);
  attacks[1].require_level = 2;
  EXPECT_EQ(army->GetAttackRange(), 3) << "the own range of the one attack left";
  attacks[0].require_level = 5;
  EXPECT_EQ(army->GetAttackRange(), -1) << "no attack at its level";
  attacks = kept;
}

TEST_F(CommandsTest, ACellTurnsAboutItsCentre) {
  const float pi = 3.14159265f;
  // Fractions are dropped, not rounded: (13, 11) about (10, 10) by pi / 4 lands near (11.41,
  // 12.83) and gives (11, 12). The last case would land at x = -90000, outside int16_t, and is
  // held at -32768 rather than wrapping.
  const struct {
    GridPos cell;
    float angle;
    GridPos centre, turned;
  } cases[] = {
      {{12, 10}, pi / 2, {10, 10}, {10, 12}}, {{12, 10}, 0.0f, {10, 10}, {12, 10}},
      {{12, 10}, pi, {10, 10}, {8, 10}},      {{12, 10}, -pi / 2, {10, 10}, {10, 8}},
      {{13, 11}, pi / 4, {10, 10}, {11, 12}}, {{30000, 0}, pi, {-30000, 0}, {-32768, 0}},
  };
  for (const auto& c : cases) {
    const GridPos got = cArmyInstance::RotateCellAbout(c.cell, c.angle, c.centre);
    EXPECT_EQ(got.x, c.turned.x) << c.cell.x << "," << c.cell.y << " by " << c.angle;
    EXPECT_EQ(got.y, c.turned.y) << c.cell.x << "," << c.cell.y << " by " << c.angle;
  }
}

TEST_F(CommandsTest, GarrisonedArmiesAreToldAndADismissalIsTheHostsToDecide) {
  NetMachine h, c;
  ASSERT_NO_FATAL_FAILURE(HostAndJoin(h, "Hal", c, "Cy"));
  cGameMode::SetSessionRunning(true);
  cArmyInstance* army = PlacedArmy(0, 10, 10);
  cBuildingInstance* city = Table()->CreateCity(kCity, 0, 1);
  ASSERT_TRUE(city);

  h.Use();
  PlayNetworkGame();
  cGameMode::SetLocalSide(0);
  // Gives StartGarrison an action to end: afterwards the army must be idle without a valid path,
  // and the client must have one message 304.
  army->SetAction(ACTION_GARRISON, -1, -1, city);
  army->StartGarrison(city);
  EXPECT_EQ(army->m_action.action, ACTION_IDLE);
  EXPECT_FALSE(army->m_path.IsValid());
  ASSERT_TRUE(Flushed(h, c, {&h, &c}));
  EXPECT_EQ(c.Received(304), 1);

  cArmyInstance* other = PlacedArmy(0, 20, 20);
  c.Use();
  PlayNetworkGame();
  // Called as the client, this only sends 325 to the host. The same call on the same army as the
  // host, below, sets m_remove at once and sends 324 to the client.
  other->RequestRemoval();
  ASSERT_TRUE(Flushed(c, h, {&h, &c}));
  EXPECT_EQ(h.Received(325), 1);
  EXPECT_EQ(other->m_remove, 0) << "nothing changes before the host answers";

  h.Use();
  PlayNetworkGame();
  other->RequestRemoval();
  EXPECT_EQ(other->m_remove, 1);
  ASSERT_TRUE(Flushed(h, c, {&h, &c}));
  EXPECT_EQ(c.Received(324), 1);
  cGameMode::SetSessionRunning(false);

  // In single player there is nobody to ask, so the removal is marked immediately, as on a host.
  cGameMode::SetRole(cGameMode::ROLE_SINGLE);
  cArmyInstance* single = MakeArmy(0);
  single->RequestRemoval();
  EXPECT_EQ(single->m_remove, 1);
}

}  // namespace QM_FILE_LOCAL
