// The input handler's per-frame step and the screen-centre cell pick the camera runs each
// frame (at most 49 cell boxes); neither allocates.
#include <benchmark/benchmark.h>

#include "Engine/ar3d/LineSegment.h"
#include "Game/Input/cInputHandler.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Map/cTerrainSystem.h"
#include "Game/VQRMain/ORVMain.h"
#include "FreshMapBench.h"

namespace QM_FILE_LOCAL {

// Times the input handler with its outside sources replaced, a hand-driven clock for the frame
// step and a fixed segment for the cell pick. Each benchmark installs its replacement before it
// fetches the handler, and removes it once the handlers are destroyed.
DWORD g_Now = 1000;
DWORD Clock() { return g_Now; }

// Ignores the screen position, so each pick tests the same line: x stays at 1530 while y falls
// from 1800 to 0.
bool Slanted(int, int, LineSegment* out) {
  *out = {{1530.0f, 1800.0f, 2000.0f}, {1530.0f, 0.0f, -500.0f}};
  return true;
}

void BM_InputFrameStep(benchmark::State& state) {
  cInputHandler::SetClockForTesting(&Clock);
  cGameMode::SetRunMode(ORVMain::MODE_GAME);
  cInputHandler* handler = cInputHandler::GetCurrent();
  handler->OnMouseMove(512, 384);
  for (auto _ : state) {
    // Each update sees 16 ticks pass, whatever the real time between rounds.
    g_Now += 16;
    handler->Update();
  }
  cInputHandler::DestroyHandlers();
  ORVMain::DestroyInstance();
  cInputHandler::SetClockForTesting(nullptr);
}
BENCHMARK(BM_InputFrameStep);

void BM_ScreenToGridFine(benchmark::State& state) {
  bench::FreshMap(64, 64);
  cInputHandler::SetSegmentSourceForTesting(&Slanted);
  cGameMode::SetRunMode(ORVMain::MODE_GAME);
  cInputHandler* handler = cInputHandler::GetCurrent();
  int16_t x = -1, y = -1;
  for (auto _ : state) {
    handler->ScreenToGridFine(512, 384, &x, &y);
    benchmark::DoNotOptimize(x);
  }
  cInputHandler::DestroyHandlers();
  ORVMain::DestroyInstance();
  cInputHandler::SetSegmentSourceForTesting(nullptr);
  cMapSystem::DestroyInstance();
  cTerrainSystem::DestroyInstance();
}
BENCHMARK(BM_ScreenToGridFine);

}  // namespace QM_FILE_LOCAL
