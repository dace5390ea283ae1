// What a missile in flight strikes: armies and buildings by the side they are on and whether the
// missile was aimed at an object or a place, the target first; where it aims at a moving army;
// and the target callback, which gets the missile's handle and the struck object's id.
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <vector>
#include <string>

#include "../Armies/DemoModelsFixture.h"
#include "Engine/ar3d/Actor.h"
#include "Engine/ar3d/BoneTree.h"
#include "Engine/ar3d/SceneObject.h"
#include "Engine/ar3d/TextureDirectory.h"
#include "Engine/ar3d/TextureManager.h"
#include "Engine/ar3d/View.h"
#include "Game/Map/GlobalVisibilityMap.h"
#include "Game/MapDrawing/cMapSector.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Objects/cLairInstance.h"
#include "Game/Rules/cMissile.h"
#include "Game/Rules/cMissileInstance.h"
#include "Game/Rules/cMissileInstanceManager.h"
#include "Game/Rules/cMissileManager.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scripting/ScriptingEngine.h"
#include "Game/ScriptingApp/HostAPIRegistration.h"
#include "Platform/win32/Win32Path.h"

namespace QM_FILE_LOCAL {

#ifdef QM_GAME_DIR
// Flies missiles over demo armies and lairs and reads back, through a Lua callback, which object
// each one struck. SetUp adds one missile type, which the tests launch as id 0. Its callback
// OnTarget is defined by Scripts, and that Lua function fills the statics s_struck and s_handle
// that the tests compare. Standing and Lair place the objects, Middle gives points to aim from and
// at, and Struck steps one flight until a hit is reported or its time runs out. The later tests
// check the lead on a moving army, ground hits, fly lights and copied stats without going through
// s_struck.
class MissileHitTest : public DemoModelsFixture {
protected:
  void SetUp() override {
    DemoModelsFixture::SetUp();
    // Sides 0 and 2 are one team; side 1 stands against both.
    cGameScenarioData::GetInstance()->GetGameSide(0)->m_team = 1;
    cGameScenarioData::GetInstance()->GetGameSide(2)->m_team = 1;
    cGameScenarioData::GetInstance()->GetGameSide(1)->m_team = 2;
    std::unique_ptr<cMissile> type(new cMissile());
    type->m_name.Assign("arrow");
    type->m_speed = 600.0f;
    type->m_targetCallback.Assign("OnTarget");
    cMissileManager::GetInstance()->AddMissile(std::move(type));
  }
  // Missiles in flight go before the types they were launched from, and the base fixture, which
  // SetUp ran first, is taken down last.
  void TearDown() override {
    cMissileInstanceManager::DestroyInstance();
    cMissileManager::DestroyInstance();
    ScriptingEngine::DestroyInstance();
    DemoModelsFixture::TearDown();
  }
  // A failed creation or placement is recorded as a test failure without dereferencing null, but
  // the pointer is still returned, so a caller that goes on to read the actor has to check for
  // failures first.
  static cArmyInstance* Standing(int16_t side, int x, int y) {
    cArmyInstance* army = Table()->CreateArmy(1, side);
    EXPECT_TRUE(army && army->PlaceAtCell(GridPos(static_cast<int16_t>(x), static_cast<int16_t>(y)), 1));
    EXPECT_TRUE(army && army->m_actor);
    return army;
  }
  static cMapObjectActiveInstance* Lair(int16_t side, int x, int y) {
    cLairInstance* lair = Table()->CreateLair(2000, side, 1);
    EXPECT_TRUE(lair && lair->PlaceAt(static_cast<int16_t>(x), static_cast<int16_t>(y)));
    EXPECT_TRUE(lair && lair->m_actor);
    return lair;
  }
  // Where the object's actor stands, at the height of its middle.
  static D3DVECTOR Middle(const cMapObjectActiveInstance* o) {
    D3DVECTOR at{};
    o->m_actor->get_position(&at);
    at.z += 10.0f;
    return at;
  }
  // The first object the flight strikes from `from` to the object or place; -1 for none.
  static InstanceId Struck(D3DVECTOR from, const cMapObjectActiveInstance* target, D3DVECTOR place) {
    // Dropping the manager clears the previous case's missile, which might still be flying after a
    // case that struck nothing and could report a hit into this one.
    cMissileInstanceManager::DestroyInstance();
    cMissileInstanceManager* missiles = cMissileInstanceManager::GetInstance();
    s_struck = -1;
    cMissileInstance* m = target ? missiles->ShootTowardsTarget(0, from, target->m_id, -1, 0, 0.0f)
                                 : missiles->ShootTowardsLocation(0, from, place, -1, 0, 0.0f);
    EXPECT_NE(m, nullptr);
    // The steps cover up to 5 s, which at speed 600 is 3000 units or 50 cells of 60. The cases
    // start 300 units from the first object on their line, so a hit comes early and the limit is
    // reached just when nothing is struck.
    for (int32_t t = 1000; t <= 6000 && s_struck == -1; t += 30) missiles->Update(t);
    return s_struck;
  }
  // Holds an ASSERT, which returns from this function and not from the test, so callers wrap it in
  // ASSERT_NO_FATAL_FAILURE. Without that a script that failed to load would look like missiles
  // that strike nothing.
  void Scripts() {
    s_struck = -1;
    s_handle = nullptr;
    ScriptingEngine* scripts = ScriptingEngine::GetInstance();
    scripts->Initialize(RegisterHostAPI);
    // Lua takes a plain function pointer here, so the lambda can capture nothing and has to leave
    // its results in static members.
    lua_register(scripts->GetState(), "TEST_STRUCK", [](lua_State* L) -> int {
      s_handle = lua_getpointer(L, 1);
      s_struck = static_cast<InstanceId>(lua_tonumber(L, 2));
      return 0;
    });
    const char* script = "function OnTarget(missile, target) TEST_STRUCK(missile, target) end";
    ASSERT_EQ(lua_dobuffer(scripts->GetState(), script, std::strlen(script), "test"), 0);
  }
  // The value -1 means no strike so far. Each flight resets it, since the stepping loops stop as
  // soon as it holds anything else.
  static inline InstanceId s_struck = -1;
  static inline void* s_handle = nullptr;
};

TEST_F(MissileHitTest, AMissileStrikesByTheSidesAndWhatItWasAimedAt) {
  ASSERT_NO_FATAL_FAILURE(Scripts());
  // Row 10 holds the enemy at cell 20, the ally at 30 and the far enemy at 50; row 30 holds the
  // allied lair at 20, the enemy lair at 40 and the army behind it at 45. Flights start five cells
  // west of an object and run along its row, so the case decides what lies on the way.
  cArmyInstance* enemy = Standing(1, 20, 10);
  cArmyInstance* ally = Standing(2, 30, 10);
  cArmyInstance* farEnemy = Standing(1, 50, 10);
  cMapObjectActiveInstance* enemyLair = Lair(1, 40, 30);
  cMapObjectActiveInstance* allyLair = Lair(2, 20, 30);
  cArmyInstance* behind = Standing(1, 45, 30);  // past the enemy lair, seen from the west
  // The helpers record failures without stopping, so this stops the test before Middle reads the
  // actor of an object that was not made.
  ASSERT_FALSE(HasFailure());
  // Fills the place field in the cases that have a target, where Struck does not read it.
  const D3DVECTOR west = {300, 0, 0};
  const struct {
    const char* what;
    D3DVECTOR from;
    const cMapObjectActiveInstance* target;  // null: the place
    D3DVECTOR place;
    const cMapObjectActiveInstance* struck;  // null: nothing
  } cases[] = {
      {"a place past an enemy army: the army",
       {Middle(enemy).x - 300, Middle(enemy).y, Middle(enemy).z},
       nullptr,
       Middle(enemy),
       enemy},
      {"a place past an allied army: nothing",
       {Middle(ally).x - 300, Middle(ally).y, Middle(ally).z},
       nullptr,
       Middle(ally),
       nullptr},
      {"a place on an enemy building: the building",
       {Middle(enemyLair).x - 300, Middle(enemyLair).y, 120},
       nullptr,
       Middle(enemyLair),
       enemyLair},
      // The lair rises 64 above its cell at its middle; its bounding sphere reaches 69.
      {"just over an enemy building's roof, inside its bounding sphere: nothing",
       {Middle(enemyLair).x - 300, Middle(enemyLair).y, Middle(enemyLair).z + 56},
       nullptr,
       {Middle(enemyLair).x, Middle(enemyLair).y, Middle(enemyLair).z + 56},
       nullptr},
      {"a place on an allied building: nothing",
       {Middle(allyLair).x - 300, Middle(allyLair).y, 120},
       nullptr,
       Middle(allyLair),
       nullptr},
      {"the allied army as target: it", {Middle(ally).x - 300, Middle(ally).y, Middle(ally).z}, ally, west, ally},
      {"a far army over an enemy on the way: the enemy on the way",
       {Middle(enemy).x - 300, Middle(enemy).y, Middle(enemy).z},
       farEnemy,
       west,
       enemy},
      {"an army behind an enemy building: the army, not the building",
       {Middle(enemyLair).x - 300, Middle(enemyLair).y, 120},
       behind,
       west,
       behind},
  };
  for (const auto& c : cases) {
    const InstanceId expected = c.struck ? c.struck->m_id : -1;
    EXPECT_EQ(Struck(c.from, c.target, c.place), expected) << c.what;
  }
  // Struck resets s_struck but not s_handle, so this is the handle left by the last case that hit
  // something.
  EXPECT_NE(s_handle, nullptr);
}

TEST_F(MissileHitTest, ADirectedMissileStrikesOnlyItsTargetAndFallsBackAloneWhenTheTargetIsGone) {
  ASSERT_NO_FATAL_FAILURE(Scripts());
  std::unique_ptr<cMissile> bolt(new cMissile());
  bolt->m_name.Assign("bolt");
  bolt->m_speed = 600.0f;
  // A directed missile passes over enemies that are not its target. The arrow in the test above,
  // aimed at a far army in the same way, is stopped by the enemy on its line.
  bolt->m_directed = 1;
  bolt->m_targetCallback.Assign("OnTarget");
  // The second type added, hence the id 1 in the launches below.
  cMissileManager::GetInstance()->AddMissile(std::move(bolt));
  cArmyInstance* onTheWay = Standing(1, 20, 10);
  cArmyInstance* target = Standing(1, 30, 10);
  const D3DVECTOR from = {Middle(onTheWay).x - 300, Middle(onTheWay).y, Middle(onTheWay).z};
  cMissileInstanceManager* missiles = cMissileInstanceManager::GetInstance();
  // The lambda returns nothing because ASSERT_NE leaves it by a plain return. After such a failure
  // s_struck is still -1, so the comparison that follows fails as well.
  const auto fly = [&](bool killTarget) {
    s_struck = -1;
    ASSERT_NE(missiles->ShootTowardsTarget(1, from, target->m_id, -1, 0, 0.0f), nullptr);
    // The target is lost after the launch, so the missile has to notice it in flight; a target
    // already dead at launch would be a different case.
    if (killTarget) target->m_alive = 0;
    for (int32_t t = 1000; t <= 4000 && s_struck == -1; t += 30) missiles->Update(t);
  };
  fly(false);
  EXPECT_EQ(s_struck, target->m_id) << "passes the army on its way";
  fly(true);
  EXPECT_EQ(s_struck, onTheWay->m_id) << "its target gone, it strikes what it meets";
  // Dropping the direction may change this one flight but not the shared type, or all later bolts
  // would fly undirected.
  EXPECT_EQ(cMissileManager::GetInstance()->GetMissile(1)->m_directed, 1) << "the type stays directed";
  // The flag was cleared by hand, without the army going through a death, so it is put back before
  // the fixture takes the army down.
  target->m_alive = 1;
}

TEST_F(MissileHitTest, TheTargetCallbackGetsTheMissilesHandleAndTheTargetsId) {
  ASSERT_NO_FATAL_FAILURE(Scripts());
  cArmyInstance* enemy = Standing(1, 20, 10);
  const D3DVECTOR from = {Middle(enemy).x - 300, Middle(enemy).y, Middle(enemy).z};
  cMissileInstance* m = cMissileInstanceManager::GetInstance()->ShootTowardsTarget(0, from, enemy->m_id, -1, 0, 0.0f);
  ASSERT_NE(m, nullptr);
  // Copied before the flight, because the missile is deleted once it has struck and `m` must not
  // be read after the loop.
  void* handle = m->m_handle;
  for (int32_t t = 1000; t <= 3000 && s_struck == -1; t += 30) cMissileInstanceManager::GetInstance()->Update(t);
  EXPECT_EQ(s_struck, enemy->m_id);
  EXPECT_EQ(s_handle, handle);
  EXPECT_EQ(cMissileInstanceManager::GetInstance()->FromHandle(s_handle), nullptr) << "struck and gone";
}

TEST_F(MissileHitTest, AMovingArmyIsLedByTheCellsItCoversInTheFlightTime) {
  cArmyInstance* runner = Standing(1, 20, 10);
  ActionState moving;
  moving.action = ACTION_MOVE;
  runner->SetActionRaw(moving);
  runner->m_targetHeading = 90;  // along +y
  const int32_t msPerCell = runner->GetMsPerCell();
  // Guards the division below, which would otherwise divide by zero.
  ASSERT_GT(msPerCell, 0);
  const D3DVECTOR aim = {1200, 600, 0};
  const D3DVECTOR led = cMissileInstance::PredictTargetPosition(*runner, aim, 1.0f);
  EXPECT_EQ(led.x, 1200.0f);
  // One second of flight is 1000 ms and a cell is 60 units, so the lead is 60000 / msPerCell in
  // integer arithmetic. At 700 ms a cell, for example, it would be 85 units and not 85.7.
  EXPECT_EQ(led.y, 600.0f + static_cast<float>(1000 * 60 / msPerCell));
  EXPECT_EQ(led.z, 100.0f) << "the height of the cell it will reach";
  runner->m_targetHeading = 10;  // not one of the eight ways
  EXPECT_EQ(cMissileInstance::PredictTargetPosition(*runner, aim, 1.0f).y, 600.0f);
  moving.action = ACTION_IDLE;
  runner->SetActionRaw(moving);
  // The heading is valid again, so a missing lead here can come from the idle action alone.
  runner->m_targetHeading = 90;
  EXPECT_EQ(cMissileInstance::PredictTargetPosition(*runner, aim, 1.0f).y, 600.0f);
}

TEST_F(MissileHitTest, TheGroundStopsAMissileAndTheLookAheadTestsTheCurrentPointAtZero) {
  // A long fly light keeps a missile that has ended in the list, to be looked at.
  cMissile* type = cMissileManager::GetInstance()->GetMissile(0);
  type->m_hasFlyLight = 1;
  type->m_flyLight.t3 = 100000;
  type->m_groundCallback.Assign("OnGround");
  ASSERT_NO_FATAL_FAILURE(Scripts());
  // The globals `saved` and `during` outlive the callback, so the test can compare the answer
  // given inside it with a later one for the same handle.
  const char* script = "function OnGround(missile) saved = missile during = HOST_HAS_MISSILE_HIT_GROUND(missile) end";
  ASSERT_EQ(lua_dobuffer(ScriptingEngine::GetInstance()->GetState(), script, std::strlen(script), "test"), 0);
  // Cells at height 100: a missile flying at 50 is under ground from its first point.
  cMissileInstance* low =
      cMissileInstanceManager::GetInstance()->ShootTowardsLocation(0, {100, 100, 50}, {900, 100, 50}, -1, 0, 0.0f);
  ASSERT_NE(low, nullptr);
  cMissileInstanceManager::GetInstance()->Update(1000);
  EXPECT_TRUE(low->HasImpact());
  // A single point was passed: the flight stopped on its first step and did not run on below the
  // ground.
  EXPECT_EQ(low->GetPointIndex(), 1);
  // The ground callback runs before the flight is marked stopped; a script asking afterwards
  // hears that it struck.
  lua_State* L = ScriptingEngine::GetInstance()->GetState();
  // Turns nil into -1, because lua_tonumber gives 0 for nil and the two answers could not be told
  // apart. The settop call removes the one value pushed, so the stack is left as it was found.
  const auto global = [L](const char* name) {
    lua_getglobal(L, name);
    const double value = lua_rawtag(L, -1) == LUA_TNIL ? -1.0 : lua_tonumber(L, -1);
    lua_settop(L, -2);
    return value;
  };
  EXPECT_EQ(global("during"), -1.0);
  const char* ask = "after = HOST_HAS_MISSILE_HIT_GROUND(saved)";
  ASSERT_EQ(lua_dobuffer(L, ask, std::strlen(ask), "test"), 0);
  EXPECT_EQ(global("after"), 1.0);
  // Above the ground until the path dips below 100 at its end.
  cMissileInstance* high =
      cMissileInstanceManager::GetInstance()->ShootTowardsLocation(0, {100, 100, 200}, {900, 100, 50}, -1, 0, 0.0f);
  // The path falls 150 over 800 units, so it crosses height 100 about 533 units along, some 0.9 s
  // into the flight. At its first step it is still near 200, and a point further along must not
  // count as a hit yet.
  cMissileInstanceManager::GetInstance()->Update(1000);
  EXPECT_FALSE(high->HasImpact());
}

TEST_F(MissileHitTest, AFlyLightRisesAndFadesOverItsCurveInTheSectorsItReachesThenGoes) {
  MissileLight curve;
  // The level runs in straight lines from p0 to p1 until t1, on to p2 until t2, and down to 0 at
  // t3. At 200 it is halfway from 1 to 0.5, giving 0.75; at 400 it is halfway from 0.5 to 0,
  // giving 0.25.
  curve.p0 = 0.0f, curve.p1 = 1.0f, curve.p2 = 0.5f;
  curve.t1 = 100, curve.t2 = 300, curve.t3 = 500;
  const struct {
    int32_t e;
    float level;
  } levels[] = {{0, 0.0f}, {50, 0.5f}, {200, 0.75f}, {400, 0.25f}, {500, 0.0f}};
  for (const auto& l : levels) EXPECT_FLOAT_EQ(curve.Level(l.e), l.level) << l.e;

  cMapSystem* map = cMapSystem::GetInstance();
  std::vector<std::unique_ptr<SceneObject>> scenes;
  for (int16_t i = 0; i < map->m_sectorCount; ++i)
    if (cMapSector* sector = cMapSector::At(map, i))
      if (!sector->m_sceneObject) {
        // The vector owns the scene and the sector merely points at it. The objects stay where
        // they are when the vector grows, but they die with this test, so the sectors must be
        // detached at the end.
        scenes.emplace_back(new SceneObject());
        sector->m_sceneObject = scenes.back().get();
      }
  cMissile* type = cMissileManager::GetInstance()->GetMissile(0);
  type->m_hasFlyLight = 1;
  type->m_flyLight = curve;
  type->m_flyLight.type = 3;
  type->m_flyLight.radius = 100.0f;
  type->m_flyLight.brightness = 2.0f;
  cMissileInstanceManager* missiles = cMissileInstanceManager::GetInstance();
  cGameScenarioData* scenario = cGameScenarioData::GetInstance();
  scenario->m_fogOfWar = 1;
  cMissileInstance* unseen = missiles->ShootTowardsLocation(0, {1500, 1500, 900}, {2100, 1500, 900}, -1, 0, 0.0f);
  ASSERT_NE(unseen, nullptr);
  EXPECT_EQ(unseen->GetSceneLightCount(), 0u) << "in the fog, out of the local side's sight: no light";
  // Removed by hand so that the next missile is the one whose light is counted in the sector.
  missiles->RemoveMissile(unseen);
  scenario->m_fogOfWar = 0;
  cMissileInstance* m = missiles->ShootTowardsLocation(0, {1500, 1500, 900}, {2100, 1500, 900}, -1, 0, 0.0f);
  ASSERT_NE(m, nullptr);
  EXPECT_GE(m->GetSceneLightCount(), 1u) << "lit where it is launched";
  // The launch point 1500, 1500 divided by 60 units a cell is cell 25, 25.
  SceneObject* lit = map->GetSectorScene(map->GetSectorIndex(GridPos(25, 25)));
  ASSERT_NE(lit, nullptr);
  EXPECT_EQ(lit->light_count(), 1);
  // The flight began at 1000, so the light is 200 ms old: level 0.75 times the brightness of 2
  // gives 1.5.
  cMissileInstanceManager::GetInstance()->Update(1200);
  EXPECT_FLOAT_EQ(m->GetLightLevel(), 0.75f * 2.0f);
  // The light reaches t3 at 500 ms while the flight of 600 units takes a full second, so the
  // missile still exists and may be asked.
  cMissileInstanceManager::GetInstance()->Update(1500);
  EXPECT_EQ(m->GetSceneLightCount(), 0u);
  EXPECT_EQ(lit->light_count(), 0) << "the light is taken out of the sector";
  // The missiles go first, so that none is left with a light in a scene about to be freed. The
  // loop below then clears just the pointers to scenes made here and leaves a sector's own scene
  // alone.
  cMissileInstanceManager::DestroyInstance();
  for (int16_t i = 0; i < map->m_sectorCount; ++i)
    if (cMapSector* sector = cMapSector::At(map, i))
      for (const std::unique_ptr<SceneObject>& scene : scenes)
        if (sector->m_sceneObject == scene.get()) sector->m_sceneObject = nullptr;
}

TEST_F(MissileHitTest, TheStatsCopyTakesTheOwnersUnlessTheTypeReplacesThem) {
  cArmyInstance* owner = Standing(0, 20, 10);
  owner->m_stats.m_combat[cObjectStats::FINAL] = 17;
  owner->m_stats.m_damage[cObjectStats::FINAL] = 9;
  cMissile* type = cMissileManager::GetInstance()->GetMissile(0);
  // A combat of -1 keeps the owner's 17, while a damage of 4 replaces the owner's 9. With no owner
  // there is nothing to keep, and the -1 itself stays in the copy.
  type->m_combat = -1;
  type->m_damage = 4;
  cMissileInstanceManager* missiles = cMissileInstanceManager::GetInstance();
  cMissileInstance* owned = missiles->ShootTowardsLocation(0, {0, 0, 500}, {900, 0, 500}, owner->m_id, 0, 0.0f);
  cMissileInstance* ownerless = missiles->ShootTowardsLocation(0, {0, 0, 500}, {900, 0, 500}, -1, 0, 0.0f);
  ASSERT_TRUE(owned && ownerless);
  EXPECT_EQ(owned->m_stats.m_combat[cObjectStats::FINAL], 17);
  EXPECT_EQ(owned->m_stats.m_damage[cObjectStats::FINAL], 4);
  EXPECT_EQ(ownerless->m_stats.m_combat[cObjectStats::FINAL], -1);
  EXPECT_EQ(ownerless->m_stats.m_damage[cObjectStats::FINAL], 4);
}
#endif

}  // namespace QM_FILE_LOCAL
