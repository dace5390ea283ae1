// The AI's share of a running game: Twin Fords with eight sides of 125 armies each, every side
// played by the computer, against the same world without computer players. Each iteration is
// 100 ms of game time in frames of 16 ms; a frame is the instance table's pass (which runs every
// army's unit AI and every building's AI) and the main loop's "AI Tick" (SideManager::Tick). The
// counters give the mean and worst frame, the AI tick's time and its share of the frame, and the
// allocations per frame once the armies have thought for ten seconds; the difference between the
// two arms is the computer players' cost.
// A second benchmark times the building planners' pass alone.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <vector>

#include "AllocationCounter.h"
#include "Game/AI/SideManager.h"
#include "Game/AI/UnitEffectivenessTable.h"
#include "Game/AI/cAIMilitaryManager.h"
#include "Game/GameData/cActiveObjectManager.h"
#include "Game/GameData/cArmy.h"
#include "Game/AI/cAIPlayer.h"
#include "Game/AI/cAITaskforce.h"
#include "Game/AI/cUnitTargetOrder.h"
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

namespace QM_FILE_LOCAL {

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

// `perSide` armies of each side on passable cells of its own eighth of the map's beacons.
int PlaceArmies(int perSide = kArmiesPerSide) {
  const cMapSystem* map = cMapSystem::GetInstance();
  const std::vector<GridPos> cells = OpenBeaconCells();
  if (cells.empty() || !map) return 0;
  std::mt19937 random(20261214);
  cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  const size_t share = cells.size() / kSides;
  int placed = 0;
  for (int16_t side = 0; side < kSides && share > 0; ++side)
    for (int n = 0, tries = 0; n < perSide && tries < 20000; ++tries) {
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
  double tickMs = 0.0;
  auto frame = [&] {
    now += kFrame;
    clock->m_total = now;
    clock->m_scaledDelta = kFrame;
    table->Update(now, now);
    const uint64_t before = bench::Allocations();
    const auto start = std::chrono::steady_clock::now();
    SideManager::Tick();
    tickMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    tickAllocations += bench::Allocations() - before;
  };
  for (int i = 0; i < 10000 / kFrame; ++i) frame();
  tickAllocations = 0;
  tickMs = 0.0;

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
  // The "AI Tick"'s part of the frame: with computer players, their share of a game tick.
  state.counters["ai_tick_ms"] = frames ? tickMs / static_cast<double>(frames) : 0.0;
  state.counters["ai_tick_share"] = total > 0.0 ? tickMs / total : 0.0;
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

// The military manager's work, on Twin Fords with 2,000 armies of eight sides: 0, the update of
// a side whose 800 armies stand in 20 taskforces of 40 at home in one town; 1, the threat scan
// around a taskforce's leader among the 2,000 armies; 2, the computer players' target order
// sorting 100 candidates; 3, a force assembly over the attack pool of 360 armies (its first
// taskforce already large enough, so nothing moves); 4, an attack taskforce's choice among 200
// enemy villages. The counter gives the allocations per iteration once warm.
void BM_AIMilitary(benchmark::State& state) {
  bench::TwinFordsGame game;
  if (!StartSides(state, game, [](cGameSide& record) { record.m_controller = cSide::kComputer; })) return;
  const int armies = PlaceArmies(250);
  cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  const std::vector<GridPos> cells = OpenBeaconCells();
  cCityInstance* town = table->CreateCity(2020, 0, 1);
  bool placed = false;
  for (size_t i = 0; town && i < cells.size() && !placed; i += 7) placed = town->PlaceAt(cells[i].x, cells[i].y);
  if (!placed || armies < 1600) {
    state.SkipWithError("Twin Fords has too little room");
    return;
  }
  // Side 0 takes over armies of the others until it has the 800 its taskforces hold.
  int own = 0;
  for (InstanceId id = 0; id <= table->m_highestId; ++id)
    if (cArmyInstance* army = dynamic_cast<cArmyInstance*>(table->GetObject(id))) {
      if (army->m_side != 0 && own < 800 && id % 2 == 1) army->ChangeSide(0, army->m_side, 0);
      own += army->m_side == 0;
    }
  SideManager::CreateAIPlayers();
  cAIPlayer* player = SideManager::GetAIPlayer(0);
  cAIMilitaryManager& military = player->m_military;
  std::vector<cAITaskforce*> forces;
  for (int i = 0; i < 20; ++i) {
    forces.push_back(
        military.GetTaskforce(military.CreateTaskforce(i % 2 ? AI_TASKFORCE_ATTACK : AI_TASKFORCE_DEFENCE)));
    forces.back()->SetHome(town->m_id);
  }
  VectorDynArray<int32_t> candidates(100), sorted(100);
  int joined = 0;
  for (InstanceId id = 0; id <= table->m_highestId; ++id) {
    cArmyInstance* army = dynamic_cast<cArmyInstance*>(table->GetObject(id));
    if (!army) continue;
    if (army->m_side == 0 && joined < 800 && army->SetTaskforce(forces[joined / 40]->m_id)) ++joined;
    if (army->m_side != 0 && candidates.size() < 100) candidates.push_back(id);
  }
  // Half the other sides' armies attack the town, so the scan has work to weigh.
  for (InstanceId id = 0; id <= table->m_highestId; id += 2)
    if (cArmyInstance* army = dynamic_cast<cArmyInstance*>(table->GetObject(id)))
      if (army->m_side != 0) {
        army->QueueAttackOrder(town->m_id, 1, false, true);
        army->SetActionRaw(ActionState{town->m_id, town->m_gridPos, ACTION_ATTACK, 0});
      }
  if (state.range(0) == 4) {
    int villages = 0;
    for (size_t i = 3; i < cells.size() && villages < 200; i += 3) {
      cVillageInstance* village = table->CreateVillage(2030, static_cast<int16_t>(1 + villages % 7), 1);
      if (!village) break;
      if (!village->PlaceAt(cells[i].x, cells[i].y)) {
        table->DeleteObject(village->m_id);
        continue;
      }
      ++villages;
    }
    state.counters["enemy_bases"] = villages;
  }
  const int32_t poolShare = 100 * 40 / std::max(1, static_cast<int32_t>(table->GetArmyCount(0)));
  const cArmyInstance* leader = forces[0]->GetFirstUnit();
  const cUnitTargetOrder order(-1, table, leader ? leader->m_gridPos : GridPos(0, 0), 10);
  cGameTimer::GetInstance()->m_total = 100000;
  float threat = 0.0f;
  auto step = [&] {
    switch (state.range(0)) {
      case 0: military.UpdateTaskforces(); break;
      case 1: threat += forces[0]->GetThreatNearLeader(nullptr); break;
      case 3: military.AssembleForce(cAIMilitaryManager::kAssembleByCount, poolShare, 20, nullptr, nullptr); break;
      case 4: forces[1]->ChooseBaseTarget(town->m_gridPos); break;
      default:
        // Refilled in place: clearing would free the block.
        sorted.resize(candidates.size());
        for (int32_t i = 0; i < candidates.size(); ++i) sorted[i] = candidates[i];
        order.Sort(sorted);
        break;
    }
  };
  for (int i = 0; i < 3; ++i) step();
  const double allocations = bench::AllocationsPerStep(state, step);
  benchmark::DoNotOptimize(threat);
  state.counters["members"] = joined;
  state.counters["allocs_per_step"] = allocations;
  SideManager::DestroyInstance();
}
BENCHMARK(BM_AIMilitary)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Arg(4)->Unit(benchmark::kMicrosecond);

// The effectiveness duel over every ordered pair of the demo's army types.
void BM_DuelAllPairs(benchmark::State& state) {
  bench::TwinFordsGame game;
  if (!game.loaded()) {
    state.SkipWithError("Twin Fords did not load");
    return;
  }
  const cActiveObjectManager* registry = cActiveObjectManager::GetInstance();
  std::vector<DuelStats> roster;
  for (int i = 0; i < registry->GetTypeCount(); ++i)
    if (const cArmy* type = dynamic_cast<const cArmy*>(registry->GetTypeAt(i))) roster.push_back(DuelStatsOf(*type));
  float sum = 0.0f;
  for (auto _ : state)
    for (const DuelStats& a : roster)
      for (const DuelStats& b : roster) sum += SimulateDuel(a, b);
  benchmark::DoNotOptimize(sum);
  state.counters["types"] = static_cast<double>(roster.size());
}
BENCHMARK(BM_DuelAllPairs)->Unit(benchmark::kMicrosecond);

}  // namespace QM_FILE_LOCAL
