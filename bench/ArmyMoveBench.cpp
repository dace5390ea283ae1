// Game ticks per second with 500 armies walking on Twin Fords: the instance table's pass of a
// running game at 50 ms a tick, with the armies' path searches, steps, waits and ways round
// inside it. Each army goes back and forth between two land cells 20 to 60 cells apart under a
// repeating pair of move orders, so that it asks for a new path at either end without any order
// being made while the ticks are measured. The reference, measured in the same run, is the same
// pass over the same 500 armies standing idle. A tick may allocate nothing.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "AllocationCounter.h"
#include "Game/Armies/PathTables.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Armies/cMoveOrder.h"
#include "Game/GameData/cActiveObjectManager.h"
#include "Game/GameData/cArmy.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Scenario/cGameTimer.h"
#include "TwinFordsBench.h"

namespace {

constexpr int kArmies = 500;
constexpr int32_t kTick = 50;

int16_t FirstArmyType() {
  const cActiveObjectManager* types = cActiveObjectManager::GetInstance();
  for (int i = 0; i < types->GetTypeCount(); ++i)
    if (const cArmy* army = dynamic_cast<const cArmy*>(types->GetTypeAt(i))) return army->m_id;
  return -1;
}

// 500 walkers of the local side on free land cells from a fixed seed, by id; fewer when Twin
// Fords has too little room or no army type.
std::vector<InstanceId> PlaceWalkers(bool moving) {
  std::vector<InstanceId> ids;
  cGameMode::SetRunMode(ORVMain::MODE_GAME);
  if (cGameMode::Get().GetLocalSide() < 0) cGameMode::SetLocalSide(0);
  const int16_t side = cGameMode::Get().GetLocalSide();
  cGameTimer::GetInstance()->m_total = 1000;
  const int16_t type = FirstArmyType();
  if (type < 0) return ids;
  std::vector<GridPos> land;
  for (const GridNode& n : PathFinder::GetInstance()->Tables().Nodes())
    if (n.beacon && !n.water && !n.blocked) land.push_back(n.cell);
  if (land.empty()) return ids;
  std::mt19937 random(20261214);
  cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  for (int tries = 0; static_cast<int>(ids.size()) < kArmies && tries < 100000; ++tries) {
    const GridPos at = land[random() % land.size()];
    cArmyInstance* army = table->CreateArmy(type, side);
    if (!army) return ids;
    if (!army->PlaceAtCell(at, 1)) {
      table->DeleteObject(army->m_id);
      continue;
    }
    army->m_stats.m_flags &= ~static_cast<uint32_t>(UF_FLYER);
    ids.push_back(army->m_id);
    if (!moving) continue;
    GridPos goal = at;
    for (int pick = 0; pick < 1000; ++pick) {
      goal = land[random() % land.size()];
      const int32_t d = std::max(std::abs(goal.x - at.x), std::abs(goal.y - at.y));
      if (d >= 20 && d <= 60) break;
    }
    for (GridPos end : {goal, at}) {
      auto order = std::make_unique<cMoveOrder>(end);
      order->m_oneShot = 0;
      army->m_orders.Append(std::move(order));
    }
    army->m_orders.m_repeat = 1;
    army->ProcessAction();
  }
  return ids;
}

void BM_ArmyMoveTwinFords(benchmark::State& state) {
  const bool moving = state.range(0) != 0;
  bench::TwinFordsGame game;
  const std::vector<InstanceId> ids = game.loaded() ? PlaceWalkers(moving) : std::vector<InstanceId>();
  if (static_cast<int>(ids.size()) < kArmies) {
    state.SkipWithError("Twin Fords did not load with room for the armies");
    return;
  }
  cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  cGameTimer* timer = cGameTimer::GetInstance();
  PathFinder* finder = PathFinder::GetInstance();
  int32_t now = 1000;
  uint64_t searches = 0;
  auto tick = [&] {
    now += kTick;
    timer->m_total = now;
    table->Update(now, now);
    searches += static_cast<uint64_t>(finder->m_searchesThisFrame);
    finder->EndFrame();
  };
  // A minute of game time first: every army is under way and every store has grown.
  for (int i = 0; i < 60000 / kTick; ++i) tick();
  searches = 0;
  uint64_t allocations = 0, ticks = 0;
  for (auto _ : state) {
    const uint64_t before = bench::Allocations();
    tick();
    allocations += bench::Allocations() - before;
    ++ticks;
  }
  int walking = 0;
  for (InstanceId id : ids) {
    const cMapObjectActiveInstance* army = table->GetObject(id);
    walking += army && army->m_action.action == ACTION_MOVE;
  }
  state.counters[moving ? "ticks_per_s" : "ref_ticks_per_s"] =
      benchmark::Counter(static_cast<double>(ticks), benchmark::Counter::kIsRate);
  state.counters["allocs_per_tick"] = static_cast<double>(allocations) / static_cast<double>(ticks);
  state.counters["searches_per_tick"] = static_cast<double>(searches) / static_cast<double>(ticks);
  state.counters["walking_at_end"] = walking;
}
// 0: the reference, standing; 1: walking.
BENCHMARK(BM_ArmyMoveTwinFords)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
