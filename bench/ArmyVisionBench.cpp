// The army's sight and the building AI on Twin Fords under a hidden map and fog of war.
// Steps: an army of sight 10 walks to and fro along a row, each step moving its disc on its
// side's vision map as the step hook does (only the two crescents change); the reference in the
// same run takes the whole disc off and puts it on again at the new cell. Thinks: 300 of the
// player's towers, every one with 50 enemy armies in its sight, think as their updates do,
// frame after frame of 16 ms. Neither may allocate in steady state.
#include <benchmark/benchmark.h>

#include <vector>

#include "AllocationCounter.h"
#include "Game/AI/SideManager.h"
#include "Game/AI/cVisibleUnitsPool.h"
#include "Game/AI/cVisionMap.h"
#include "Game/Armies/PathTables.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameTimer.h"
#include "TwinFordsBench.h"

namespace QM_FILE_LOCAL {

constexpr int32_t kFrame = 16;

void FogRules() {
  cGameMode::SetRunMode(ORVMain::MODE_GAME);
  if (cGameMode::Get().GetLocalSide() < 0) cGameMode::SetLocalSide(0);
  cGameScenarioData::GetInstance()->m_hiddenMap = 1;
  cGameScenarioData::GetInstance()->m_fogOfWar = 1;
  cGameTimer::GetInstance()->m_total = 1000;
}

// A row of free land cells the army walks along, as long as the map gives.
std::vector<GridPos> Row(int minimum) {
  const cMapSystem* map = cMapSystem::GetInstance();
  std::vector<GridPos> best;
  for (int16_t y = 20; y < map->m_height - 20; y += 7) {
    std::vector<GridPos> run;
    for (int16_t x = 12; x < map->m_width - 12; ++x) {
      const cMapGrid* cell = map->GetGrid(x, y);
      if (cell && cell->IsFree() && cell->m_height > 0) {
        run.push_back(GridPos(x, y));
        if (static_cast<int>(run.size()) > static_cast<int>(best.size())) best = run;
      } else {
        run.clear();
      }
    }
    if (static_cast<int>(best.size()) >= minimum) break;
  }
  return best;
}

void BM_ArmyVisionStep(benchmark::State& state) {
  const bool wholeDisc = state.range(0) != 0;
  bench::TwinFordsGame game;
  if (!game.loaded()) {
    state.SkipWithError("Twin Fords did not load");
    return;
  }
  FogRules();
  const std::vector<GridPos> row = Row(30);
  cArmyInstance* army = cActiveObjectInstanceManager::GetInstance()->CreateArmy(1, 0);
  if (row.size() < 30 || !army) {
    state.SkipWithError("no row of free land for the walk");
    return;
  }
  army->m_stats.m_vision[cObjectStats::FINAL] = 10;
  army->PlaceAtCell(row[0], 1);
  size_t at = 0;
  int step = 1;
  uint64_t steps = 0, allocations = 0;
  for (auto _ : state) {
    if (at + step >= row.size() || (step < 0 && at == 0)) step = -step;
    const GridPos to = row[at + step];
    const uint64_t before = bench::Allocations();
    if (wholeDisc) {
      cVisionMap::RemoveObjectViewer(army);
      army->m_gridPos = to;
      cVisionMap::AddObjectViewer(army, army->m_side);
    } else {
      army->m_unitAI.OnUnitMove(army->m_gridPos, to);
      army->m_gridPos = to;
    }
    allocations += bench::Allocations() - before;
    at += step;
    ++steps;
  }
  state.counters["steps_per_s"] = benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
  state.counters["allocs_per_step"] = static_cast<double>(allocations) / static_cast<double>(steps);
}
// 0: the step hook, crescents only; 1: the reference, the whole disc off and on again.
BENCHMARK(BM_ArmyVisionStep)->Arg(0)->Arg(1);

void BM_BuildingThinks(benchmark::State& state) {
  bench::TwinFordsGame game;
  if (!game.loaded()) {
    state.SkipWithError("Twin Fords did not load");
    return;
  }
  FogRules();
  cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  const std::vector<GridPos> row = Row(60);
  // Fifty enemies along the row, and 300 towers whose sight takes them all in: the towers stand
  // off the map's cells (their sight is what is measured, not their footprints), on the row.
  std::vector<cArmyInstance*> enemies;
  for (size_t i = 0; i < row.size() && enemies.size() < 50; ++i) {
    cArmyInstance* enemy = table->CreateArmy(1, 1);
    if (enemy && enemy->PlaceAtCell(row[i], 1)) enemies.push_back(enemy);
  }
  std::vector<cBuildingInstance*> towers;
  for (int i = 0; i < 300; ++i) {
    cBuildingInstance* tower = table->CreateCity(2020, 0, 1);
    if (!tower) break;
    tower->m_gridPos = row[static_cast<size_t>(i) % row.size()];
    tower->m_stats.m_vision[cObjectStats::FINAL] = 60;
    towers.push_back(tower);
  }
  if (enemies.size() < 50 || towers.size() < 300) {
    state.SkipWithError("no room for the towers and their enemies");
    return;
  }
  int32_t now = 1000;
  uint64_t thinks = 0;
  auto frame = [&] {
    now += kFrame;
    cGameTimer::GetInstance()->m_total = now;
    for (cBuildingInstance* tower : towers) {
      const uint32_t due = tower->m_ai.m_nextThink;
      tower->m_ai.Think(tower, static_cast<uint32_t>(now));
      thinks += tower->m_ai.m_nextThink != due;
    }
  };
  for (int i = 0; i < 100; ++i) frame();
  thinks = 0;
  const double allocations = bench::AllocationsPerStep(state, frame);
  const double frames = static_cast<double>(state.iterations());
  state.counters["thinks_per_frame"] = static_cast<double>(thinks) / frames;
  state.counters["frames_per_s"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
  state.counters["allocs_per_frame"] = allocations;
  for (cBuildingInstance* tower : towers) tower->m_gridPos = GridPos();
}
BENCHMARK(BM_BuildingThinks)->Unit(benchmark::kMillisecond);

}  // namespace QM_FILE_LOCAL
