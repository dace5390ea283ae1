// A running game on Twin Fords ends in victory once the enemy's last forces are gone: the
// check of the game step marks the enemy out and the player's objective met, and the game is over.
#include <gtest/gtest.h>

#include "Game/Armies/UnitGroupManager.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Scenario/SavedGameFile.h"
#include "Game/Session/cSaveGameFiles.h"
#include "Game/Rules/cObjectivesManager.h"
#include "Game/Rules/cVictoryConditions.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/WholeGame/GameDriver.h"

#ifdef QM_GAME_DIR

namespace QM_FILE_LOCAL {

TEST(WholeGameVictory, RemovingTheEnemysLastForcesEndsTheGameInVictory) {
  GameDriver game;
  ASSERT_TRUE(game.StartDefaultSkirmish()) << game.Error();
  const int16_t local = static_cast<int16_t>(game.LocalSide()->m_index);
  ASSERT_TRUE(game.RunFrames(30)) << game.Error();
  ASSERT_FALSE(cVictoryConditions::IsGameOver()) << "both sides stand";

  const cGameScenarioData* scenario = cGameScenarioData::GetInstance();
  int16_t enemy = -1;
  for (int16_t s = 0; s < 8; ++s)
    if (s != local && scenario->GetGameSide(s)) enemy = s;
  ASSERT_NE(enemy, -1);
  const cObjectivesManager* objectives = cObjectivesManager::GetInstance();
  ASSERT_EQ(objectives->m_primary[local].size(), 1u) << "the skirmish's annihilation objective";
  EXPECT_EQ(objectives->m_primary[local][0].m_state, 0);

  cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  for (InstanceId id = 0; id <= table->m_highestId; ++id)
    if (const cMapObjectActiveInstance* object = table->GetObject(id); object && object->m_side == enemy)
      table->DeleteObject(id);

  ASSERT_TRUE(game.RunUntil([] { return cVictoryConditions::IsGameOver(); }, 20)) << game.Error();
  EXPECT_TRUE(cVictoryConditions::IsSideOut(enemy));
  EXPECT_FALSE(cVictoryConditions::IsSideOut(local));
  EXPECT_EQ(objectives->m_primary[local][0].m_state, 1);
  // The player going on does not reopen a skirmish.
  cVictoryConditions::Acknowledge();
  ASSERT_TRUE(game.RunFrames(5)) << game.Error();
  EXPECT_TRUE(cVictoryConditions::IsGameOver());
}

// A saved game keeps a building's garrison group with its member, and the loaded game has its
// victory type's objectives again.
TEST(WholeGameVictory, ASavedGarrisonAndTheObjectivesComeBackWithTheGame) {
  GameDriver game;
  ASSERT_TRUE(game.StartDefaultSkirmish()) << game.Error();
  cBuildingInstance* city = game.StartBuilding();
  ASSERT_NE(city, nullptr);
  const int16_t local = city->m_side;
  cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  const GridPos cell(static_cast<int16_t>(city->m_gridPos.x + 4), static_cast<int16_t>(city->m_gridPos.y + 4));
  cArmyInstance* army = table->CreateArmyAt(1, local, cell, 0);
  ASSERT_NE(army, nullptr);
  const InstanceId armyId = army->m_id, cityId = city->m_id;
  ASSERT_TRUE(city->CanGarrison(army));
  city->GarrisonUnit(armyId);
  ASSERT_NE(city->m_garrisonGroup, -1);
  const int32_t groupId = city->m_garrisonGroup;
  ASSERT_TRUE(game.RunFrames(5)) << game.Error();

  const std::string path = game.Home() + "/garrison.sav";
  ASSERT_EQ(savedgame::Save(path.c_str(), false), 0);
  ASSERT_TRUE(cSaveGameFiles::GetInstance()->Load(path.c_str()));
  ASSERT_TRUE(cGameMode::Get().IsRunningGame()) << "the saved game did not load";
  // The load made the level's tables anew.
  table = cActiveObjectInstanceManager::GetInstance();
  const cBuildingInstance* loaded = dynamic_cast<const cBuildingInstance*>(table->GetObject(cityId));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->m_garrisonGroup, groupId);
  const UnitGroup* group = UnitGroupManager::GetInstance()->GetGroup(groupId);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->GetCount(), 1);
  EXPECT_TRUE(group->Contains(armyId));
  EXPECT_EQ(cObjectivesManager::GetInstance()->m_primary[local].size(), 1u);
  EXPECT_FALSE(cVictoryConditions::IsGameOver());
  ASSERT_TRUE(game.RunFrames(5)) << game.Error();
}

}  // namespace QM_FILE_LOCAL

#endif
