// The computer players' taskforces in a running game: Twin Fords with both sides played by the
// computer at the hardest level, twenty game minutes at the fastest speed; after every frame each
// army's taskforce id and the taskforces' member lists name each other, and a taskforce without
// members is only one a base's slot made and waits to fill. And a computer side far stronger than
// the player gathers a force and launches it at the player's town. And with both sides played by
// the computer, each kind of taskforce is sent out and carries out its mission.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>

#include "Game/AI/AIBase.h"
#include "Game/AI/SideManager.h"
#include "Game/AI/UnitEffectivenessTable.h"
#include "Game/AI/cAIPlayer.h"
#include "Game/AI/cAIMilitaryManager.h"
#include "Game/AI/cAITaskforce.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Objects/cVillageInstance.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Armies/cOrder.h"
#include "Game/Objects/cDemonStoneInstance.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Rules/cVictoryConditions.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/Scenario/cGameTimer.h"
#include "Game/WholeGame/GameDriver.h"
#include "tests/Game/LevelObjects.h"

#ifdef QM_GAME_DIR

namespace QM_FILE_LOCAL {

bool NamedBySlot(const cAIPlayer& ai, int32_t id) {
  for (const auto& entry : ai.m_bases)
    for (int i = 0; i < entry.second.slots.size(); ++i)
      if (entry.second.slots[i].taskforceId == id) return true;
  return false;
}

// Twin Fords against the computer at its hardest level.
bool StartAtHardestLevel(GameDriver& game) {
  GameDriver::Skirmish choices;
  choices.computerLevel = 4;
  return game.Start() && game.StartSkirmish(choices);
}

// The first disagreement between the armies and the taskforces; empty when there is none.
std::string Disagreement(int* members) {
  const cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  for (InstanceId id = 0; id <= table->m_highestId; ++id) {
    const cArmyInstance* army = dynamic_cast<const cArmyInstance*>(table->GetObject(id));
    if (!army || army->GetTaskforceId() == -1) continue;
    const cAIPlayer* ai = SideManager::GetAIPlayer(army->m_side);
    const cAITaskforce* force = ai ? ai->m_military.GetTaskforce(army->GetTaskforceId()) : nullptr;
    if (!force || !force->IsMember(army)) return "army " + std::to_string(id) + " is not listed by its taskforce";
  }
  for (int16_t side = 0; side < 8; ++side) {
    const cAIPlayer* ai = SideManager::GetAIPlayer(side);
    for (int32_t t = 0; ai && t < ai->m_military.GetTableSize(); ++t) {
      const cAITaskforce* force = ai->m_military.GetTaskforce(t);
      if (!force) continue;
      if (!force->HasMembers() && !NamedBySlot(*ai, t))
        return "taskforce " + std::to_string(t) + " of side " + std::to_string(side) + " is empty";
      for (int32_t i = 0; i < force->GetUnitCount(); ++i) {
        const cArmyInstance* member = force->GetMember(i);
        if (member->GetTaskforceId() != t || member->m_side != side)
          return "a member of taskforce " + std::to_string(t) + " names another";
        ++*members;
      }
    }
  }
  return std::string();
}

TEST(ComputerPlays, TwoComputerSidesKeepTheirTaskforcesAndArmiesInAgreementForTwentyMinutes) {
  // Only the computers play, and the test reads the world, never a frame.
  GameDriver game(GameDriver::kNobodyWatches);
  ASSERT_TRUE(StartAtHardestLevel(game)) << game.Error();
  cGameSide* local = game.LocalSide();
  ASSERT_NE(local, nullptr);
  ASSERT_TRUE(SideManager::HandToComputer(*local));
  for (int16_t side = 0; side < 8; ++side)
    if (cGameSide* record = cGameScenarioData::GetInstance()->GetGameSide(side)) record->m_aiLevel = 4;
  cGameTimer::GetInstance()->SetSpeed(cGameTimer::SPEED_COUNT - 1);
  const int32_t end = cGameTimer::GetInstance()->m_total + 20 * 60000;
  int most = 0;
  std::string fault;
  game.RunUntil(
      [&] {
        int members = 0;
        if (fault.empty()) fault = Disagreement(&members);
        most = std::max(most, members);
        return !fault.empty() || cGameTimer::GetInstance()->m_total >= end || cVictoryConditions::IsDecided();
      },
      20 * 60000 / 20);
  EXPECT_EQ(fault, "");
  EXPECT_TRUE(cGameTimer::GetInstance()->m_total >= end || cVictoryConditions::IsDecided())
      << "twenty game minutes ran, or the game ended before: " << cGameTimer::GetInstance()->m_total;
  EXPECT_GT(most, 0) << "armies gathered into taskforces";
  game.Stop();
}

// The computer side holds its town, a village and 30 armies in an attack taskforce; the player
// holds only its town. Within two attack intervals of the hardest level, the computer gathers a
// force and launches it at the player's town.
TEST(WholeGameAI, AStrongComputerSideLaunchesAForceAtThePlayersTown) {
  // Only the computer acts, and the test reads the world, never a frame.
  GameDriver game(GameDriver::kNobodyWatches);
  ASSERT_TRUE(StartAtHardestLevel(game)) << game.Error();
  game.HoldAllArmies();
  // The combat set-up made the effectiveness table and left it empty.
  ASSERT_TRUE(UnitEffectivenessTable::HasInstance());
  EXPECT_EQ(UnitEffectivenessTable::GetInstance()->m_dimension, 0);
  EXPECT_TRUE(UnitEffectivenessTable::GetInstance()->m_ratings.empty());
  const int16_t player = game.LocalSide()->m_index;
  const int16_t computer = player == 0 ? 1 : 0;
  cAIPlayer* ai = SideManager::GetAIPlayer(computer);
  ASSERT_NE(ai, nullptr);
  cGameScenarioData::GetInstance()->GetGameSide(computer)->m_aiLevel = 4;
  cGameTimer::GetInstance()->SetSpeed(cGameTimer::SPEED_COUNT - 1);
  ASSERT_TRUE(game.RunUntil([&] { return !ai->m_bases.empty(); }, 1000));
  cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  const cBuildingInstance* home = dynamic_cast<cBuildingInstance*>(table->GetObject(ai->m_bases.begin()->first));
  ASSERT_NE(home, nullptr);
  const InstanceId playerTown = game.LocalSide()->m_startCity;
  ASSERT_NE(table->GetObject(playerTown), nullptr);

  // The player's armies go; a neutral village that is not a camp becomes the computer's.
  cBuildingInstance* village = nullptr;
  for (InstanceId id = 0; id <= table->m_highestId; ++id) {
    cMapObjectActiveInstance* object = table->GetObject(id);
    cVillageInstance* candidate = dynamic_cast<cVillageInstance*>(object);
    if (!village && candidate && candidate->m_side == 8 && !candidate->IsCampType()) village = candidate;
    if (object && object->m_side == player && object->m_activeKind == KIND_ARMY) table->DeleteObject(id);
  }
  ASSERT_NE(village, nullptr) << "Twin Fords has a village";
  village->ChangeSide(computer, 8, 0);
  const int32_t force = ai->m_military.CreateTaskforce(AI_TASKFORCE_ATTACK);
  ASSERT_TRUE(ai->m_military.GetTaskforce(force)->SetHome(home->m_id));
  for (int i = 0; i < 30; ++i) {
    const GridPos wanted(static_cast<int16_t>(home->m_gridPos.x + 2 * (i % 6)),
                         static_cast<int16_t>(home->m_gridPos.y + 6 + 2 * (i / 6)));
    cArmyInstance* army = ArmyNear(1, computer, wanted, 0, 30);
    ASSERT_NE(army, nullptr);
    ASSERT_TRUE(army->SetTaskforce(force));
  }
  const int32_t end = cGameTimer::GetInstance()->m_total + 2 * AIDifficulty::ForLevel(4).attackInterval + 10000;
  const auto launched = [&] {
    for (int32_t t = 0; t < ai->m_military.GetTableSize(); ++t) {
      const cAITaskforce* taskforce = ai->m_military.GetTaskforce(t);
      if (taskforce && taskforce->m_kind == AI_TASKFORCE_ATTACK && taskforce->m_attacking &&
          taskforce->m_targetId == playerTown)
        return true;
    }
    return false;
  };
  game.RunUntil([&] { return launched() || cGameTimer::GetInstance()->m_total >= end; }, 200000);
  EXPECT_TRUE(launched()) << "no force was launched at the player's town by game time "
                          << cGameTimer::GetInstance()->m_total;
  game.Stop();
}

// What the computer sides' taskforces of each kind were seen doing: sent out at a target that
// suits their mission, and a member carrying the mission out.
struct MissionsSeen {
  int32_t sent[6] = {};    // game time first seen, 0 never
  int32_t acting[6] = {};  // likewise
};

// A mission's target: an enemy's base for an attack, a demon stone, a building for diplomats.
bool SuitsMission(const cAITaskforce& force, const cMapObjectActiveInstance& target, int16_t side) {
  switch (force.m_kind) {
    case AI_TASKFORCE_ATTACK:
    case AI_TASKFORCE_DIPLOMATIC: return target.m_side != side && target.m_activeKind == KIND_BUILDING;
    case AI_TASKFORCE_DEMONSTONE: return dynamic_cast<const cDemonStoneInstance*>(&target) != nullptr;
    default: return false;
  }
}

// A member at work: a defender inside its home or on its way in; any other goes for the target.
bool MemberActs(const cAITaskforce& force, const cArmyInstance& member) {
  const cOrder* first = member.m_orders.Front();
  if (force.m_kind == AI_TASKFORCE_DEFENCE)
    return member.m_garrisonBuildingId == force.GetBase() ||
           (first && first->m_type == ORDER_GARRISON && first->GetTargetId() == force.GetBase());
  const int32_t action = member.GetAction().action;
  return first && first->GetTargetId() == force.m_targetId && (action == ACTION_MOVE || action == ACTION_ATTACK);
}

void WatchMissions(MissionsSeen& seen) {
  const cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  const int32_t now = std::max(1, cGameTimer::GetInstance()->m_total);
  for (int16_t side = 0; side < 8; ++side) {
    const cAIPlayer* ai = SideManager::GetAIPlayer(side);
    for (int32_t t = 0; ai && t < ai->m_military.GetTableSize(); ++t) {
      const cAITaskforce* force = ai->m_military.GetTaskforce(t);
      if (!force || force->m_kind < AI_TASKFORCE_ATTACK || force->m_kind > AI_TASKFORCE_DEMONSTONE) continue;
      const cMapObjectActiveInstance* target = table->GetObject(force->m_targetId);
      const bool sent = force->m_kind == AI_TASKFORCE_DEFENCE
                            ? force->HasMembers()
                            : force->m_attacking && target && SuitsMission(*force, *target, side);
      if (!sent) continue;
      int32_t& firstSent = seen.sent[force->m_kind];
      if (!firstSent) firstSent = now;
      for (int32_t i = 0; i < force->GetUnitCount(); ++i)
        if (MemberActs(*force, *force->GetMember(i)) && !seen.acting[force->m_kind]) seen.acting[force->m_kind] = now;
    }
  }
}

TEST(ComputerPlays, EveryKindOfTaskforceIsSentOutAndCarriesOutItsMission) {
  // Only the computers play, and the test reads the world, never a frame.
  GameDriver game(GameDriver::kNobodyWatches);
  ASSERT_TRUE(StartAtHardestLevel(game)) << game.Error();
  cGameSide* local = game.LocalSide();
  ASSERT_NE(local, nullptr);
  ASSERT_TRUE(SideManager::HandToComputer(*local)) << "the mortal side makes the envoys";
  for (int16_t side = 0; side < 8; ++side)
    if (cGameSide* record = cGameScenarioData::GetInstance()->GetGameSide(side)) {
      record->m_aiLevel = 4;
      for (float& amount : record->m_resources.m_amount) amount = 5000;
    }
  cGameTimer::GetInstance()->SetSpeed(cGameTimer::SPEED_COUNT - 1);
  cAIPlayer* ai = SideManager::GetAIPlayer(local->m_index);
  ASSERT_NE(ai, nullptr);
  // The demo's armies drain no stones, and a mortal computer gathers an attack slowly: once the
  // mortal side's first base has made its slots' taskforces, its demonstone taskforce is given two
  // armies and its attack taskforce six, the least that leaves in the first five minutes.
  const AIBase* base = nullptr;
  ASSERT_TRUE(game.RunUntil(
      [&] {
        for (const auto& entry : ai->m_bases)
          if (entry.second.slots[AI_SLOT_DEMONSTONE].taskforceId != -1 &&
              entry.second.slots[AI_SLOT_ATTACK].taskforceId != -1)
            base = &entry.second;
        return base != nullptr;
      },
      2000));
  cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  const cBuildingInstance* home = dynamic_cast<const cBuildingInstance*>(
      table->GetObject(ai->m_military.GetTaskforce(base->slots[AI_SLOT_ATTACK].taskforceId)->GetBase()));
  ASSERT_NE(home, nullptr);
  const std::pair<int32_t, int> given[] = {{base->slots[AI_SLOT_DEMONSTONE].taskforceId, 2},
                                           {base->slots[AI_SLOT_ATTACK].taskforceId, 6}};
  int placed = 0;
  for (const auto& g : given)
    for (int i = 0; i < g.second; ++i, ++placed) {
      const GridPos wanted(static_cast<int16_t>(home->m_gridPos.x + 2 * (placed % 4)),
                           static_cast<int16_t>(home->m_gridPos.y + 6 + 2 * (placed / 4)));
      cArmyInstance* army = ArmyNear(1, local->m_index, wanted, 0, 30);
      ASSERT_TRUE(army && army->SetTaskforce(g.first));
    }

  MissionsSeen seen;
  const int32_t end = cGameTimer::GetInstance()->m_total + 20 * 60000;
  const auto allActed = [&] {
    for (int32_t kind = AI_TASKFORCE_ATTACK; kind <= AI_TASKFORCE_DEMONSTONE; ++kind)
      if (!seen.acting[kind]) return false;
    return true;
  };
  game.RunUntil(
      [&] {
        WatchMissions(seen);
        return allActed() || cGameTimer::GetInstance()->m_total >= end;
      },
      20 * 60000 / 20);
  const char* names[6] = {"", "", "attack", "defence", "diplomatic", "demonstone"};
  for (int32_t kind = AI_TASKFORCE_ATTACK; kind <= AI_TASKFORCE_DEMONSTONE; ++kind) {
    EXPECT_NE(seen.sent[kind], 0) << "no " << names[kind] << " taskforce was sent out";
    EXPECT_NE(seen.acting[kind], 0) << "no " << names[kind] << " taskforce's member carried out its mission";
  }
  game.Stop();
}

}  // namespace QM_FILE_LOCAL

#endif
