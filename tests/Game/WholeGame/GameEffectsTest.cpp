// The game's own particles and demonstones in a running skirmish: a building under construction
// shows its sparkle until it is finished, and every side starts with its eight stones activated.
#include <gtest/gtest.h>

#include "Game/GameData/cMapObjectActive.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Rules/cDemonstoneManager.h"
#include "Game/Rules/cParticleRenderer.h"
#include "Game/Rules/cParticleSystem.h"
#include "Game/WholeGame/GameDriver.h"

#ifdef QM_GAME_DIR

namespace {

TEST(WholeGameEffects, ABuildingUnderConstructionSparklesUntilItIsFinished) {
  GameDriver game;
  ASSERT_TRUE(game.Start()) << game.Error();
  ASSERT_TRUE(game.StartSkirmish(GameDriver::Skirmish{})) << game.Error();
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

}  // namespace

#endif
