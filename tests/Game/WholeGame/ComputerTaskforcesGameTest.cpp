// The computer players' taskforces in a running game: Twin Fords with both sides played by the
// computer at the hardest level, twenty game minutes at the fastest speed; after every frame each
// army's taskforce id and the taskforces' member lists name each other, and a taskforce without
// members is only one a base's slot made and waits to fill. And a computer side far stronger than
// the player gathers a force and launches it at the player's town.
#include <gtest/gtest.h>

#include <string>

#include "Game/AI/SideManager.h"
#include "Game/AI/UnitEffectivenessTable.h"
#include "Game/AI/cAIPlayer.h"
#include "Game/AI/cAIMilitaryManager.h"
#include "Game/AI/cAITaskforce.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Objects/cVillageInstance.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/Scenario/cGameTimer.h"
#include "Game/WholeGame/GameDriver.h"

#ifdef QM_GAME_DIR

namespace {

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

TEST(WholeGameAI, TwoComputerSidesKeepTheirTaskforcesAndArmiesInAgreementForTwentyMinutes) {
  GameDriver game;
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
        return !fault.empty() || cGameTimer::GetInstance()->m_total >= end;
      },
      20 * 60000 / 20);
  EXPECT_EQ(fault, "");
  EXPECT_GE(cGameTimer::GetInstance()->m_total, end) << "twenty game minutes ran";
  EXPECT_GT(most, 0) << "armies gathered into taskforces";
  game.Stop();
}

// The computer side holds its town, a village and 30 armies in an attack taskforce; the player
// holds only its town. Within two attack intervals of the hardest level, the computer gathers a
// force and launches it at the player's town.
TEST(WholeGameAI, AStrongComputerSideLaunchesAForceAtThePlayersTown) {
  GameDriver game;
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
    GridPos cell;
    const GridPos wanted(static_cast<int16_t>(home->m_gridPos.x + 2 * (i % 6)),
                         static_cast<int16_t>(home->m_gridPos.y + 6 + 2 * (i / 6)));
    cMapSystem::GetInstance()->FindFreeGrid(&cell, wanted, 0, 30, nullptr, GridPos());
    ASSERT_FALSE(cell.IsNone());
    cArmyInstance* army = table->CreateArmyAt(1, computer, cell, 0);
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

}  // namespace

#endif
