// A city of the player's on Twin Fords trains a unit from its queue, paid from the side's stock,
// and the new army walks out to the city's rally point.
#include <gtest/gtest.h>

#include <cstdlib>

#include "Game/Armies/cArmyInstance.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Objects/cListManager.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/WholeGame/GameDriver.h"
#include "tests/Game/LevelObjects.h"

#ifdef QM_GAME_DIR

namespace QM_FILE_LOCAL {

// The newest army of the type on the side, or null.
cArmyInstance* NewestArmy(int16_t side, int16_t type, InstanceId above) {
  cArmyInstance* newest = nullptr;
  cListIterator it;
  it.Init(cListManager::LIST_SIDE, 1, side);
  for (cMapObjectActiveInstance* o = it.First(); o; o = it.Next())
    if (o->m_activeKind == KIND_ARMY && o->m_typeId == type && o->m_id > above && (!newest || o->m_id > newest->m_id))
      newest = static_cast<cArmyInstance*>(o);
  return newest;
}

TEST(WholeGameProduction, ACityTrainsAUnitThatWalksToItsRallyPoint) {
  // The city trains and the unit walks to its rally point in the world, read there: nobody watches.
  GameDriver game(GameDriver::kNobodyWatches);
  ASSERT_TRUE(game.StartHeldSkirmish(0)) << game.Error();
  cBuildingInstance* city = game.StartBuilding();
  ASSERT_NE(city, nullptr);
  cGameSide* side = game.LocalSide();
  for (float& amount : side->m_resources.m_amount) amount = 5000.0f;

  ProductionOptionList armies;
  ASSERT_GT(city->GetProductionOptions(side->m_race, 0, &armies), 0) << "the city trains nothing";
  const int16_t type = static_cast<int16_t>(armies[0].id & 0xFFFF);
  const GridPos rally = FreeCellNear(GridPos(static_cast<int16_t>(city->m_gridPos.x + 9), city->m_gridPos.y), 1, 12);
  ASSERT_FALSE(rally.IsNone());
  city->AddRallyPoint(rally);

  InstanceId highest = -1;
  if (cArmyInstance* before = NewestArmy(static_cast<int16_t>(side->m_index), type, -1)) highest = before->m_id;
  ASSERT_TRUE(city->m_production.AddItem(armies[0]));
  ASSERT_TRUE(game.RunUntil([&] { return NewestArmy(static_cast<int16_t>(side->m_index), type, highest); }, 4000))
      << "no unit came out of the city";
  const InstanceId made = NewestArmy(static_cast<int16_t>(side->m_index), type, highest)->m_id;
  ASSERT_TRUE(game.RunUntil(
      [&] {
        const cMapObjectActiveInstance* army = cActiveObjectInstanceManager::GetInstance()->GetObject(made);
        return army && std::abs(army->m_gridPos.x - rally.x) <= 1 && std::abs(army->m_gridPos.y - rally.y) <= 1;
      },
      3000))
      << "the unit did not reach the rally point " << rally.x << "," << rally.y;
  game.Stop();
}

}  // namespace QM_FILE_LOCAL

#endif
