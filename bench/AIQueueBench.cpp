// The computer player's AI queue and its threat query on Twin Fords. The queue's pass walks
// three full lists of requests that all wait (each holds its cost back and none starts), as in
// a think step of a side saving up; the threat query sums the hostile armies within 40 cells of
// a base, with 1,000 armies inside its box against 1,000 outside it. Both run in every computer
// player's think step and must not allocate.
#include <benchmark/benchmark.h>

#include <random>

#include "AllocationCounter.h"
#include "Game/AI/cAIPlayer.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cCityInstance.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameSide.h"
#include "TwinFordsBench.h"

namespace QM_FILE_LOCAL {

constexpr int16_t kSide = 0, kFoe = 1, kTown = 2020, kSpearman = 1;

// A town of the side on the first cell near the map's centre where one fits.
cCityInstance* PlaceTown() {
  const cMapSystem* map = cMapSystem::GetInstance();
  cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  for (int r = 0; r < 40; ++r) {
    cCityInstance* town = table->CreateCity(kTown, kSide, 1);
    if (!town) return nullptr;
    if (town->PlaceAt(static_cast<int16_t>(map->m_width / 2 + r), static_cast<int16_t>(map->m_height / 2))) return town;
    table->DeleteObject(town->m_id);
  }
  return nullptr;
}

bool PrepareSides() {
  cGameScenarioData* scenario = cGameScenarioData::GetInstance();
  for (int16_t side : {kSide, kFoe})
    if (!scenario->GetGameSide(side)) scenario->CreateSide(side);
  return scenario->GetGameSide(kSide) && scenario->GetGameSide(kFoe);
}

// The town on the loaded map, or null with the benchmark skipped.
cCityInstance* SetUpTown(const bench::TwinFordsGame& game, benchmark::State& state) {
  cCityInstance* town = game.loaded() && PrepareSides() ? PlaceTown() : nullptr;
  if (!town) state.SkipWithError("Twin Fords did not load or has no room for a town");
  return town;
}

void BM_ProcessQueue(benchmark::State& state) {
  bench::TwinFordsGame game;
  cCityInstance* town = SetUpTown(game, state);
  if (!town) return;
  for (ProductionOption& option : town->m_productionOptions[0][0]) option.limit = 5.0f;
  cAIPlayer player(kSide);
  const cResourceAmounts dear(0.0f, 1.0e6f, 0.0f, 0.0f, 0.0f, 0.0f);
  for (int p = 0; p < AIBuildingManager::kPriorities; ++p)
    player.m_buildings.InsertByTypeId(p, kSpearman, 0, 0, AIBuildingManager::kMaxEntries, dear, town->m_id,
                                      AIRequester());
  const double allocations = bench::AllocationsPerStep(state, [&] { player.m_buildings.ProcessQueue(); });
  state.counters["waiting"] = player.m_buildings.GetList(0).size() + player.m_buildings.GetList(1).size() +
                              player.m_buildings.GetList(2).size();
  state.counters["allocs_per_pass"] = allocations;
}
BENCHMARK(BM_ProcessQueue);

// 0: the armies stand outside the base's box; 1: inside it.
void BM_ThreatNearBase(benchmark::State& state) {
  bench::TwinFordsGame game;
  cCityInstance* town = SetUpTown(game, state);
  if (!town) return;
  const bool inside = state.range(0) != 0;
  const cMapSystem* map = cMapSystem::GetInstance();
  cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  std::mt19937 random(20261215);
  int placed = 0;
  for (int tries = 0; placed < 1000 && tries < 100000; ++tries) {
    const int x = static_cast<int>(random() % static_cast<uint32_t>(map->m_width));
    const int y = static_cast<int>(random() % static_cast<uint32_t>(map->m_height));
    const bool inBox = std::abs(x - town->m_gridPos.x) <= 40 && std::abs(y - town->m_gridPos.y) <= 40;
    if (inBox != inside) continue;
    cArmyInstance* army = table->CreateArmy(kSpearman, kFoe);
    if (!army) break;
    if (!army->PlaceAtCell(GridPos(static_cast<int16_t>(x), static_cast<int16_t>(y)), 1)) {
      table->DeleteObject(army->m_id);
      continue;
    }
    army->m_action.action = ACTION_MOVE;
    ++placed;
  }
  cAIPlayer player(kSide);
  uint64_t allocations = 0, calls = 0;
  int32_t threat = 0;
  for (auto _ : state) {
    int16_t side = -1;
    GridPos cell;
    const uint64_t before = bench::Allocations();
    benchmark::DoNotOptimize(player.GetThreatNearBase(town->m_id, &side, &threat, &cell));
    allocations += bench::Allocations() - before;
    ++calls;
  }
  state.counters["armies"] = placed;
  state.counters["threat"] = threat;
  state.counters["allocs_per_call"] = calls ? static_cast<double>(allocations) / static_cast<double>(calls) : 0.0;
}
BENCHMARK(BM_ThreatNearBase)->Arg(0)->Arg(1);

}  // namespace QM_FILE_LOCAL
