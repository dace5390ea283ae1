// Alliance and hostility questions: every visibility and targeting test of every unit asks them,
// so each frame asks them many thousand times.
#include <benchmark/benchmark.h>

#include "Game/Scenario/cGameScenarioData.h"

namespace QM_FILE_LOCAL {

// The alliance between sides 3 and 4 is entered in both directions, while the hostility of side 5
// towards side 6 is entered in one only, so the order of a pair can matter.
void FillGame(cGameScenarioData& game) {
  for (int16_t i = 0; i < 8; ++i) game.CreateSide(i);
  game.GetGameSide(1)->m_team = 0;
  game.GetGameSide(2)->m_race = cSide::kDemon;
  game.GetGameSide(3)->m_alliedWith[4] = 1;
  game.GetGameSide(4)->m_alliedWith[3] = 1;
  game.GetGameSide(5)->m_specialsHostile[6] = 1;
}

void BM_AreAlliedAllPairs(benchmark::State& state) {
  cGameScenarioData game;
  FillGame(game);
  for (auto _ : state) {
    int allied = 0;
    // The loops run to 8 inclusive, one past the last side that FillGame creates, and also pair
    // each side with itself: 9 x 9 gives the 81 questions counted below.
    for (int16_t a = 0; a <= 8; ++a)
      for (int16_t b = 0; b <= 8; ++b) allied += game.AreAllied(a, b);
    benchmark::DoNotOptimize(allied);
  }
  state.SetItemsProcessed(state.iterations() * 81);
}
BENCHMARK(BM_AreAlliedAllPairs);

void BM_AreSpecialsHostileAllPairs(benchmark::State& state) {
  cGameScenarioData game;
  FillGame(game);
  for (auto _ : state) {
    int hostile = 0;
    for (int16_t a = 0; a <= 8; ++a)
      for (int16_t b = 0; b <= 8; ++b) hostile += game.AreSpecialsHostile(a, b);
    benchmark::DoNotOptimize(hostile);
  }
  state.SetItemsProcessed(state.iterations() * 81);
}
BENCHMARK(BM_AreSpecialsHostileAllPairs);

}  // namespace QM_FILE_LOCAL
