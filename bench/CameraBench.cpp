// The camera's per-frame work while the player scrolls, turns and the view shakes, and one
// mouse pass over a row of HUD buttons; neither allocates.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "Engine/ar3d/LineSegment.h"
#include "Framework/Core/RootWindow.h"
#include "Game/Hud/cFloatingButton.h"
#include "Game/Hud/cFloatingManager.h"
#include "Game/Input/cInputHandler.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Map/cTerrainSystem.h"
#include "Game/VQRMain/ORVMain.h"
#include "FreshMapBench.h"

namespace QM_FILE_LOCAL {

// Times a camera handler's frame update under held keys, and a mouse move offered to a row of
// buttons. The camera loop advances this clock itself, and the handler reads it through Clock, so
// the run does not depend on real time.
DWORD g_Now = 1000;
DWORD Clock() { return g_Now; }

// Gives the same segment for whatever screen point is asked. Its height falls from 2000 to -500,
// so it crosses zero four fifths of the way along, at y 360.
bool Slanted(int, int, LineSegment* out) {
  *out = {{1530.0f, 1800.0f, 2000.0f}, {1530.0f, 0.0f, -500.0f}};
  return true;
}

void BM_CameraScrollTurnShake(benchmark::State& state) {
  bench::FreshMap(64, 64);
  cInputHandler::SetSegmentSourceForTesting(&Slanted);
  cInputHandler::SetClockForTesting(&Clock);
  cGameMode::SetRunMode(ORVMain::MODE_GAME);
  cInputHandler* handler = cInputHandler::GetCurrent();
  handler->ResetCamera();
  handler->OnMouseMove(512, 384);
  g_KeyState[int{'W'}] = 1;
  g_KeyState[KEY_LEFT] = 1;
  handler->AddCameraEpicenter(25, 25, 1.0f, 1.0e9f);
  for (auto _ : state) {
    g_Now += 16;
    handler->UpdateFrame();
  }
  // The key table is global, so the two held keys would otherwise stay down after this benchmark.
  ClearKeyStates();
  cInputHandler::DestroyHandlers();
  ORVMain::DestroyInstance();
  cInputHandler::SetClockForTesting(nullptr);
  cInputHandler::SetSegmentSourceForTesting(nullptr);
  cMapSystem::DestroyInstance();
  cTerrainSystem::DestroyInstance();
}
BENCHMARK(BM_CameraScrollTurnShake);

void BM_FloatingButtonRowMousePass(benchmark::State& state) {
  std::vector<std::unique_ptr<cFloatingButton>> row;
  for (int i = 0; i < 16; ++i)
    row.push_back(std::make_unique<cFloatingButton>(PackPosition(static_cast<int16_t>(10 + 40 * i), 700), 36, 36));
  int16_t x = 0;
  for (auto _ : state) {
    // Steps through 0 to 693 and repeats after 100 passes. The buttons start 40 apart and are 36
    // wide, so some positions fall in gaps or past the last one.
    x = static_cast<int16_t>((x + 7) % 700);
    // Cleared so that a mark left by one pass does not carry into the next.
    cFloatingManager::GetInstance()->m_mouseTaken = 0;
    for (auto it = row.rbegin(); it != row.rend(); ++it)
      benchmark::DoNotOptimize((*it)->OnMouse(PackPosition(x, 710), 1));
  }
}
BENCHMARK(BM_FloatingButtonRowMousePass);

}  // namespace QM_FILE_LOCAL
