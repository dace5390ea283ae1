// Game ticks per second with 500 armies walking on Twin Fords: the instance table's pass of a
// running game at 50 ms a tick, with the armies' path searches, steps, waits and ways round
// inside it. Each army goes back and forth between two land cells 20 to 60 cells apart under a
// repeating pair of move orders, so that it asks for a new path at either end without any order
// being made while the ticks are measured. Each tick also runs the engine's effect step on the
// engine clock, as the frame around a running game's tick does: the dust of the armies' steps
// finishes there and is offered again to the next steps, which a tick without it never sees. The
// reference, measured in the same run, is the same pass over the same 500 armies standing idle.
// A tick may allocate nothing. A third run walks them
// in ticks of half a second (a slow machine's frames, or the fastest speed), where each army's
// move is stepped in slices of half a cell's time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "AllocationCounter.h"
#include "Engine/ar3d/Sysar.h"
#include "Game/Armies/PathTables.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Armies/cMoveOrder.h"
#include "Game/GameData/cActiveObjectManager.h"
#include "Game/GameData/cArmy.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Scenario/cGameTimer.h"
#include "TwinFordsBench.h"
#include "Walkers.h"

namespace QM_FILE_LOCAL {

constexpr int kArmies = 500;
constexpr int32_t kTick = 50;

void BM_ArmyMoveTwinFords(benchmark::State& state) {
  const bool moving = state.range(0) != 0;
  const int32_t tickLength = static_cast<int32_t>(state.range(1));
  bench::TwinFordsGame game;
  const std::vector<InstanceId> ids = game.loaded() ? bench::PlaceWalkers(kArmies, moving) : std::vector<InstanceId>();
  if (static_cast<int>(ids.size()) < kArmies) {
    state.SkipWithError("Twin Fords did not load with room for the armies");
    return;
  }
  cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  cGameTimer* timer = cGameTimer::GetInstance();
  PathFinder* finder = PathFinder::GetInstance();
  int32_t now = 1000;
  uint64_t searches = 0;
  // A started engine runs its clock at the game's pace; the loaded game alone leaves it stopped.
  // The engine's clocks are given back as they were for the benchmarks after this one.
  const float timeScale = sys.time_scale;
  const uint32_t gameTime = sys.game_time, frameTime = sys.game_frame_time;
  sys.set_time_scale(1.0f);
  auto tick = [&] {
    now += tickLength;
    timer->m_total = now;
    timer->m_scaledDelta = tickLength;
    sys.game_frame_time = static_cast<uint32_t>(tickLength);
    sys.game_time += static_cast<uint32_t>(tickLength);
    table->Update(now, now);
    sys.effect_tick();
    searches += static_cast<uint64_t>(finder->m_searchesThisFrame);
    finder->EndFrame();
  };
  // A minute of game time first: every army is under way and every store has grown.
  for (int i = 0; i < 60000 / tickLength; ++i) tick();
  searches = 0;
  const double allocations = bench::AllocationsPerStep(state, tick);
  const double ticks = static_cast<double>(state.iterations());
  int walking = 0;
  for (InstanceId id : ids) {
    const cMapObjectActiveInstance* army = table->GetObject(id);
    walking += army && army->m_action.action == ACTION_MOVE;
  }
  state.counters[moving ? "ticks_per_s" : "ref_ticks_per_s"] = benchmark::Counter(ticks, benchmark::Counter::kIsRate);
  state.counters["allocs_per_tick"] = allocations;
  state.counters["searches_per_tick"] = static_cast<double>(searches) / ticks;
  state.counters["walking_at_end"] = walking;
  sys.set_time_scale(timeScale);
  sys.game_time = gameTime;
  sys.game_frame_time = frameTime;
}
// {0, 50}: the reference, standing; {1, 50}: walking; {1, 500}: walking in long ticks.
BENCHMARK(BM_ArmyMoveTwinFords)->Args({0, kTick})->Args({1, kTick})->Args({1, 500})->Unit(benchmark::kMillisecond);

}  // namespace QM_FILE_LOCAL
