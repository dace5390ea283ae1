// The AI's share of a running game: Twin Fords with eight sides of 125 armies each, every side
// played by the computer, against the same world without computer players. Each iteration is
// 100 ms of game time in frames of 16 ms; a frame is the instance table's pass (which runs every
// army's unit AI and every building's AI) and the main loop's "AI Tick" (SideManager::Tick). The
// counters give the mean and worst frame and the allocations per frame once the armies have
// thought for ten seconds; the difference between the two arms is the computer players' cost.
// A second benchmark times the building planners' pass alone.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <vector>

#include "AllocationCounter.h"
#include "Game/AI/SideManager.h"
#include "Game/AI/cAIPlayer.h"
#include "Game/Armies/PathTables.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cCityInstance.h"
#include "Game/Objects/cVillageInstance.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/Scenario/cGameTimer.h"
#include "TwinFordsBench.h"

namespace {

constexpr int kSides = 8;
constexpr int kArmiesPerSide = 125;
constexpr int32_t kFrame = 16;
constexpr int32_t kIteration = 100;

// The map's dry, open beacon cells, by column and row.
std::vector<GridPos> OpenBeaconCells() {
  std::vector<GridPos> cells;
  for (const GridNode& n : PathFinder::GetInstance()->Tables().Nodes())
    if (n.beacon && !n.water && !n.blocked) cells.push_back(n.cell);
  std::sort(cells.begin(), cells.end(), [](GridPos a, GridPos b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
  return cells;
}

// Each side's armies on passable cells of its own eighth of the map's beacons.
int PlaceArmies() {
  const cMapSystem* map = cMapSystem::GetInstance();
  const std::vector<GridPos> cells = OpenBeaconCells();
  if (cells.empty() || !map) return 0;
  std::mt19937 random(20261214);
  cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  const size_t share = cells.size() / kSides;
  int placed = 0;
  for (int16_t side = 0; side < kSides && share > 0; ++side)
    for (int n = 0, tries = 0; n < kArmiesPerSide && tries < 20000; ++tries) {
      cArmyInstance* army = table->CreateArmy(1, side);
      if (!army) return placed;
      if (!army->PlaceAtCell(cells[side * share + random() % share], 1)) {
        table->DeleteObject(army->m_id);
        continue;
      }
      ++n;
      ++placed;
    }
  return placed;
}

// The loaded map in game mode with its eight sides, each set up by `setUp`; false (the run
// skipped) when the map did not load.
template <class SetUp>
bool StartSides(benchmark::State& state, const bench::TwinFordsGame& game, SetUp setUp) {
  if (!game.loaded()) {
    state.SkipWithError("Twin Fords did not load");
    return false;
  }
  cGameMode::SetRunMode(ORVMain::MODE_GAME);
  cGameScenarioData* scenario = cGameScenarioData::GetInstance();
  for (int16_t side = 0; side < kSides; ++side) {
    if (!scenario->GetGameSide(side)) scenario->CreateSide(side);
    if (cGameSide* record = scenario->GetGameSide(side)) setUp(*record);
  }
  return true;
}

void BM_AITick(benchmark::State& state) {
  const bool computers = state.range(0) != 0;
  bench::TwinFordsGame game;
  if (!StartSides(state, game,
                  [&](cGameSide& record) { record.m_controller = computers ? cSide::kComputer : cSide::kHuman; }))
    return;
  const int armies = PlaceArmies();
  if (armies < kSides * kArmiesPerSide / 2) {
    state.SkipWithError("Twin Fords has too little room for the armies");
    return;
  }
  SideManager::CreateAIPlayers();
  cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  cGameTimer* clock = cGameTimer::GetInstance();
  int32_t now = 1000;
  uint64_t tickAllocations = 0;
  auto frame = [&] {
    now += kFrame;
    clock->m_total = now;
    clock->m_scaledDelta = kFrame;
    table->Update(now, now);
    const uint64_t before = bench::Allocations();
    SideManager::Tick();
    tickAllocations += bench::Allocations() - before;
  };
  for (int i = 0; i < 10000 / kFrame; ++i) frame();
  tickAllocations = 0;

  uint64_t frames = 0, allocations = 0;
  double total = 0.0, worst = 0.0;
  for (auto _ : state) {
    for (int32_t t = 0; t < kIteration; t += kFrame) {
      const uint64_t before = bench::Allocations();
      const auto start = std::chrono::steady_clock::now();
      frame();
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      allocations += bench::Allocations() - before;
      total += ms;
      worst = std::max(worst, ms);
      ++frames;
    }
  }
  state.counters["armies"] = armies;
  state.counters["mean_frame_ms"] = frames ? total / static_cast<double>(frames) : 0.0;
  state.counters["worst_frame_ms"] = worst;
  state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0;
  // The computer players' own step allocates nothing once running.
  state.counters["ai_tick_allocs"] = static_cast<double>(tickAllocations);
  SideManager::DestroyInstance();
}
// 0: no computer players; 1: every side the computer's.
BENCHMARK(BM_AITick)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The planning pass alone: eight computer sides of 60 buildings each (two towns, the rest
// villages), every side's planner and upgrade choice
// run back to back with the pass's interval forced open. The queues are emptied between
// iterations so each pass plans afresh.
void BM_AIPlanningPass(benchmark::State& state) {
  constexpr int kBuildingsPerSide = 60;
  bench::TwinFordsGame game;
  if (!StartSides(state, game, [](cGameSide& record) {
        record.m_controller = cSide::kComputer;
        record.m_race = cSide::kMortal;
        record.m_resources.m_amount[cResourceAmounts::GOLD] = 250.0f;
        record.m_foodIncome.current = -20.0f;
      }))
    return;
  const std::vector<GridPos> cells = OpenBeaconCells();
  cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  int buildings = 0;
  for (int16_t side = 0; side < kSides; ++side) {
    int placed = 0;
    for (size_t i = side; i < cells.size() && placed < kBuildingsPerSide; i += kSides) {
      cBuildingInstance* building = placed < 2 ? static_cast<cBuildingInstance*>(table->CreateCity(2020, side, 1))
                                               : table->CreateVillage(2030, side, 1);
      if (!building) break;
      if (!building->PlaceAt(cells[i].x, cells[i].y)) {
        table->DeleteObject(building->m_id);
        continue;
      }
      building->m_complete = 1;
      ++placed;
    }
    buildings += placed;
  }
  SideManager::CreateAIPlayers();
  cGameTimer::GetInstance()->m_total = 100000;
  std::vector<cAIPlayer*> players;
  for (int16_t side = 0; side < kSides; ++side)
    if (cAIPlayer* player = SideManager::GetAIPlayer(side)) {
      player->CountBuildings();
      players.push_back(player);
    }
  for (auto _ : state) {
    for (cAIPlayer* player : players) {
      AIBuildingManager& plans = player->m_buildings;
      for (auto& list : plans.m_queue) list.clear();
      plans.m_committed = cResourceAmounts();
      plans.m_lastPlanTime = 0;
      plans.m_nextUpgradeCheck = 0;
      plans.ProcessLoop();
    }
  }
  state.counters["sides"] = static_cast<double>(players.size());
  state.counters["buildings"] = buildings;
  SideManager::DestroyInstance();
}
BENCHMARK(BM_AIPlanningPass)->Unit(benchmark::kMicrosecond);

}  // namespace
