// The editor's terrain brushes, one 20 ms step each as the input handler applies them while a
// button is held, against a step that only refreshes the same square; and one undo step taken
// and restored. The brushes' own work allocates nothing once a stroke has begun.
#include <benchmark/benchmark.h>
#include "tests/Game/TestLevel.h"
#include "Framework/Services/cDice.h"
#include "Game/Editor/cEditorMain.h"
#include "Game/Editor/cTerrainPane.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Map/cTerrainSystem.h"
#include "Game/Map/cUtility.h"
#include "Game/Scenario/GameMode.h"
#include "Game/Scenario/cEditorScenarioData.h"
#include "Game/Session/cScenarioLoader.h"
#include "bench/ScratchFolderBench.h"
#include "FreshMapBench.h"

namespace QM_FILE_LOCAL {

constexpr int16_t kSize = 500, kCentre = 250, kRadius = 30;

// A 500 x 500 editor map with rolling heights; settings and game data are looked for in a
// scratch folder, which holds none.
class EditorScope {
public:
  EditorScope() {
    cGameMode::SetRunMode(cGameMode::MODE_EDITOR);
    HeldLevel().reset();
    HeldLevel() = cScenarioLoader::MakeLevel();
    cMapSystem* map = bench::FreshMap(kSize, kSize);
    map->SetupMapSectors();
    for (int16_t x = 0; x < kSize; ++x)
      for (int16_t y = 0; y < kSize; ++y) {
        cMapGrid* cell = map->GetGrid(x, y);
        cell->m_height = static_cast<int16_t>(200 + (x * 7 + y * 3) % 150);
        cell->UpdateWorldPosition();
      }
    cEditorScenarioData::GetInstance()->SetDefaults();
    cDice::GetInstance()->Seed(77);
  }
  ~EditorScope() {
    cEditorMain::DestroyInstance();
    cEditorScenarioData::DestroyInstance();
    cScenarioLoader::GetInstance()->UnloadAll();
    cScenarioLoader::DestroyInstance();
    cMapSystem::DestroyInstance();
    cTerrainSystem::DestroyInstance();
    cUtility::DestroyInstance();
    cDice::DestroyInstance();
    cGameMode::Reset();
  }

private:
  bench::ScratchHome home_;
};

enum Brush { kRefreshOnly, kRaise, kSmooth, kRoughen };

void BM_EditorBrushStep(benchmark::State& state) {
  HeldLevel();
  EditorScope scope;
  cEditorMain* editor = cEditorMain::GetInstance();
  cMapSystem* map = cMapSystem::GetInstance();
  const auto brush = static_cast<Brush>(state.range(0));
  for (auto _ : state) {
    switch (brush) {
      case kRefreshOnly:
        map->RefreshSectorsInRect(GridPos(kCentre - kRadius, kCentre - kRadius),
                                  GridPos(kCentre + kRadius, kCentre + kRadius));
        break;
      // Raising and lowering in turn keeps the ground from climbing to the limit.
      case kRaise:
        editor->RaiseTerrain(kCentre, kCentre, kRadius, 10);
        editor->LowerTerrain(kCentre, kCentre, kRadius, 10);
        break;
      case kSmooth: editor->SmoothTerrain(kCentre, kCentre, kRadius, 0.5f); break;
      case kRoughen: editor->RoughenTerrain(kCentre, kCentre, kRadius, 25); break;
    }
    benchmark::DoNotOptimize(map->GetGrid(kCentre, kCentre)->m_height);
  }
  state.SetLabel(brush == kRefreshOnly ? "refresh only"
                 : brush == kRaise     ? "raise + lower"
                 : brush == kSmooth    ? "smooth"
                                       : "roughen");
}
BENCHMARK(BM_EditorBrushStep)->DenseRange(kRefreshOnly, kRoughen)->Unit(benchmark::kMicrosecond);

void BM_EditorUndoStep(benchmark::State& state) {
  HeldLevel();
  EditorScope scope;
  cEditorMain* editor = cEditorMain::GetInstance();
  editor->m_undoOn = true;
  for (auto _ : state) {
    editor->m_snapshotArmed = true;
    editor->TakeSnapshot();
    editor->Undo();
  }
  if (editor->GetUndoCount() != 0) state.SkipWithError("a step was left behind");
}
BENCHMARK(BM_EditorUndoStep)->Unit(benchmark::kMillisecond);

// The terrain pane's fill of the whole 500 x 500 map with one terrain, patch by patch.
void BM_EditorFillMap(benchmark::State& state) {
  HeldLevel();
  EditorScope scope;
  cEditorMain* editor = cEditorMain::GetInstance();
  int16_t terrains[2] = {15, 20};
  int turn = 0;
  for (auto _ : state) {
    // Another terrain each time, so every fill paints every cell.
    editor->m_terrainId = terrains[turn++ % 2];
    cTerrainPane::FillMap();
    benchmark::DoNotOptimize(cMapSystem::GetInstance()->GetGrid(kCentre, kCentre)->m_terrain.m_baseTerrain);
  }
}
BENCHMARK(BM_EditorFillMap)->Unit(benchmark::kMillisecond);

}  // namespace QM_FILE_LOCAL
