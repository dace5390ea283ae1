// Twin Fords as the scenario tool writes it: a new game starts with each realm's guard standing
// before its gates, read back through the armies' stored records.
#include <gtest/gtest.h>

#include "Game/Armies/cArmyInstance.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/WholeGame/GameDriver.h"

#ifdef QM_GAME_DIR

namespace {

TEST(WholeGameArmies, TwinFordsStartsWithTheGuardsOfBothRealmsOnTheirCells) {
  GameDriver game;
  ASSERT_TRUE(game.Start()) << game.Error();
  ASSERT_TRUE(game.StartSkirmish(GameDriver::Skirmish{})) << game.Error();
  const cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  int bySide[9] = {};
  for (InstanceId id = 0; id <= table->m_highestId; ++id) {
    const cMapObjectActiveInstance* object = table->GetObject(id);
    if (!object || object->m_activeKind != KIND_ARMY) continue;
    const cArmyInstance* army = static_cast<const cArmyInstance*>(object);
    EXPECT_TRUE(army->IsOnMap()) << "army " << id;
    if (army->m_side >= 0 && army->m_side <= 8) ++bySide[army->m_side];
  }
  int realms = 0;
  for (int side = 0; side < 8; ++side) realms += bySide[side] >= 4;
  EXPECT_GE(realms, 2) << "each realm's four guards";
}

}  // namespace

#endif
