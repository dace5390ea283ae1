// The game's own particles and demonstones in a running skirmish: a building under construction
// shows its sparkle until it is finished, every side starts with its eight stones activated, and
// a walking army kicks up dust at its footsteps.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>

#include "Game/Armies/cArmyInstance.h"
#include "Game/Input/cInputHandler.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Displays/cArmyDisplay.h"
#include "Game/Rules/ParticleSystemManager.h"
#include "Game/Scenario/GameRandom.h"
#include "Game/Scenario/cGameSide.h"

#include "Game/GameData/cMapObjectActive.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Rules/cDemonstoneManager.h"
#include "Game/Rules/cParticleRenderer.h"
#include "Game/Rules/cParticleSystem.h"
#include "Game/WholeGame/GameDriver.h"
#include "tests/Game/LevelObjects.h"

#ifdef QM_GAME_DIR

namespace QM_FILE_LOCAL {

TEST(WholeGameEffects, ABuildingUnderConstructionSparklesUntilItIsFinished) {
  GameDriver game;
  ASSERT_TRUE(game.StartDefaultSkirmish()) << game.Error();
  for (int16_t side = 0; side < cDemonstoneManager::kSides; ++side)
    EXPECT_EQ(cDemonstoneManager::GetInstance()->GetActivatedCount(side), 8) << side;
  cParticleRenderer* renderer = cParticleRenderer::GetInstance();
  EXPECT_GE(renderer->FindDefinition("SwirlingSparkle"), 0) << "the level's definitions are loaded";

  cBuildingInstance* building = game.StartBuilding();
  ASSERT_NE(building, nullptr);
  // Begun again: a long way from finished (a start building may take no time to build).
  ASSERT_NE(building->m_type, nullptr);
  building->m_type->m_stats.m_time = 1000;
  building->m_complete = 0;
  building->m_constructionLeft = 1000000;
  building->m_constructionEffectMade = -1;
  ASSERT_TRUE(game.RunUntil([&] {
    cParticleSystem* sparkle = cParticleRenderer::Running(building->m_constructionEffect);
    return sparkle && sparkle->m_liveCount > 0;
  })) << "the sparkle rises over the site";
  cParticleSystem* sparkle = building->m_constructionEffect;

  building->m_constructionLeft = 0;
  ASSERT_TRUE(game.RunUntil([&] { return building->m_complete != 0; })) << game.Error();
  EXPECT_EQ(building->m_constructionEffect, nullptr);
  ASSERT_TRUE(game.RunUntil([&] { return cParticleRenderer::Running(sparkle) == nullptr; }, 600))
      << "the finished sparkle fades, or leaves at once out of view, and is deleted";
}

// The effects of the named script running now.
int Running(const char* script) {
  const int32_t id = ParticleSystemManager::LookupParticleSystemId(script);
  int count = 0;
  // The effect list's slots are numbered from 1.
  for (int32_t effect = 1; effect <= ParticleSystemManager::GetParticleEffectCount(); ++effect)
    if (ParticleSystemManager::GetParticleEffectSystem(effect) == id) ++count;
  return count;
}

TEST(WholeGameEffects, AWalkingArmysFootstepsEachStartTheirDustOnceWithoutTouchingTheDice) {
  const int16_t kSpearman = 1;  // its display puts dust at 0.25 and 0.75 of the walk
  GameDriver game;
  ASSERT_TRUE(game.StartHeldSkirmish()) << game.Error();
  const cBuildingInstance* city = game.StartBuilding();
  ASSERT_NE(city, nullptr);
  cArmyInstance* army = ArmyNear(kSpearman, static_cast<int16_t>(game.LocalSide()->m_index),
                                 GridPos(city->m_gridPos.x, static_cast<int16_t>(city->m_gridPos.y + 4)), 0, 20);
  ASSERT_NE(army, nullptr);
  ASSERT_EQ(army->ArmyDisplay()->m_moveDust[1].phase, 0.75f);
  ASSERT_EQ(army->ArmyDisplay()->m_moveDust[1].particleId,
            ParticleSystemManager::LookupParticleSystemId("FootstepDust"));
  ASSERT_GE(ParticleSystemManager::LookupParticleSystemId("FootstepDust"), 0);
  cInputHandler::GetCurrent()->LookAtExact(army->m_position);
  ASSERT_TRUE(game.RunUntil([&] { return army->IsOnScreen(); }, 5)) << "the view looks at the army";
  // One walk cycle of a second, stepped by hand between frames: each footstep falls due once,
  // in order, and one tick passing both takes only the first of them. The dice stand still.
  const GameRandomState dice = GetGameRandom();
  army->m_animAction = ACTION_MOVE;
  army->m_animStart = 10000;
  army->m_animEnd = 11000;
  army->m_stepPhase = 0.5f;
  const int idle = Running("FootstepDust");
  const struct {
    int32_t now;
    int started;
  } ticks[] = {{10900, 1},  // from 0.5 to 0.9: the 0.75 step, not the 0.25 one behind
               {11100, 0},  // nothing until the next cycle's 0.25
               {11300, 1},  // 1.25
               {12300, 1},  // 1.75 and 2.25 passed in one tick: one effect
               {12500, 0},  // the next are 2.75 and 3.25
               {9000, 0}};  // before the walk began
  int expected = idle;
  for (const auto& tick : ticks) {
    army->SpawnFootstepEffects(tick.now);
    expected += tick.started;
    EXPECT_EQ(Running("FootstepDust"), expected) << tick.now;
  }
  EXPECT_EQ(army->m_stepPhase, 2.5f) << "a tick before the walk leaves the phase";
  const GameRandomState after = GetGameRandom();
  EXPECT_TRUE(std::equal(std::begin(after.dice.words), std::end(after.dice.words), std::begin(dice.dice.words)));
  EXPECT_EQ(after.dice.left, dice.dice.left);
  EXPECT_EQ(after.crtSeed, dice.crtSeed);
  EXPECT_EQ(after.engineSeed, dice.engineSeed);
}

}  // namespace QM_FILE_LOCAL

#endif
