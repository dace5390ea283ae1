// The host functions of single units through real scripts, on the demo's armies standing with
// their models: strikes and targets, missiles and their rings, knock-downs, statistics, armies
// in front, attitudes and actions, and the game's speed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "../Armies/DemoModelsFixture.h"
#include "../../Engine/ar3d/TestView.h"
#include "../Rules/ParticleScriptFolder.h"
#include "Engine/ParticleEffect.h"
#include "Engine/ar3d/Actor.h"
#include "Engine/ar3d/View.h"
#include "Framework/Base/cDirectorySupport.h"
#include "Framework/Base/cMemoryFile.h"
#include "Game/GameData/cActiveObjectManager.h"
#include "Game/GameData/cMapObjectActive.h"
#include "Game/Objects/cDemonStoneInstance.h"
#include "Game/Rules/ParticleSystemManager.h"
#include "Game/Rules/cCombat.h"
#include "Game/Rules/cMissile.h"
#include "Game/Rules/cMissileInstance.h"
#include "Game/Rules/cMissileInstanceManager.h"
#include "Game/Rules/cMissileManager.h"
#include "Game/Scenario/cGameTimer.h"
#include "Game/Scripting/ScriptingEngine.h"
#include "Game/ScriptingApp/HostAPIRegistration.h"
#include "Platform/win32/CRuntime.h"

#ifdef QM_GAME_DIR

namespace QM_FILE_LOCAL {

// Runs the host functions for single units against armies that stand on the map with their models,
// and checks the armies, missiles, particle effects and log that result. SetUp starts a new
// scripting engine and registers one missile type, "bolt", which the missile tests fire. Run
// executes a chunk; Eval and Text run an expression and fetch its value through the Lua global
// result. Objects are passed to scripts as ids written into the chunk, missiles as handles set as
// Lua globals. Missiles, types, combat and engine are shared, and TearDown drops them before the
// base fixture.
class HostUnitTest : public DemoModelsFixture {
protected:
  void SetUp() override {
    DemoModelsFixture::SetUp();
    ScriptingEngine::DestroyInstance();
    ScriptingEngine::GetInstance()->Initialize(RegisterHostAPI);
    std::unique_ptr<cMissile> type(new cMissile());
    type->m_name.Assign("bolt");
    type->m_speed = 600.0f;
    // Without this flag the type would not be open to the induction that the test of neighbouring
    // missiles relies on.
    type->m_inducible = 1;
    cMissileManager::GetInstance()->AddMissile(std::move(type));
  }
  void TearDown() override {
    // Missiles in flight go before the types they were made from.
    cMissileInstanceManager::DestroyInstance();
    cMissileManager::DestroyInstance();
    cCombat::DestroyInstance();
    ScriptingEngine::DestroyInstance();
    DemoModelsFixture::TearDown();
  }
  static lua_State* L() { return ScriptingEngine::GetInstance()->GetState(); }
  static ::testing::AssertionResult Run(const std::string& chunk) {
    // A result of 0 means the chunk was parsed and ran through. Otherwise the failure carries
    // Lua's message and the chunk itself, as most chunks here are put together from ids.
    if (lua_dobuffer(L(), chunk.data(), chunk.size(), "test") == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << lua4_lasterror(L()) << "\n" << chunk;
  }
  // The value of the expression: its number, or NaN for nil.
  static double Eval(const std::string& expression) {
    // An assignment to one name keeps the first value of a call that returns several. NaN is
    // unequal to every number, so a nil cannot pass a comparison by accident; text that is no
    // number reads as 0, which is why strings go through Text.
    EXPECT_TRUE(Run("result = " + expression));
    lua_getglobal(L(), "result");
    const double value = lua_rawtag(L(), -1) == LUA_TNIL ? std::nan("") : lua_tonumber(L(), -1);
    lua_settop(L(), -2);
    return value;
  }
  static std::string Text(const std::string& expression) {
    EXPECT_TRUE(Run("result = " + expression));
    lua_getglobal(L(), "result");
    // Lua counts numbers as strings here, so a number comes back as its digits; nil and tables
    // give the marker text, which differs from an empty string.
    const std::string value = lua_isstring(L(), -1) ? lua_tostring(L(), -1) : "<not a string>";
    lua_settop(L(), -2);
    return value;
  }
  static std::string Id(const cMapObjectActiveInstance* object) { return std::to_string(object->m_id); }
  // The list is a snapshot of pointers. Those of missiles removed later are no longer valid, so it
  // is fetched anew after each change.
  static std::vector<cMissileInstance*> Flying() { return cMissileInstanceManager::GetInstance()->GetMissiles(); }
  static size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    // The search resumes one character after each hit, so overlapping occurrences are counted too.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
  // Logs an empty text and then reads the whole file from its start. The tests count a message
  // before and after a step and compare the two, so earlier lines do not disturb them.
  static std::string Log() {
    ScriptingEngine::GetInstance()->Log("");
    std::ifstream in(ScriptingEngine::GetInstance()->GetLogPath(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
};

TEST_F(HostUnitTest, AStrikeOnTheTargetDealsDamageAndAGoneTargetIsMinusOne) {
  cArmyInstance* attacker = PlacedArmy(0, 20, 20);
  cArmyInstance* defender = PlacedArmy(1, 21, 20);
  ASSERT_TRUE(attacker && defender);
  EXPECT_TRUE(std::isnan(Eval("HOST_ARMY_GET_TARGET(" + Id(attacker) + ")"))) << "not attacking";
  attacker->SetAction(ACTION_ATTACK, 0, 0, defender);
  EXPECT_EQ(Eval("HOST_ARMY_GET_TARGET(" + Id(attacker) + ")"), defender->m_id);

  const float life = defender->m_stats.m_life;
  ASSERT_TRUE(Run("HOST_DO_COMBAT(" + Id(attacker) + ", " + Id(defender) + ")"));
  EXPECT_LT(defender->m_stats.m_life, life) << "a blow always takes at least one point";
  EXPECT_EQ(Text("HOST_GET_CURRENT_MISSILE_NAME(" + Id(attacker) + ")"), "") << "a melee unit has no missile";

  // The id is saved first because the tick removes the object, after which the pointer to it must
  // not be used.
  const InstanceId gone = defender->m_id;
  defender->m_remove = 1;
  Tick(2000);
  ASSERT_EQ(Table()->GetObject(gone), nullptr);
  // Still set on the target it had, as an attack is until the army's next step.
  ActionState attacking;
  // The raw setter puts the attack on the missing target directly. The answer is then -1, to be
  // told from the nil of an army that is not attacking at all.
  attacking.targetId = gone;
  attacking.action = ACTION_ATTACK;
  attacker->SetActionRaw(attacking);
  EXPECT_EQ(Eval("HOST_ARMY_GET_TARGET(" + Id(attacker) + ")"), -1);
}

TEST_F(HostUnitTest, AMissileIsNamedByItsHandleWhileItLivesAndItsStrikeDealsTheOwnersDamage) {
  cArmyInstance* shooter = PlacedArmy(0, 20, 20);
  cArmyInstance* target = PlacedArmy(1, 26, 20);
  ASSERT_TRUE(
      Run("HOST_CREATE_MISSILE_TOWARDS_TARGET(" + Id(shooter) + ", " + Id(target) + ", \"bolt\", 1200, 1200, 150)"));
  ASSERT_EQ(Flying().size(), 1u);
  cMissileInstance* missile = Flying()[0];
  EXPECT_EQ(missile->m_owner, shooter->m_id);
  // Scripts name a missile by its handle, not by its serial number or address. The handle is set
  // as a global so that later chunks can go on using it after the missile is gone.
  lua_pushpointer(L(), missile->m_handle);
  lua_setglobal(L(), "missile");
  EXPECT_EQ(Eval("HOST_GET_MISSILE_INSTANCE_ID(missile)"), missile->GetSerial());
  EXPECT_TRUE(std::isnan(Eval("HOST_HAS_MISSILE_HIT_ANYTHING(missile)")));

  const float life = target->m_stats.m_life;
  // The strike is dealt at once, while the missile is still at its start; it need not reach the
  // target first.
  ASSERT_TRUE(Run("HOST_DO_MISSILE_COMBAT(missile, " + Id(target) + ")"));
  EXPECT_LT(target->m_stats.m_life, life);

  ASSERT_TRUE(cMissileInstanceManager::GetInstance()->RemoveMissile(missile));
  // The life is read again after the removal, so that the strike with the stale handle is measured
  // alone.
  const float after = target->m_stats.m_life;
  ASSERT_TRUE(Run("HOST_DO_MISSILE_COMBAT(missile, " + Id(target) + ")"));
  EXPECT_EQ(target->m_stats.m_life, after) << "a stale handle designates nothing";
  EXPECT_TRUE(std::isnan(Eval("HOST_GET_MISSILE_INSTANCE_ID(missile)")));
}

// A script asks where its missile is and whose it is, and strikes with adjusted values.
TEST_F(HostUnitTest, AMissileAnswersWhereAndWhoseItIsAndExtendedStrikesTakeTheirAdjustments) {
  cArmyInstance* shooter = PlacedArmy(0, 20, 20);
  cArmyInstance* target = PlacedArmy(1, 26, 20);
  ASSERT_TRUE(shooter && target);
  // The start lies in the middle of a cell and differs in x and y: 1230 / 60 gives column 20 and
  // 1290 / 60 gives row 21. Exchanged coordinates would therefore be noticed.
  ASSERT_TRUE(
      Run("HOST_CREATE_MISSILE_TOWARDS_TARGET(" + Id(shooter) + ", " + Id(target) + ", \"bolt\", 1230, 1290, 150)"));
  ASSERT_EQ(Flying().size(), 1u);
  cMissileInstance* missile = Flying()[0];
  lua_pushpointer(L(), missile->m_handle);
  lua_setglobal(L(), "missile");
  // The position is copied as it is before any tick, so the script must report exactly these
  // values.
  const D3DVECTOR at = missile->GetPosition();
  EXPECT_EQ(Text("HOST_GET_MISSILE_NAME(missile)"), "bolt");
  EXPECT_EQ(Eval("HOST_GET_MISSILE_SIDE(missile)"), 0);
  EXPECT_EQ(Eval("HOST_GET_MISSILE_OWNER(missile)"), shooter->m_id);
  EXPECT_EQ(Eval("HOST_GET_MISSILE_SPLASH_RADIUS(missile)"), 0);
  ASSERT_TRUE(Run("x, y, z = HOST_GET_MISSILE_WORLD_POS(missile) cx, cy = HOST_GET_MISSILE_LOCATION(missile)"));
  EXPECT_EQ(Eval("x"), at.x);
  EXPECT_EQ(Eval("z"), at.z);
  EXPECT_EQ(Eval("cx"), static_cast<int>(at.x) / 60);
  EXPECT_EQ(Eval("cy"), static_cast<int>(at.y) / 60);

  // With no factor the blow is the extra damage alone.
  const float life = target->m_stats.m_life;
  // Four adjustments are one too few and the call does nothing. With the fifth added, the fourth
  // is taken as the extra damage and exactly 7 life is lost.
  ASSERT_TRUE(Run("HOST_DO_MISSILE_COMBAT_EXTENDED(missile, " + Id(target) + ", 0, 0, 0, 7)"));
  EXPECT_EQ(target->m_stats.m_life, life) << "all five adjustments are needed";
  ASSERT_TRUE(Run("HOST_DO_MISSILE_COMBAT_EXTENDED(missile, " + Id(target) + ", 0, 0, 0, 7, 0)"));
  EXPECT_EQ(target->m_stats.m_life, life - 7);
  // The melee form takes the same five adjustments and gets a target in the next cell; its extra
  // damage of 11 is likewise all that is lost.
  cArmyInstance* neighbour = PlacedArmy(1, 21, 20);
  ASSERT_TRUE(neighbour);
  const float before = neighbour->m_stats.m_life;
  ASSERT_TRUE(Run("HOST_DO_COMBAT_EXTENDED(" + Id(shooter) + ", " + Id(neighbour) + ", 0, 0, 0, 11, 0)"));
  EXPECT_EQ(neighbour->m_stats.m_life, before - 11);

  ASSERT_TRUE(cMissileInstanceManager::GetInstance()->RemoveMissile(missile));
  // Every query must give nil, including the location and world position, which return several
  // values for a live missile.
  for (const char* call :
       {"HOST_GET_MISSILE_NAME(missile)", "HOST_GET_MISSILE_SIDE(missile)", "HOST_GET_MISSILE_OWNER(missile)",
        "HOST_GET_MISSILE_LOCATION(missile)", "HOST_GET_MISSILE_WORLD_POS(missile)",
        "HOST_GET_MISSILE_SPLASH_RADIUS(missile)", "HOST_GET_MISSILE_SIDE(5)"})
    EXPECT_TRUE(std::isnan(Eval(call))) << call << ": a stale handle or a number designates nothing";
}

TEST_F(HostUnitTest, AShotLeavesTheRaisedActorOrTheOffsetAndAnInducingMissileEndsItsNeighbours) {
  cArmyInstance* shooter = PlacedArmy(0, 20, 20);
  cArmyInstance* target = PlacedArmy(1, 26, 20);
  D3DVECTOR at{};
  shooter->m_actor->get_position(&at);
  struct Case {
    const char* offset;
    float dz;  // above the actor: a raise of three quarters of its radius, or the offset
    bool raised;
  };
  for (const Case& c : {Case{"0, 0, 0", 0.0f, true}, Case{"0, 0, 1", 1.0f, false}}) {
    SCOPED_TRACE(c.offset);
    // Dropping the missiles of the previous case makes the first in the list the one fired here.
    cMissileInstanceManager::DestroyInstance();
    ASSERT_TRUE(
        Run("HOST_SHOOT_MISSILE_TOWARDS_TARGET(" + Id(shooter) + ", " + Id(target) + ", \"bolt\", " + c.offset + ")"));
    ASSERT_EQ(Flying().size(), 1u);
    const D3DVECTOR from = Flying()[0]->m_start;
    EXPECT_FLOAT_EQ(from.x, at.x);
    // The raise depends on the model's radius, so it is checked only to be more than 1 unit. The
    // explicit offset of 1 must be taken exactly, which keeps the two cases apart.
    if (c.raised)
      EXPECT_GT(from.z, at.z + 1.0f);
    else
      EXPECT_FLOAT_EQ(from.z, at.z + c.dz);
  }

  // Three in flight, a cell and ten cells apart: radius 2 from the first reaches only the near one.
  cMissileInstanceManager::DestroyInstance();
  ASSERT_TRUE(
      Run("HOST_CREATE_MISSILE_TOWARDS_LOCATION(" + Id(shooter) + ", \"bolt\", 1200, 1200, 150, 2400, 2400, 150)"));
  ASSERT_TRUE(
      Run("HOST_CREATE_MISSILE_TOWARDS_LOCATION(" + Id(shooter) + ", \"bolt\", 1260, 1200, 150, 2400, 2400, 150)"));
  ASSERT_TRUE(
      Run("HOST_CREATE_MISSILE_TOWARDS_LOCATION(" + Id(shooter) + ", \"bolt\", 1800, 1200, 150, 2400, 2400, 150)"));
  ASSERT_EQ(Flying().size(), 3u);
  // The list is in order of creation, so the indices below stand for the starts at x 1200, 1260
  // and 1800. The missile that induces the others is itself marked as induced.
  lua_pushpointer(L(), Flying()[0]->m_handle);
  lua_setglobal(L(), "first");
  ASSERT_TRUE(Run("HOST_INDUCE_MISSILES_BY_MISSILE(first, 2)"));
  EXPECT_TRUE(Flying()[0]->IsInduced());
  EXPECT_TRUE(Flying()[1]->IsInduced());
  EXPECT_FALSE(Flying()[2]->IsInduced());
}

TEST_F(HostUnitTest, ADemonstoneDrainedByOneSideBarsTheOther) {
  cArmyInstance* drainer = PlacedArmy(0, 20, 20);
  cArmyInstance* rival = PlacedArmy(1, 30, 20);
  cDemonStoneInstance* stone = Table()->CreateBlankDemonStone(500);
  ASSERT_NE(stone, nullptr);
  const std::string id = Id(stone);
  EXPECT_EQ(Eval("HOST_IS_DEMONSTONE(" + id + ")"), 1);
  EXPECT_TRUE(std::isnan(Eval("HOST_IS_DEMONSTONE(" + Id(drainer) + ")")));
  // Being drained is answered from the asking army's view: 1 if the other side holds the stone,
  // and nil if nobody does, if its own side does, or if the object is no demonstone.
  EXPECT_TRUE(std::isnan(Eval("HOST_IS_DEMONSTONE_BEING_DRAINED(" + Id(rival) + ", " + id + ")"))) << "not yet";

  ASSERT_TRUE(Run("HOST_DRAIN_DEMONSTONE(" + Id(drainer) + ", " + id + ")"));
  ASSERT_EQ(stone->m_drainers, std::vector<InstanceId>{drainer->m_id});
  EXPECT_EQ(Eval("HOST_IS_DEMONSTONE_BEING_DRAINED(" + Id(rival) + ", " + id + ")"), 1);
  EXPECT_TRUE(std::isnan(Eval("HOST_IS_DEMONSTONE_BEING_DRAINED(" + Id(drainer) + ", " + id + ")")));
  EXPECT_TRUE(std::isnan(Eval("HOST_IS_DEMONSTONE_BEING_DRAINED(" + Id(rival) + ", " + Id(drainer) + ")")));
  EXPECT_EQ(Eval("HOST_KNOCK_DOWN_ACTIVE_OBJECT(" + id + ", 0, 1000)"), 0) << "only armies are knocked down";
}

TEST_F(HostUnitTest, AMissilesEffectStartsWhereItIsOnlyWhenTheViewSeesIt) {
  ParticleScriptFolder scripts;
  ParticleScriptFolder::WriteNames({"Puff"});
  ParticleScriptFolder::Load();
  cArmyInstance* shooter = PlacedArmy(0, 20, 20);
  // The view at (-100, 0, 0) looks along +x: a missile at (200, 0, 0) is before it, one at
  // (-400, 0, 0) behind it.
  open_test_view(main_view);
  // Effects are numbered from 1 up to and including the count, and a number may have no effect.
  // They are told apart by their exact x, so what the first case started is not counted in the
  // second.
  const auto effectsAt = [](float x) {
    int n = 0;
    for (int32_t i = 1; i <= ParticleSystemManager::GetParticleEffectCount(); ++i)
      if (const ParticleEffect* e = ParticleSystemManager::GetParticleEffect(i)) n += e->emitter.position.x == x;
    return n;
  };
  for (const float x : {200.0f, -400.0f}) {
    SCOPED_TRACE(x);
    cMissileInstanceManager::DestroyInstance();
    const std::string from = std::to_string(static_cast<int>(x));
    // Start and target share the same x, so the missile flies along y and keeps the x by which its
    // effect is found.
    ASSERT_TRUE(Run("HOST_CREATE_MISSILE_TOWARDS_LOCATION(" + Id(shooter) + ", \"bolt\", " + from + ", 0, 0, " + from +
                    ", 600, 0)"));
    ASSERT_EQ(Flying().size(), 1u);
    ASSERT_FLOAT_EQ(Flying()[0]->GetPosition().x, x);
    lua_pushpointer(L(), Flying()[0]->m_handle);
    lua_setglobal(L(), "missile");
    // The unknown name must neither fail nor start an effect, so the count for the visible missile
    // stays at 1.
    ASSERT_TRUE(
        Run("HOST_DO_MISSILE_EFFECT(missile, \"Puff\", \"\") HOST_DO_MISSILE_EFFECT(missile, \"nothing\", \"\")"));
    EXPECT_EQ(effectsAt(x), x > 0 ? 1 : 0);
  }
}

// The rings' missiles as (target distance from the centre, target angle in quarter turns).
struct RingCase {
  const char* label;
  const char* call;  // after the attacker's id
  // Expected distances in world units, in rising order, as the test sorts what it measures.
  std::vector<double> distances;
};

TEST_F(HostUnitTest, RingsSendTheirCountToEvenlySpreadPoints) {
  cArmyInstance* attacker = PlacedArmy(0, 20, 20);
  const std::string logBefore = Log();
  // Two cells are 120 units and four missiles divide them evenly: 0, 30, 60 and 90. The last
  // argument of the third case is an inner radius of 5, more than the outer 2, and it gives the
  // same points as none. The cases with an empty list must launch nothing and still return without
  // a Lua error.
  const RingCase cases[] = {
      {"one at the centre", ", \"bolt\", 600, 600, 100, 1, 0)", {0}},
      {"four over two cells", ", \"bolt\", 600, 600, 100, 4, 2)", {0, 30, 60, 90}},
      {"inner above outer counts as 0",
       ", \"bolt\", 600, 600, 100, 4, 2, nil, nil, nil, nil, nil, nil, nil, nil, 5)",
       {0, 30, 60, 90}},
      {"count 0", ", \"bolt\", 600, 600, 100, 0, 2)", {}},
      {"negative radius", ", \"bolt\", 600, 600, 100, 4, -1)", {}},
      {"1001 is too many", ", \"bolt\", 600, 600, 100, 1001, 2)", {}},
      {"2^31", ", \"bolt\", 600, 600, 100, 2147483648, 2)", {}},
      {"unknown type", ", \"nothing\", 600, 600, 100, 4, 2)", {}},
  };
  for (const RingCase& c : cases) {
    SCOPED_TRACE(c.label);
    cMissileInstanceManager::DestroyInstance();
    ASSERT_TRUE(Run(std::string("HOST_SHOOT_MISSILE_GROUP_TOWARDS_LOCATION(") + Id(attacker) + c.call));
    std::vector<double> distances;
    std::vector<int> quarters;
    for (const cMissileInstance* m : Flying()) {
      const double dx = m->m_target.x - 600.0, dy = m->m_target.y - 600.0;
      // Distances are rounded to whole units, as the points come from single precision sines and
      // cosines.
      distances.push_back(std::round(std::hypot(dx, dy)));
      // A point at the centre has no direction and is left out. The angle runs from -2 to 2
      // quarter turns; adding 4 before the remainder makes it positive, so that -1 becomes 3, and
      // -2 and 2 both become 2.
      if (distances.back() > 0)
        quarters.push_back(static_cast<int>(std::lround(std::atan2(dy, dx) / (M_PI / 2) + 4)) % 4);
      EXPECT_EQ(m->m_target.z, 100.0f);
    }
    std::sort(distances.begin(), distances.end());
    EXPECT_EQ(distances, c.distances);
    std::sort(quarters.begin(), quarters.end());
    // After sorting, removing neighbours that are equal shortens the list only if two missiles
    // share a quarter turn.
    EXPECT_EQ(std::unique(quarters.begin(), quarters.end()) - quarters.begin(),
              static_cast<std::ptrdiff_t>(quarters.size()))
        << "one per quarter turn";
  }
  // Of all the cases just 1001 adds a line to the log; 2^31, a negative radius and an unknown type
  // are refused silently.
  EXPECT_EQ(Count(Log(), "HOST_SHOOT_MISSILE_GROUP_TOWARDS_LOCATION"),
            Count(logBefore, "HOST_SHOOT_MISSILE_GROUP_TOWARDS_LOCATION") + 1)
      << "only the count above the limit is warned of";
}

TEST_F(HostUnitTest, ASeededRingOfTheCreateFormLaunchesTheSamePoints) {
  cArmyInstance* attacker = PlacedArmy(0, 20, 20);
  // The ring scatters its points with the game's own random generator, so a fixed seed makes them
  // repeatable. A change in the number or the order of random draws changes the points below.
  crt::srand(7);
  ASSERT_TRUE(Run("HOST_CREATE_MISSILE_GROUP_TOWARDS_LOCATION(" + Id(attacker) +
                  ", \"bolt\", 300, 300, 100, 900, 900, 100, 3, 2, 1, 20, 10, 0, 0, 0, 0, 0, 0.5)"));
  std::vector<std::vector<int>> points;
  for (const cMissileInstance* m : Flying())
    points.push_back({static_cast<int>(std::lround(m->m_start.x)), static_cast<int>(std::lround(m->m_start.y)),
                      static_cast<int>(std::lround(m->m_target.x)), static_cast<int>(std::lround(m->m_target.y))});
  // Each entry holds start x and y, then target x and y, rounded to whole units and in order of
  // launch. The order is part of what is checked, so the list is not sorted.
  const std::vector<std::vector<int>> golden = {{251, 288, 822, 883}, {297, 299, 900, 900}, {293, 277, 904, 860}};
  EXPECT_EQ(points, golden);
}

TEST_F(HostUnitTest, StatisticsKeepTheirWidthsAndTheMaximaFollowAtOnce) {
  cArmyInstance* army = PlacedArmy(0, 20, 20);
  const std::string id = Id(army);
  const double damage = Eval("HOST_GET_FINAL_DAMAGE(" + id + ")");
  ASSERT_TRUE(Run("HOST_SET_BASE_DAMAGE(" + id + ", 30)"));
  EXPECT_EQ(Eval("HOST_GET_FINAL_DAMAGE(" + id + ")"), damage) << "until the next recomputation";
  // The final damage is recomputed in the army's periodic step, which this tick brings about.
  Tick(1100);
  EXPECT_EQ(Eval("HOST_GET_FINAL_DAMAGE(" + id + ")"), 30);
  ASSERT_TRUE(Run("HOST_SET_BASE_MAX_LIFE(" + id + ", 250)"));
  EXPECT_EQ(Eval("HOST_GET_FINAL_MAX_LIFE(" + id + ")"), 250) << "a maximum follows at once";

  struct Case {
    const char* set;
    const char* get;
    double value, stored;
  };
  // The stored widths show in the results: 70000 - 65536 = 4464 and 65538 - 65536 = 2, while 2.9
  // loses its fraction and the regeneration keeps its own. A life of 100000 is held to the maximum
  // of 250 set above, so that call must come first; a life of -5 is not raised to 0.
  const Case cases[] = {
      {"HOST_SET_BASE_LIFE_REGEN", "HOST_GET_BASE_LIFE_REGEN", 0.5, 0.5},
      {"HOST_SET_BASE_RANGE", "HOST_GET_BASE_RANGE", 2.9, 2},
      {"HOST_SET_BASE_DAMAGE", "HOST_GET_BASE_DAMAGE", 70000, 4464},
      {"HOST_SET_BASE_ARMOR", "HOST_GET_BASE_ARMOR", -3, -3},
      {"HOST_SET_CURRENT_LIFE", "HOST_GET_CURRENT_LIFE", 100000, 250},
      {"HOST_SET_CURRENT_LIFE", "HOST_GET_CURRENT_LIFE", -5, -5},
      {"HOST_SET_LEVEL", "HOST_GET_LEVEL", 65538, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.set) + " " + std::to_string(c.value));
    ASSERT_TRUE(Run(std::string(c.set) + "(" + id + ", " + std::to_string(c.value) + ")"));
    EXPECT_EQ(Eval(std::string(c.get) + "(" + id + ")"), c.stored);
  }
  // An unknown object gives 0 for its life but nil for its power and for a promotion, a difference
  // that scripts can see.
  EXPECT_EQ(Eval("HOST_GET_CURRENT_LIFE(99999)"), 0);
  EXPECT_TRUE(std::isnan(Eval("HOST_GET_CURRENT_POWER(99999)")));
  EXPECT_TRUE(std::isnan(Eval("HOST_PROMOTE(99999, 1)")));
  EXPECT_EQ(Eval("HOST_CAN_PROMOTE(" + id + ")"), 1) << "the demo's spearman may be promoted";
  EXPECT_EQ(Eval("HOST_GET_UNIT_ID_FROM_ACTIVE_OBJECT(" + id + ")"), army->m_typeId);

  // A type's new value is for the armies made after it.
  const std::string type = std::to_string(army->m_typeId);
  const int16_t power = army->m_stats.m_maxPower[cObjectStats::BASE];
  ASSERT_TRUE(Run("HOST_SET_ACTIVE_POWER(" + type + ", 40)"));
  EXPECT_EQ(army->m_stats.m_maxPower[cObjectStats::BASE], power);
  EXPECT_EQ(MakeArmy(0)->m_stats.m_maxPower[cObjectStats::BASE], 40);
  EXPECT_EQ(Eval("HOST_GET_ACTIVE_LIFE(" + type + ")"), 120);
  EXPECT_TRUE(std::isnan(Eval("HOST_GET_ACTIVE_ARMOR(-7)")));
}

TEST_F(HostUnitTest, EnemiesInFrontLieWithinSixtyDegreesOfTheFacing) {
  cArmyInstance* self = PlacedArmy(0, 20, 20);
  struct Case {
    float facing;  // degrees
    int dx, dy;
    int16_t side;
    bool listed;
  };
  // Facing 0 is towards rising x. An enemy at (+2, +2) lies at 45 degrees, so a facing of 105 is
  // 60 away and still counts, while 106 is 61 away. From 350 to 0 the difference must come out as
  // 10, not 350.
  const Case cases[] = {
      {105, 2, 2, 1, true},   // 60 off
      {106, 2, 2, 1, false},  // 61 off
      {350, 2, 0, 1, true},   // due east: 10 off
      {0, 2, 0, 0, false},    // own side
      {180, 2, 0, 1, false},  // behind
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.facing) + " to (" + std::to_string(c.dx) + ", " + std::to_string(c.dy) + ")");
    cArmyInstance* other = PlacedArmy(c.side, 20 + c.dx, 20 + c.dy);
    ASSERT_NE(other, nullptr);
    ASSERT_TRUE(Run("HOST_SET_OBJECT_DIRECTION(" + Id(self) + ", " + std::to_string(c.facing) + ")"));
    ASSERT_TRUE(Run("front = HOST_ARMY_GET_ENEMY_ARMY_IN_FRONT(" + Id(self) + ", 3)"));
    EXPECT_EQ(Eval("HOST_GET_ACTIVE_OBJECT_LIST_SIZE(front)"), c.listed ? 1 : 0) << "a list, empty or not";
    // The returned list belongs to the script, which has to delete it even when it is empty.
    ASSERT_TRUE(Run("HOST_DELETE_ACTIVE_OBJECT_LIST(front)"));
    // The other army is taken off the map and removed, so that the next case finds the cell free
    // and no second enemy in range.
    other->RemoveFromMap();
    other->m_remove = 1;
    Tick(1000);
  }
}

TEST_F(HostUnitTest, AttitudesActionsAndLifeSpansTakeOnlyWhatTheArmyKnows) {
  cArmyInstance* army = PlacedArmy(0, 20, 20);
  const std::string id = Id(army);
  const std::string warning = "invalid parameters to ScriptingEngine::HostAPI::";
  const size_t warned = Count(Log(), warning);
  ASSERT_TRUE(Run("HOST_SET_ARMY_ATTITUDE(" + id + ", HOST_GET_RETREAT_ATTITUDE())"));
  EXPECT_EQ(army->m_unitAI.m_attitude, 2);
  // 4 and -1 lie outside the known attitudes, as 4 and 12 below are no actions a script may set.
  // Each of the four calls leaves the army unchanged and logs one warning, which the count
  // confirms.
  ASSERT_TRUE(Run("HOST_SET_ARMY_ATTITUDE(" + id + ", 4) HOST_SET_ARMY_ATTITUDE(" + id + ", -1)"));
  EXPECT_EQ(army->m_unitAI.m_attitude, 2);
  ASSERT_TRUE(Run("HOST_SET_ACTION(" + id + ", 4) HOST_SET_ACTION(" + id + ", 12)"));
  EXPECT_EQ(army->GetAction().action, ACTION_IDLE);
  EXPECT_EQ(Count(Log(), warning), warned + 4);

  // No free cell within 40 of a place far off the map: one warning, and the army stays.
  const std::string noRoom = "WARNING: HOST_ADD_TO_MAP failed. couldn't find free location";
  const size_t before = Count(Log(), noRoom);
  ASSERT_TRUE(Run("HOST_ARMY_MOVE_TO_MAP(" + id + ", -1000, -1000)"));
  EXPECT_EQ(Count(Log(), noRoom), before + 1);
  EXPECT_EQ(army->m_gridPos, GridPos(20, 20));
  ASSERT_TRUE(Run("HOST_ARMY_MOVE_TO_MAP(" + id + ", 40, 40)"));
  EXPECT_EQ(army->m_gridPos, GridPos(40, 40));

  cArmyInstance* keeps = PlacedArmy(0, 24, 20);
  ASSERT_TRUE(Run("HOST_SET_ARMY_LIFE_SPAN(" + id + ", 1, 5000) HOST_SET_ARMY_LIFE_SPAN(" + Id(keeps) + ", 0, 5000)"));
  EXPECT_EQ(Eval("HOST_HAS_ARMY_LIFE_SPAN(" + id + ")"), 1);
  // The argument of Tick is a reading of the clock, not a step. The life span starts at 1000, so
  // at 6000 exactly 5000 ms have passed and the army lives; at 6001 it dies.
  Tick(1000);
  Tick(6000);
  EXPECT_EQ(army->m_alive, 1) << "5000 ms have passed, not more";
  Tick(6001);
  EXPECT_EQ(army->m_alive, 0);
  // The second army was given the same time but with the flag 0, so it has no life span.
  EXPECT_EQ(keeps->m_alive, 1);
}

TEST_F(HostUnitTest, TheGameSpeedIsHeldToItsSteps) {
  // A speed above the fastest step is held to 6 instead of being refused.
  ASSERT_TRUE(Run("HOST_SET_GAME_SPEED(9)"));
  EXPECT_EQ(Eval("HOST_GET_GAME_SPEED()"), 6);
  ASSERT_TRUE(Run("HOST_SET_GAME_SPEED()"));
  EXPECT_EQ(Eval("HOST_GET_GAME_SPEED()"), 0) << "no argument pauses";
  EXPECT_EQ(Eval("HOST_GET_GAME_TIME()"), cGameTimer::GetInstance()->m_total);
}

TEST_F(HostUnitTest, AKnockDownNeedsTheTypesLevelAndALevelOfMinusOneThrowsFinitely) {
  cArmyInstance* army = PlacedArmy(0, 20, 20);
  const std::string id = Id(army);
  EXPECT_EQ(Eval("HOST_KNOCK_DOWN_ACTIVE_OBJECT(" + id + ", 0, 99)"), 0) << "below the default level";
  // The level given must reach the type's own, so 100 is just enough and 99 is not. Once thrown,
  // the army cannot be thrown again, even by the explosion that follows at the same level.
  EXPECT_EQ(Eval("HOST_KNOCK_DOWN_ACTIVE_OBJECT(" + id + ", 0, 100)"), 1);
  EXPECT_EQ(army->m_animAction, ACTION_THROWN);
  EXPECT_EQ(Eval("HOST_EXPLODE_ACTIVE_OBJECT(" + id + ", 0, 100, 50)"), 0) << "already in the air";

  cArmyInstance* light = PlacedArmy(0, 24, 20);
  // The level belongs to the type, which other armies share, so it is kept here and put back right
  // after the call. The check in between does not end the test when it fails, so the old value is
  // restored either way.
  const int16_t level = light->m_type->m_stats.m_knockdownLevel;
  light->m_type->m_stats.m_knockdownLevel = -1;
  EXPECT_EQ(Eval("HOST_EXPLODE_ACTIVE_OBJECT(" + Id(light) + ", 0, 0, 2147483647)"), 1);
  light->m_type->m_stats.m_knockdownLevel = level;
  // With a level of -1 and the largest 32-bit number as the last argument, the upward speed must
  // still be a finite number above 0.
  EXPECT_TRUE(std::isfinite(light->m_throwVelocity[2]));
  EXPECT_GT(light->m_throwVelocity[2], 0.0f);
}

TEST_F(HostUnitTest, ParticleSystemsStartOnTheMapAndOnTheBonesTheTableNames) {
  ParticleScriptFolder scripts;
  ParticleScriptFolder::WriteNames({"Spark"});
  ParticleScriptFolder::Load();
  const std::string warning = "WARNING: Couldnt find particle system nothing";
  const size_t warned = Count(Log(), warning);
  EXPECT_EQ(Eval("HOST_LOOKUP_PARTICLE_SYSTEM_ID_FROM_NAME(\"nothing\")"), -1);
  EXPECT_EQ(Count(Log(), warning), warned + 1);
  const std::string spark =
      std::to_string(static_cast<int>(Eval("HOST_LOOKUP_PARTICLE_SYSTEM_ID_FROM_NAME(\"Spark\")")));
  // Spark is the one name in the script folder, so its number is 0.
  ASSERT_EQ(spark, "0");

  const double placed = Eval("HOST_CREATE_PARTICLE_SYSTEM_FROM_ID(" + spark + ", 10.5, 20.5)");
  const ParticleEffect* effect = ParticleSystemManager::GetParticleEffect(static_cast<int32_t>(placed));
  ASSERT_NE(effect, nullptr);
  // Cell coordinates keep their fraction here: 10.5 * 60 = 630 and 20.5 * 60 = 1230.
  EXPECT_FLOAT_EQ(effect->emitter.position.x, 630.0f);
  EXPECT_FLOAT_EQ(effect->emitter.position.y, 1230.0f);
  EXPECT_FLOAT_EQ(effect->emitter.position.z, 110.0f) << "the cell's height and 10";
  EXPECT_TRUE(std::isnan(Eval("HOST_CREATE_PARTICLE_SYSTEM_FROM_ID(" + spark + ", 60, 2)"))) << "off the map";

  cArmyInstance* army = PlacedArmy(0, 20, 20);
  ASSERT_NE(army->m_actor, nullptr);
  // Counts just the effects that hang on a bone of this army's actor, so the one placed on the map
  // above is not included.
  const auto onBones = [&] {
    int n = 0;
    for (int32_t i = 1; i <= ParticleSystemManager::GetParticleEffectCount(); ++i)
      if (const ParticleEffect* e = ParticleSystemManager::GetParticleEffect(i))
        n += e->attached_actor == army->m_actor && e->bone_frame != nullptr;
    return n;
  };
  struct Case {
    const char* fields;
    int effects;
  };
  // Bones are read from bone_name0 upwards until a field is missing, so a table that starts with
  // bone_name1 yields nothing. A bone may be given by number or by name. An entry that designates
  // no bone, such as 0, a table or an unknown name, is passed over without ending the series.
  const Case cases[] = {
      {"bone_name0 = 3, bone_name1 = \"Bip01 Pelvis\"", 2},
      {"bone_name1 = \"Bip01 Pelvis\"", 0},
      {"bone_name0 = 0, bone_name1 = 3", 1},
      {"bone_name0 = {}, bone_name1 = \"no such bone\", bone_name2 = 2", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    // The actor's effects from the previous case are removed so that each count starts from 0.
    ParticleSystemManager::RemoveActorParticleSystems(army->m_actor);
    ASSERT_TRUE(Run("HOST_CREATE_PARTICLE_SYSTEM_FROM_ID_ON_BONES_OF_ACTIVE_OBJECT({particle_id = " + spark +
                    ", object_id = " + Id(army) + ", " + c.fields + "})"));
    EXPECT_EQ(onBones(), c.effects);
  }
}

}  // namespace QM_FILE_LOCAL

#endif
