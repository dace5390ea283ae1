// A level made and let go twice in one process: nothing of the first is left for the second to
// find, and the second runs as the first did.
#include <gtest/gtest.h>

#include "Game/Armies/UnitGroupManager.h"
#include "Game/Armies/cUnitCapManager.h"
#include "Game/Diplomacy/cDiplomaticActionManager.h"
#include "Game/GameData/cModificationManager.h"
#include "Game/Level/cLevel.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Objects/LevelObjects.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cListManager.h"
#include "Game/Objects/cMapObjectActiveInstance.h"
#include "Game/Rules/cDemonstoneManager.h"

namespace QM_FILE_LOCAL {

bool AnyLevelManager() {
  return cModificationManager::HasInstance() || cListManager::HasInstance() || cUnitCapManager::HasInstance() ||
         UnitGroupManager::HasInstance() || cDiplomaticActionManager::HasInstance() ||
         cDemonstoneManager::HasInstance();
}

TEST(LevelTest, ALevelLeavesNoManagerBehindAndTheNextStartsAfresh) {
  ASSERT_FALSE(AnyLevelManager());
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    {
      cLevel level;
      // Each name finds the level's own member.
      EXPECT_EQ(cModificationManager::GetInstance(), &level.Modifications());
      EXPECT_EQ(cListManager::GetInstance(), &level.Lists());
      EXPECT_EQ(cUnitCapManager::GetInstance(), &level.UnitCaps());
      EXPECT_EQ(UnitGroupManager::GetInstance(), &level.Groups());
      EXPECT_EQ(cDiplomaticActionManager::GetInstance(), &level.Diplomacy());
      EXPECT_EQ(cDemonstoneManager::GetInstance(), &level.Demonstones());

      // What the first level left would show here: a group handed out, essence, a listed army.
      EXPECT_EQ(level.Groups().NewGroup(), 0);
      EXPECT_EQ(level.Demonstones().GetEssence(1), 0);
      level.Demonstones().AddEssence(1, 40);
      EXPECT_EQ(level.Lists().Head(cListManager::LIST_SIDE, 1), nullptr);

      // A map, and an army placed on it and listed with its side.
      cMapSystem* map = cMapSystem::GetInstance();
      ASSERT_TRUE(map->Initialize(16, 16));
      cMapObjectActiveInstance* army = cActiveObjectInstanceManager::GetInstance()->CreateBlankArmy(5);
      ASSERT_NE(army, nullptr);
      army->m_side = 1;
      army->m_gridPos = GridPos(3, 4);
      army->LinkSide(1);
      EXPECT_EQ(level.Lists().Head(cListManager::LIST_SIDE, 1), army);

      // The objects and the map go first, as when a level closes.
      DestroyLevelObjects();
      cMapSystem::DestroyInstance();
    }
    EXPECT_FALSE(AnyLevelManager());
  }
}

}  // namespace QM_FILE_LOCAL
