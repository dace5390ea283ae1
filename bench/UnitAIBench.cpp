// The unit AI's think pass on Twin Fords with 1,000 armies: 500 of the player's in the western
// half with no enemy near, and 250 pairs of the player's and neutral armies mixed in the eastern
// half, each seeing enemies. Every frame (16 ms of game time) runs each army's unit AI as its
// update does, under the ration of 20 thinks a frame; the armies do not move, so the orders the
// first thinks gave stay and the thinks measured are the steady state's. The reference, in the
// same run, is the same pass with every army under the manual attitude (no search, no order).
// A think may allocate nothing.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "AllocationCounter.h"
#include "Game/AI/cUnitAI.h"
#include "Game/AI/cVisibleUnitsPool.h"
#include "Game/Armies/PathTables.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/GameData/cActiveObjectManager.h"
#include "Game/GameData/cArmy.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Scenario/cGameTimer.h"
#include "TwinFordsBench.h"

namespace QM_FILE_LOCAL {

constexpr int kArmies = 1000;
constexpr int32_t kFrame = 16;

// The armies by id, the first half alone in the west; fewer when the map has too little room.
std::vector<InstanceId> PlaceArmies(int32_t attitude) {
  std::vector<InstanceId> ids;
  cGameMode::SetRunMode(ORVMain::MODE_GAME);
  if (cGameMode::Get().GetLocalSide() < 0) cGameMode::SetLocalSide(0);
  const int16_t side = cGameMode::Get().GetLocalSide();
  cGameTimer::GetInstance()->m_total = 1000;
  const cMapSystem* map = cMapSystem::GetInstance();
  std::vector<GridPos> west, east;
  for (const GridNode& n : PathFinder::GetInstance()->Tables().Nodes())
    if (n.beacon && !n.water && !n.blocked) (n.cell.x < map->m_width / 2 - 12 ? west : east).push_back(n.cell);
  if (west.empty() || east.empty()) return ids;
  std::mt19937 random(20261214);
  cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  for (int tries = 0; static_cast<int>(ids.size()) < kArmies && tries < 200000; ++tries) {
    const bool alone = static_cast<int>(ids.size()) < kArmies / 2;
    const std::vector<GridPos>& cells = alone ? west : east;
    const int16_t owner = alone || ids.size() % 2 == 0 ? side : int16_t(8);
    cArmyInstance* army = table->CreateArmy(1, owner);
    if (!army) return ids;
    if (!army->PlaceAtCell(cells[random() % cells.size()], 1)) {
      table->DeleteObject(army->m_id);
      continue;
    }
    army->m_unitAI.m_attitude = attitude;
    ids.push_back(army->m_id);
  }
  return ids;
}

void BM_UnitAIThinkPass(benchmark::State& state) {
  const int32_t attitude = state.range(0) != 0 ? ubsNORMAL : ubsMANUAL;
  bench::TwinFordsGame game;
  const std::vector<InstanceId> ids = game.loaded() ? PlaceArmies(attitude) : std::vector<InstanceId>();
  if (static_cast<int>(ids.size()) < kArmies) {
    state.SkipWithError("Twin Fords did not load with room for the armies");
    return;
  }
  cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  std::vector<cArmyInstance*> armies;
  for (InstanceId id : ids) armies.push_back(static_cast<cArmyInstance*>(table->GetObject(id)));
  int seeing = 0;
  for (InstanceId id : ids) seeing += cVisibleUnitsPool::GetInstance()->CountCombatThreats(id) > 0;

  int32_t now = 1000;
  uint64_t thinks = 0;
  // One frame as the instance table runs it: a fresh ration whose threshold is the frame's time,
  // then every army's unit AI.
  auto frame = [&] {
    now += kFrame;
    cGameTimer::GetInstance()->m_total = now;
    table->m_thinkGrants = 0;
    table->m_thinkRefusals = 0;
    table->m_thinkThreshold = now;
    for (cArmyInstance* army : armies) army->m_unitAI.Update();
    thinks += static_cast<uint64_t>(table->m_thinkGrants);
  };
  // Ten seconds of game time first: every army has thought and given its orders.
  for (int i = 0; i < 10000 / kFrame; ++i) frame();
  thinks = 0;
  const double allocations = bench::AllocationsPerStep(state, frame);
  const double frames = static_cast<double>(state.iterations());
  state.counters["frames_per_s"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
  // The time of a think is the frame's time shared out over its thinks.
  state.counters["thinks_per_frame"] = static_cast<double>(thinks) / frames;
  if (thinks > 0)
    state.counters["s_per_think"] =
        benchmark::Counter(static_cast<double>(thinks), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["allocs_per_frame"] = allocations;
  state.counters["armies_seeing_enemies"] = seeing;
}
// 0: the reference, every army manual; 1: every army normal.
BENCHMARK(BM_UnitAIThinkPass)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace QM_FILE_LOCAL
