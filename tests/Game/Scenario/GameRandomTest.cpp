#include <gtest/gtest.h>

#include <vector>

#include "Engine/ilib/Util.h"
#include "Framework/Services/cDice.h"
#include "Game/Rules/ParticleRandom.h"
#include "Game/Scenario/GameRandom.h"
#include "Platform/win32/CRuntime.h"

namespace QM_FILE_LOCAL {

// What the game state would draw next from each of its generators.
std::vector<int> GameDraws() {
  std::vector<int> draws;
  for (int i = 0; i < 4; ++i) {
    draws.push_back(cDice::GetInstance()->RandomRange(1, 1000000));
    draws.push_back(crt::rand());
    draws.push_back(util.random(1000000));
  }
  return draws;
}

TEST(GameRandom, ALevelSeedFixesEveryGameGeneratorAndCosmeticDrawsLeaveThemAlone) {
  SeedGameRandom(4242);
  const std::vector<int> first = GameDraws();
  SeedGameRandom(4242);
  // Cosmetic draws between the seed and the game's draws change nothing of the game's.
  for (int i = 0; i < 50; ++i) particle_random::Below(1000);
  EXPECT_EQ(GameDraws(), first);
  SeedGameRandom(4243);
  EXPECT_NE(GameDraws(), first);
}

TEST(GameRandom, TheCosmeticStreamCoversLargeCounts) {
  EXPECT_EQ(particle_random::Below(0), 0);
  EXPECT_EQ(particle_random::Below(1), 0);
  particle_random::Seed(7);
  int highest = 0;
  for (int i = 0; i < 2000; ++i) {
    const int v = particle_random::Below(100000);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 100000);
    highest = std::max(highest, v);
  }
  EXPECT_GT(highest, 32767) << "a mesh of many vertices burns anywhere on it";
}

}  // namespace QM_FILE_LOCAL
