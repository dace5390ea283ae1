// The game handler's two busiest paths on Twin Fords: the hovered object and the cursor after a
// mouse move with 500 armies on the map (every one is tested against the pointer's ray), and a
// right click that moves a selection of 128 armies in formation. The step after a mouse move may
// allocate nothing.
#include <benchmark/benchmark.h>

#include <vector>

#include "AllocationCounter.h"
#include "Engine/ar3d/LineSegment.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/GameData/cActiveObjectManager.h"
#include "Game/GameData/cArmy.h"
#include "Game/Input/cGameInputHandler.h"
#include "Game/Input/cSelectionManager.h"
#include "Game/Map/cMapGrid.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cListManager.h"
#include "TwinFordsBench.h"

namespace QM_FILE_LOCAL {

// A ray falling onto the middle of the west bank, past the armies placed there.
bool WestBankRay(int, int, LineSegment* out) {
  *out = {{1500.0f, 3600.0f, 2500.0f}, {1500.0f, 3500.0f, -500.0f}};
  return true;
}

// `count` armies of the local side on free cells around the west bank's middle; fewer (and the
// benchmark skipped) when Twin Fords did not load or has no room for them.
std::vector<cArmyInstance*> PlaceArmies(const bench::TwinFordsGame& game, int count, benchmark::State& state) {
  std::vector<cArmyInstance*> armies;
  if (!game.loaded()) {
    state.SkipWithError("Twin Fords did not load");
    return armies;
  }
  cGameMode::SetRunMode(ORVMain::MODE_GAME);
  if (cGameMode::Get().GetLocalSide() < 0) cGameMode::SetLocalSide(0);
  const cActiveObjectManager* types = cActiveObjectManager::GetInstance();
  int16_t type = -1;
  for (int i = 0; i < types->GetTypeCount() && type < 0; ++i)
    if (const cArmy* army = dynamic_cast<const cArmy*>(types->GetTypeAt(i))) type = army->m_id;
  if (type < 0) {
    state.SkipWithError("the game data has no army type");
    return armies;
  }
  const cMapSystem* map = cMapSystem::GetInstance();
  cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  for (int16_t y = 20; y < 100 && static_cast<int>(armies.size()) < count; y += 2)
    for (int16_t x = 8; x < 50 && static_cast<int>(armies.size()) < count; x += 2) {
      const cMapGrid* cell = map->GetGrid(x, y);
      if (!cell || !cell->IsFree()) continue;
      if (cArmyInstance* army = table->CreateArmyAt(type, cGameMode::Get().GetLocalSide(), GridPos(x, y), 0))
        armies.push_back(army);
    }
  if (static_cast<int>(armies.size()) < count) state.SkipWithError("Twin Fords has no room for the armies");
  return armies;
}

void BM_GameInputAfterMove500(benchmark::State& state) {
  bench::TwinFordsGame game;
  const std::vector<cArmyInstance*> armies = PlaceArmies(game, 500, state);
  if (armies.size() < 500) return;
  cInputHandler::SetSegmentSourceForTesting(&WestBankRay);
  cGameInputHandler* input = cGameInputHandler::GetInstance();
  input->m_mouseX = 512;
  input->m_mouseY = 384;
  armies.front()->Select();
  input->OnAfterMove();
  const double allocations = bench::AllocationsPerStep(state, [&] { input->OnAfterMove(); });
  cInputHandler::SetSegmentSourceForTesting(nullptr);
  state.counters["moves_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["allocs_per_move"] = allocations;
}
BENCHMARK(BM_GameInputAfterMove500)->Unit(benchmark::kMicrosecond);

void BM_GameInputMove128(benchmark::State& state) {
  bench::TwinFordsGame game;
  const std::vector<cArmyInstance*> armies = PlaceArmies(game, 128, state);
  if (armies.size() < 128) return;
  cSelectionManager::ClearSelection();
  for (cArmyInstance* army : armies) army->Select();
  cGameInputHandler* input = cGameInputHandler::GetInstance();
  // Back and forth between two open cells of the west bank.
  const GridPos ends[2] = {GridPos(20, 40), GridPos(30, 80)};
  uint64_t orders = 0;
  for (auto _ : state) {
    const GridPos goal = ends[orders & 1];
    input->OrderToCell(goal.x, goal.y);
    ++orders;
  }
  state.counters["orders_per_s"] = benchmark::Counter(static_cast<double>(orders), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GameInputMove128)->Unit(benchmark::kMicrosecond);

}  // namespace QM_FILE_LOCAL
