// A bowman's arrow in the running game on Twin Fords: the level start read the demo's missile
// types and the game data names the arrow; an arrow shot at an enemy flies with its trail
// through the game's frames, and its target callback runs with the arrow's handle and the
// enemy's id. A save taken while one arrow waits to be loosed and another flies keeps both
// through the load, the flying one where it was.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Engine/ar3d/Actor.h"
#include "Engine/ar3d/BoundingBox.h"
#include "Engine/ar3d/View.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/GameData/cActiveObjectManager.h"
#include "Game/GameData/cMapObjectActive.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Rules/cMissile.h"
#include "Game/Rules/cMissileInstance.h"
#include "Game/Rules/cMissileInstanceManager.h"
#include "Game/Rules/cMissileManager.h"
#include "Game/Rules/cTrail.h"
#include "Game/Scenario/SavedGameFile.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/Scripting/ScriptingEngine.h"
#include "Game/Session/cSaveGameFiles.h"
#include "Game/WholeGame/GameDriver.h"
#include "tests/Game/LevelObjects.h"

#ifdef QM_GAME_DIR

namespace QM_FILE_LOCAL {

void* s_handle = nullptr;
InstanceId s_struck = -1;

// The arrow's callback as the demo defines it, seen on its way in.
void WatchTheTargetCallback() {
  lua_State* L = ScriptingEngine::GetInstance()->GetState();
  ASSERT_NE(L, nullptr);
  lua_register(L, "TEST_STRUCK", [](lua_State* state) -> int {
    s_handle = lua_getpointer(state, 1);
    s_struck = static_cast<InstanceId>(lua_tonumber(state, 2));
    return 0;
  });
  const char* script =
      "local struck = MissileStrikesTarget\n"
      "function MissileStrikesTarget(missile, target) TEST_STRUCK(missile, target) struck(missile, target) end\n";
  ASSERT_EQ(lua_dobuffer(L, script, std::strlen(script), "watch"), 0);
}

// Where a shooter looses its missile: above its actor's middle, as the host functions do.
D3DVECTOR LaunchPoint(const cArmyInstance* shooter) {
  D3DVECTOR at{};
  shooter->m_actor->get_position(&at);
  BoundingSphere sphere{};
  if (shooter->m_actor->get_bounding_sphere(&sphere, 0)) at.z += 0.75f * sphere.radius;
  return at;
}

TEST(WholeGameMissiles, ABowmansArrowFliesWithItsTrailAndItsCallbackGetsItsHandleAndTheTarget) {
  GameDriver game;
  ASSERT_TRUE(game.StartDefaultSkirmish()) << game.Error();
  cMissileManager* types = cMissileManager::GetInstance();
  ASSERT_TRUE(types->IsLoaded());
  const int16_t arrow = types->LookupMissileId("arrow");
  ASSERT_GE(arrow, 0);
  const cMapObjectActive* bowmanType =
      dynamic_cast<const cMapObjectActive*>(cActiveObjectManager::GetInstance()->GetTypeById(2));
  ASSERT_NE(bowmanType, nullptr);
  ASSERT_FALSE(bowmanType->m_attacks.attacks.empty());
  EXPECT_EQ(bowmanType->m_attacks.attacks[0].missile, arrow) << "the game data names the arrow by its id";

  const cBuildingInstance* city = game.StartBuilding();
  ASSERT_NE(city, nullptr);
  const int16_t side = static_cast<int16_t>(game.LocalSide()->m_index);
  const int16_t enemySide = side == 0 ? 1 : 0;
  cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  const cMapSystem* map = cMapSystem::GetInstance();
  // A cell whose ground the camera sees, so that the arrow flies in view.
  const int16_t cx = static_cast<int16_t>(main_view.camera.target.x / 60.0f);
  const int16_t cy = static_cast<int16_t>(main_view.camera.target.y / 60.0f);
  GridPos looked;
  for (int16_t d = 0; d < 40 && looked.IsNone(); ++d)
    for (int16_t dy = static_cast<int16_t>(-d); dy <= d && looked.IsNone(); ++dy)
      for (int16_t dx = static_cast<int16_t>(-d); dx <= d && looked.IsNone(); ++dx) {
        const GridPos cell(static_cast<int16_t>(cx + dx), static_cast<int16_t>(cy + dy));
        if (!map->GetGrid(cell)) continue;
        D3DVECTOR ground = {cell.x * 60.0f + 30.0f, cell.y * 60.0f + 30.0f, 0.0f};
        ground.z = map->GetGroundHeight(ground.x, ground.y) + 30.0f;
        if (main_view.classify_sphere(&ground, 0.0f) == 2) looked = cell;
      }
  ASSERT_FALSE(looked.IsNone()) << "the camera sees no ground";
  const GridPos at = FreeCellNear(looked, 0, 40);
  ASSERT_FALSE(at.IsNone());
  cArmyInstance* bowman = table->CreateArmyAt(2, side, at, 0);
  cArmyInstance* enemy = ArmyNear(1, enemySide, GridPos(static_cast<int16_t>(at.x + 5), at.y), 1, 40);
  ASSERT_TRUE(bowman && enemy);
  // Only the test's arrow flies: the armies shoot nothing of their own.
  game.HoldAllArmies();
  ASSERT_TRUE(game.RunFrames(5)) << game.Error();
  ASSERT_TRUE(bowman->m_actor && enemy->m_actor);
  ASSERT_NO_FATAL_FAILURE(WatchTheTargetCallback());

  cMissileInstanceManager* missiles = cMissileInstanceManager::GetInstance();
  cMissileInstance* shot =
      missiles->ShootTowardsTarget(arrow, LaunchPoint(bowman), enemy->m_id, bowman->m_id, side, 0.0f);
  ASSERT_NE(shot, nullptr);
  void* handle = shot->m_handle;
  ASSERT_TRUE(game.RunFrames(3)) << game.Error();
  ASSERT_EQ(missiles->FromHandle(handle), shot) << "still in flight";
  ASSERT_EQ(shot->GetTrails().size(), 1u) << "shot in view, it trails its streak";
  EXPECT_FALSE(shot->GetTrails()[0]->GetSegments().empty());
  EXPECT_GT(shot->GetPointIndex(), 0);

  ASSERT_TRUE(game.RunUntil([] { return s_struck != -1; }, 100)) << "the arrow never struck";
  EXPECT_EQ(s_struck, enemy->m_id);
  EXPECT_EQ(s_handle, handle);

  // An arrow waiting to be loosed is saved with the time it still waits, and comes back so; one
  // in flight comes back where it was and flies on from there at once.
  cMissileInstance* waiting =
      missiles->ShootTowardsTarget(arrow, LaunchPoint(bowman), enemy->m_id, bowman->m_id, side, 60000.0f);
  ASSERT_NE(waiting, nullptr);
  cMissileInstance* flying =
      missiles->ShootTowardsTarget(arrow, LaunchPoint(bowman), enemy->m_id, bowman->m_id, side, 0.0f);
  ASSERT_NE(flying, nullptr);
  ASSERT_TRUE(game.RunFrames(3)) << game.Error();
  ASSERT_EQ(missiles->FromHandle(flying->m_handle), flying) << "the arrow landed before the save";
  const uint32_t flyingSerial = flying->GetSerial();
  const int16_t flownTo = flying->GetPointIndex();
  const D3DVECTOR flownAt = flying->GetPosition();
  ASSERT_GT(flownTo, 1);
  const InstanceId enemyId = enemy->m_id;  // the load makes the objects anew
  const std::string path = game.Home() + "/arrow.sav";
  ASSERT_EQ(savedgame::Save(path.c_str(), false, nullptr), 0);
  ASSERT_TRUE(cSaveGameFiles::GetInstance()->Load(path.c_str()));
  missiles = cMissileInstanceManager::GetInstance();
  const cMissileInstance* resumed = nullptr;
  for (const cMissileInstance* m : missiles->GetMissiles())
    if (m->GetSerial() == flyingSerial) resumed = m;
  ASSERT_NE(resumed, nullptr) << "the arrow in flight was not kept";
  EXPECT_EQ(resumed->GetPointIndex(), flownTo);
  EXPECT_EQ(resumed->GetPosition().x, flownAt.x);
  EXPECT_EQ(resumed->GetPosition().y, flownAt.y);
  // The first frame after a load covers no game time; the next two, 40 ms, pass the next point
  // of the path (they lie at most 30 ms apart), where a flight timed from the load would hold the
  // arrow for the 60 ms it had already flown.
  void* const resumedHandle = resumed->m_handle;
  ASSERT_TRUE(game.RunFrames(3)) << game.Error();
  if (const cMissileInstance* on = missiles->FromHandle(resumedHandle))
    EXPECT_TRUE(on->IsFinished() || on->GetPointIndex() > flownTo) << "the arrow stands at point " << flownTo;
  int waitingNow = 0;
  for (const cMissileInstance* m : missiles->GetMissiles())
    if (!m->IsLaunched() && m->m_targetObject == enemyId &&
        std::strcmp(m->GetType()->GetName().GetText(), "arrow") == 0)
      ++waitingNow;
  EXPECT_EQ(waitingNow, 1);
  game.Stop();
}

}  // namespace QM_FILE_LOCAL

#endif
