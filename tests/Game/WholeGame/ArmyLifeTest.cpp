// The demo's armies in the running game on Twin Fords: one of each type stands on its cells with
// its model and idles, and one whose type names a naming set carries a name drawn from the set's
// list; one killed plays its death, fades out and is gone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/ar3d/Actor.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/GameData/cActiveObjectManager.h"
#include "Game/GameData/cArmy.h"
#include "Game/Map/cMapGrid.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Displays/cArmyDisplay.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/WholeGame/GameDriver.h"
#include "tests/Game/LevelObjects.h"

#ifdef QM_GAME_DIR

namespace QM_FILE_LOCAL {

// Any of the three idle actions counts, since the frame at which the test looks may fall in
// whichever variant is playing.
bool Idling(const cArmyInstance* army) {
  return army->m_animAction == ACTION_IDLE || army->m_animAction == ACTION_IDLE_B ||
         army->m_animAction == ACTION_IDLE_C;
}

TEST(WholeGameArmies, EveryDemoTypeStandsAndIdlesAndOneKilledDiesFadesAndGoes) {
  GameDriver game;
  ASSERT_TRUE(game.StartDefaultSkirmish()) << game.Error();
  const cBuildingInstance* city = game.StartBuilding();
  ASSERT_NE(city, nullptr);
  const int16_t side = static_cast<int16_t>(game.LocalSide()->m_index);

  cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  const cMapSystem* map = cMapSystem::GetInstance();
  const cActiveObjectManager* types = cActiveObjectManager::GetInstance();
  // Ids are kept rather than pointers, so each army is looked up again after frames have run and
  // its removal shows as a null lookup.
  std::vector<InstanceId> ids;
  for (int i = 0; i < types->GetTypeCount(); ++i) {
    // The type table also holds kinds other than armies; the cast gives null for those and the
    // loop passes over them.
    const cArmy* type = dynamic_cast<const cArmy*>(types->GetTypeAt(i));
    if (!type) continue;
    cArmyInstance* army = ArmyNear(type->m_id, side, city->m_gridPos, 2, 40);
    ASSERT_NE(army, nullptr) << type->m_name.GetText();
    ids.push_back(army->m_id);
  }
  // Being fatal, this also guarantees that ids.front() below has an element to read.
  ASSERT_GE(ids.size(), 30u) << "the demo's roster";

  ASSERT_TRUE(game.RunFrames(50)) << game.Error();
  int named = 0;
  for (InstanceId id : ids) {
    const cArmyInstance* army = dynamic_cast<const cArmyInstance*>(table->GetObject(id));
    ASSERT_NE(army, nullptr);
    SCOPED_TRACE(army->m_type->m_name.GetText());
    EXPECT_EQ(army->m_alive, 1);
    ASSERT_FALSE(army->m_gridPos.IsNone());
    // The link is checked from both ends: the army's own position leads to a grid cell, and that
    // cell must point back to this same instance.
    EXPECT_EQ(map->GetGrid(army->m_gridPos)->m_army, army) << "it holds its cell";
    ASSERT_NE(army->m_actor, nullptr) << "it has its model";
    EXPECT_TRUE(Idling(army)) << army->m_animAction;
    const std::string name = army->m_name.IsEmpty() ? "" : army->m_name.GetText();
    if (army->ArmyType()->m_namingSet > 0) {
      EXPECT_FALSE(name.empty());
      EXPECT_NE(name, "Corvel") << "a name from the set's list, not the name given when none can be made";
      ++named;
    } else {
      EXPECT_EQ(name, "") << "the type's own name shows";
    }
  }
  EXPECT_GE(named, 8) << "the demo's heroes and generals";

  // A giant felled by a heavy blow is flung backwards through the air.
  cArmyInstance* giant = nullptr;
  // There is no break, so of several matching armies the last one created is taken.
  for (InstanceId id : ids)
    if (cArmyInstance* army = dynamic_cast<cArmyInstance*>(table->GetObject(id)))
      if (army->ArmyDisplay()->m_death.flailOnExplosion) giant = army;
  ASSERT_NE(giant, nullptr) << "the demo has a display that flings its body";
  D3DVECTOR before;
  // Read before the blow, as the starting point for the distance measured below.
  giant->m_actor->get_position(&before);
  giant->TakeDamage(-1, 100000);
  ASSERT_EQ(giant->m_extraAnimations.size(), 1u);
  ASSERT_TRUE(game.RunFrames(25)) << game.Error();
  D3DVECTOR after;
  giant->m_actor->get_position(&after);
  // Squared distance over x and y only, so height gained does not count: a shift of 90 by 90 gives
  // 16200 and passes the limit of 14400, while 80 by 80 gives 12800 and fails.
  EXPECT_GT((after.x - before.x) * (after.x - before.x) + (after.y - before.y) * (after.y - before.y), 120.0f * 120.0f)
      << "it lands at least two cells away";

  cArmyInstance* victim = dynamic_cast<cArmyInstance*>(table->GetObject(ids.front()));
  // Kept from before the blow, so the cell checked once the fade begins is the one the army held
  // while alive.
  const GridPos at = victim->m_gridPos;
  victim->TakeDamage(-1, 100000);
  EXPECT_EQ(victim->m_alive, 0);
  EXPECT_EQ(victim->m_animAction, ACTION_DYING) << "its death plays";
  ASSERT_TRUE(game.RunUntil([&] { return victim->m_actor->alpha_fade < 255; }, 1000)) << "the body fades";
  EXPECT_EQ(map->GetGrid(at)->m_army, nullptr) << "its cells are free again";
  // This wait asks the table by id and leaves the victim pointer alone, because the instance is
  // expected to go during these frames.
  ASSERT_TRUE(game.RunUntil([&] { return table->GetObject(ids.front()) == nullptr; }, 1000)) << "and it is gone";
  game.Stop();
}

}  // namespace QM_FILE_LOCAL

#endif
