// The building AI on real buildings and armies of the demo data, on a fake clock: its think
// schedule, letting go of a dead target, what a player's tower and a neutral building do with
// an enemy in sight or one that hits them, the response passed up the attachment chain, and the
// garrisons that stay inside.
#include <gtest/gtest.h>

#include <vector>

#include "../Armies/ArmyFixture.h"
#include "Game/AI/SideManager.h"
#include "Game/AI/cBuildingAI.h"
#include "Game/AI/cVisibleUnitsPool.h"
#include "Game/Armies/UnitGroupManager.h"
#include "Game/Armies/cOrder.h"
#include "Game/GameData/cArmy.h"
#include "Game/GameData/cAttackSet.h"
#include "Game/Objects/cBuildingInstance.h"

namespace QM_FILE_LOCAL {

const int16_t kCity = 2020;

class BuildingAITest : public ArmyFixture {
protected:
  void TearDown() override {
    cVisibleUnitsPool::DestroyInstance();
    SideManager::DestroyInstance();
    ArmyFixture::TearDown();
  }
  // A finished city that sees 10 cells and reaches 8, on the map near (x, y).
  static cBuildingInstance* Tower(int16_t side, int x, int y, InstanceId id = kNoInstance) {
    cBuildingInstance* city = Table()->CreateCity(kCity, side, 1, id);
    EXPECT_NE(city, nullptr);
    EXPECT_TRUE(city->PlaceAt(int16_t(x), int16_t(y)));
    city->m_stats.m_vision[cObjectStats::FINAL] = 10;
    city->m_stats.m_range[cObjectStats::FINAL] = 8;
    return city;
  }
  static cArmyInstance* Unit(int16_t side, GridPos near, int dx, int dy) {
    cArmyInstance* army = MakeArmy(side);
    EXPECT_TRUE(army && army->PlaceAtCell(GridPos(int16_t(near.x + dx), int16_t(near.y + dy)), 1));
    const_cast<cArmy*>(army->ArmyType())->m_canThreatAssess = 1;
    army->m_unitAI.m_nextThink = 90000;
    return army;
  }
  // `count` threat-judging units inside the building.
  static std::vector<cArmyInstance*> Garrison(cBuildingInstance* building, int count) {
    std::vector<cArmyInstance*> units;
    building->m_garrisonBonus = 20;
    for (int i = 0; i < count; ++i) {
      cArmyInstance* unit = MakeArmy(building->m_side);
      const_cast<cArmy*>(unit->ArmyType())->m_canThreatAssess = 1;
      building->GarrisonUnit(unit->m_id);
      EXPECT_EQ(unit->m_garrisonBuildingId, building->m_id);
      unit->m_unitAI.m_nextThink = 90000;
      units.push_back(unit);
    }
    return units;
  }
  // The unit was sent out against the enemy and back in, and woken.
  static bool SentOut(const cArmyInstance* unit, InstanceId enemy, InstanceId building) {
    const cOrder* attack = unit->m_orders.At(0);
    const cOrder* back = unit->m_orders.At(1);
    return unit->m_orders.GetCount() == 2 && attack->m_type == ORDER_ATTACK && attack->GetTargetId() == enemy &&
           attack->m_oneShot == 1 && back->m_type == ORDER_GARRISON && back->GetTargetId() == building &&
           unit->m_unitAI.m_nextThink < 90000;
  }
  static bool AllSentOut(const std::vector<cArmyInstance*>& units, InstanceId enemy, InstanceId building) {
    for (const cArmyInstance* u : units)
      if (!SentOut(u, enemy, building)) return false;
    return true;
  }
  static bool AllInside(const std::vector<cArmyInstance*>& units) {
    for (const cArmyInstance* u : units)
      if (u->m_orders.GetCount() != 0) return false;
    return true;
  }
};

TEST_F(BuildingAITest, ThinksComeEvery184Or200MsPlusThePhaseOfTheId) {
  const struct {
    InstanceId id;
    uint32_t now, next;
  } cases[] = {{30, 1000, 1184}, {31, 1000, 1200}, {44, 0, 424}, {44, 1000, 1408}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "id " << c.id << " at " << c.now);
    cBuildingInstance* city = Table()->CreateCity(kCity, 0, 1, c.id);
    ASSERT_NE(city, nullptr);
    city->m_ai.Think(city, c.now);
    EXPECT_EQ(city->m_ai.m_nextThink, c.next);
    city->m_ai.Think(city, c.next - 1);
    EXPECT_EQ(city->m_ai.m_nextThink, c.next) << "nothing before it is due";
    Table()->DeleteObject(c.id);
  }
}

TEST_F(BuildingAITest, ATowerLetsGoOfATargetThatDiedOrWentAtItsNextThink) {
  for (const bool deleted : {false, true}) {
    SCOPED_TRACE(deleted ? "deleted" : "dead");
    cBuildingInstance* tower = Tower(0, 30, 30);
    cArmyInstance* enemy = Unit(1, tower->m_gridPos, 0, 20);
    tower->SetAction(ACTION_ATTACK, -1, -1, enemy);
    tower->m_ai.Think(tower, 1000);
    EXPECT_EQ(tower->GetAction().action, ACTION_ATTACK) << "a living target is kept";
    if (deleted)
      Table()->DeleteObject(enemy->m_id);
    else
      enemy->m_alive = 0;
    tower->m_ai.Think(tower, 1100);
    EXPECT_EQ(tower->GetAction().action, ACTION_ATTACK) << "not before the next think";
    tower->m_ai.Think(tower, tower->m_ai.m_nextThink);
    EXPECT_EQ(tower->GetAction().action, ACTION_IDLE);
    DestroyLevelObjects();
  }
}

TEST_F(BuildingAITest, APlayersTowerShootsAndWakesWhatItSeesButSendsItsGarrisonOnlyWhenHit) {
  Clock(1000);
  cBuildingInstance* tower = Tower(0, 30, 30);
  const std::vector<cArmyInstance*> inside = Garrison(tower, 3);
  cArmyInstance* enemy = Unit(1, tower->m_gridPos, 4, 0);
  cArmyInstance* secondEnemy = Unit(1, tower->m_gridPos, -4, 0);
  cArmyInstance* friendly = Unit(0, tower->m_gridPos, 0, 4);
  tower->m_ai.Think(tower, 1000);
  EXPECT_EQ(tower->GetAction().action, ACTION_ATTACK) << "it shoots";
  EXPECT_TRUE(tower->GetAction().targetId == enemy->m_id || tower->GetAction().targetId == secondEnemy->m_id);
  EXPECT_EQ(enemy->m_unitAI.m_nextThink, 1016u) << "the enemy armies in sight react at once";
  EXPECT_EQ(secondEnemy->m_unitAI.m_nextThink, 1016u);
  EXPECT_EQ(friendly->m_orders.GetCount(), 0) << "a player's building calls no friends";
  EXPECT_TRUE(AllInside(inside)) << "nor sends its garrison for what it sees";

  tower->TakeDamage(enemy->m_id, 1);
  EXPECT_TRUE(AllSentOut(inside, enemy->m_id, tower->m_id)) << "hit, it sends the garrison out and back";
}

// A tower's swing is played to its strike on every machine told of its start, so its own keeps
// it too: seeing its enemy again (choosing anew would put no attack in its place, none may
// repeat at once) or its target dead.
TEST_F(BuildingAITest, ASwingBeforeItsStrikeIsKeptWhenTheTowerSeesItsEnemyAgainOrItsTargetDies) {
  Clock(1000);
  cBuildingInstance* tower = Tower(0, 30, 30);
  cArmyInstance* enemy = Unit(1, tower->m_gridPos, 4, 0);
  auto& attacks = const_cast<cMapObjectActive*>(tower->m_type)->m_attacks.attacks;
  const auto kept = attacks;
  for (cAttackDefinition& a : attacks) a.allow_repeat_attack = 0;
  tower->m_ai.Think(tower, 1000);
  ASSERT_EQ(tower->m_animAction, ACTION_ATTACK);
  ASSERT_EQ(tower->m_strikeDone, 0);
  const int16_t attack = tower->m_currentAttack;
  const int32_t strike = tower->m_strikeTime;
  ASSERT_GE(attack, 0);

  Clock(1001);
  tower->m_ai.RespondToEnemy(tower, enemy->m_id, nullptr, false);
  EXPECT_EQ(tower->GetAction().action, ACTION_ATTACK);
  EXPECT_EQ(tower->m_currentAttack, attack);
  // Its target dying before the strike leaves the swing too, and the think after the strike
  // lets the target go.
  enemy->m_alive = 0;
  tower->m_ai.Think(tower, tower->m_ai.m_nextThink);
  EXPECT_EQ(tower->GetAction().action, ACTION_ATTACK);
  tower->AttackUpdate(strike);
  EXPECT_EQ(tower->m_lastAttackTime, strike) << "the swing struck";
  tower->m_ai.Think(tower, tower->m_ai.m_nextThink);
  EXPECT_EQ(tower->GetAction().action, ACTION_IDLE);
  attacks = kept;
}

TEST_F(BuildingAITest, ANeutralBuildingCallsItsFriendsAndSendsItsGarrisonUnlessHeld) {
  const struct {
    const char* name;
    int16_t hold;
    uint32_t flags;
    bool sent;
  } cases[] = {
      {"free", 0, 0, true},
      {"held by its counter", 1, 0, false},
      {"a negative counter counts as 0", -3, 0, true},
      {"a building that keeps its garrison", 0, 0x40000, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    cBuildingInstance* keep = Tower(8, 30, 30);
    keep->m_disposition[1] = -1;  // side 1 is hostile to it
    keep->m_spawnHold = c.hold;
    keep->m_stats.m_flags |= c.flags;
    const std::vector<cArmyInstance*> inside = Garrison(keep, 2);
    cArmyInstance* enemy = Unit(1, keep->m_gridPos, 5, 0);
    cArmyInstance* creature = Unit(8, keep->m_gridPos, -4, 0);
    creature->m_stats.m_range[cObjectStats::FINAL] = 1;
    keep->m_ai.Think(keep, 2000);
    const cOrder* first = creature->m_orders.At(0);
    EXPECT_TRUE(first && first->m_type == ORDER_ATTACK && first->GetTargetId() == enemy->m_id)
        << "the friendly army in sight turns on the enemy";
    EXPECT_EQ(enemy->m_unitAI.m_nextThink, 90000u) << "a neutral building wakes nobody";
    EXPECT_EQ(AllSentOut(inside, enemy->m_id, keep->m_id), c.sent);
    if (!c.sent) EXPECT_TRUE(AllInside(inside));
    EXPECT_GE(keep->m_spawnHold, 0);
    DestroyLevelObjects();
    RenewLevel();
  }
}

TEST_F(BuildingAITest, TheResponseClimbsTheAttachmentChainAndEndsWhereALoopComesRound) {
  cBuildingInstance* root = Tower(0, 15, 15);
  cBuildingInstance* wall = Tower(0, 40, 15);
  cBuildingInstance* gate = Tower(0, 15, 40);
  wall->m_parent = root->m_id;
  gate->m_parent = wall->m_id;
  const std::vector<cArmyInstance*> rootGuard = Garrison(root, 2);
  const std::vector<cArmyInstance*> wallGuard = Garrison(wall, 1);
  cArmyInstance* enemy = Unit(1, gate->m_gridPos, 3, 3);
  EXPECT_TRUE(gate->m_ai.RespondToEnemy(gate, enemy->m_id, nullptr, true));
  EXPECT_TRUE(AllSentOut(rootGuard, enemy->m_id, root->m_id)) << "the parent's parent answers too";
  EXPECT_TRUE(AllSentOut(wallGuard, enemy->m_id, wall->m_id));

  // A chain from a damaged save that turns back on itself ends where it comes round, each
  // building answering once.
  cBuildingInstance* ring[2] = {Tower(0, 40, 40), Tower(0, 50, 30)};
  ring[0]->m_parent = ring[1]->m_id;
  ring[1]->m_parent = ring[0]->m_id;
  const std::vector<cArmyInstance*> ringGuards[2] = {Garrison(ring[0], 1), Garrison(ring[1], 1)};
  EXPECT_TRUE(ring[0]->m_ai.RespondToEnemy(ring[0], enemy->m_id, nullptr, true));
  for (int i = 0; i < 2; ++i) EXPECT_TRUE(AllSentOut(ringGuards[i], enemy->m_id, ring[i]->m_id)) << i;

  // No answer to an ally, an invulnerable enemy or a missing one.
  cArmyInstance* ally = Unit(0, gate->m_gridPos, -3, 3);
  EXPECT_FALSE(gate->m_ai.RespondToEnemy(gate, ally->m_id, nullptr, true));
  enemy->m_invincible = 1;
  EXPECT_FALSE(gate->m_ai.RespondToEnemy(gate, enemy->m_id, nullptr, true));
  EXPECT_FALSE(gate->m_ai.RespondToEnemy(gate, 4999, nullptr, true));
}

}  // namespace QM_FILE_LOCAL
