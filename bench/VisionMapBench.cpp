// A side's vision counters under a running game: a viewer of radius 10 comes and goes across a
// 200 x 200 map with both fog rules on, each time counting its disc and applying the changed
// cells to the fog of war for the local side (sectors queued, as the terrain's refresh needs).
// The changed-cell lists are fixed and the refresh list is kept, so after the first rounds
// nothing is allocated.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdlib>
#include <string>

#include "bench/FoggedMapBench.h"
#include "bench/ScratchFolderBench.h"
#include "Game/AI/SideManager.h"
#include "Game/AI/cVisionMap.h"
#include "Game/Map/GlobalVisibilityMap.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Map/cTerrainSystem.h"
#include "Game/Map/cUtility.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/VQRMain/ORVMain.h"

namespace QM_FILE_LOCAL {

constexpr int16_t kMap = 200;
constexpr int32_t kRadius = 10;

void BM_VisionAddRemoveApply(benchmark::State& state) {
  bench::ScratchHome home;
  bench::FoggedMap fogged(kMap);
  cGameScenarioData::GetInstance()->m_localSide = 0;
  fogged.Finish();
  cVisionMap* vision = SideManager::GetVisionMap(0);

  int64_t cells = 0;
  int16_t x = 20;
  for (auto _ : state) {
    const GridPos centre(x, 100);
    ChangedCellList* list = TakeChangedCellList();
    vision->AddViewer(list, centre, kRadius);
    vision->ApplyChanges(list, centre, kRadius);
    cells += list->count;
    list = TakeChangedCellList();
    vision->RemoveViewer(list, centre, kRadius);
    vision->ApplyChanges(list, centre, kRadius);
    cells += list->count;
    x = static_cast<int16_t>(x >= kMap - 20 ? 20 : x + 7);
  }
  state.counters["cells/s"] = benchmark::Counter(static_cast<double>(cells), benchmark::Counter::kIsRate);
  SideManager::DestroyInstance();
}
BENCHMARK(BM_VisionAddRemoveApply);

}  // namespace QM_FILE_LOCAL
