// The animation overlay's frame with 200 animations of the demo's pictures on the screen, drawn
// over the null device: the queue is walked and drawn with no allocation in steady state.
#include <benchmark/benchmark.h>

#include "tests/Game/TestLevel.h"
#include "Framework/Core/RootWindow.h"
#include "Framework/Text/cVorlAssetSystem.h"
#include "Game/GameData/cActiveObjectManager.h"
#include "Game/InGame/cAnimMenu.h"
#include "Game/InGame/cDemonStoneMenu.h"
#include "Game/Rules/cDemonstoneManager.h"
#include "Game/Scenario/GameMode.h"
#include "Platform/win32/Win32Time.h"

#include "bench/AllocationCounter.h"
#include "bench/GameFolderBench.h"
#include "bench/SpriteDisplayBench.h"

namespace QM_FILE_LOCAL {

void BM_AnimationOverlayUpdate200(benchmark::State& state) {
  HeldLevel();
  bench::GameFolderView folder;
  bench::SpriteDisplayScope display;
  cVorlAssetSystem::Open();
  cVorlAssetSystem::AddLibrary("Assets\\Assets.xml");
  cVorlAssetSystem::Resolve();
  if (!folder.ok() || RootWindow::Create() != 0) {
    state.SkipWithError("no demo game folder");
    cVorlAssetSystem::DestroyInstance();
    return;
  }
  win32::FreezeTimeGetTime(true);
  cAnimMenu::Reopen();
  cAnimMenu* overlay = cAnimMenu::GetInstance();
  for (int i = 0; i < 200; ++i)
    overlay->AddAnimation(i % 2 ? "img_fe_button_active" : "img_CursorMain", (i * 37) % 1000, (i * 53) % 740, -1);
  const uint32_t now = timeGetTime();
  overlay->Update(now);  // the sprite batch and the textures are made in the first frame
  state.counters["allocs_per_frame"] = bench::AllocationsPerStep(state, [&] { overlay->Update(now); });
  state.counters["animations"] = static_cast<double>(overlay->Queue().size());
  cAnimMenu::DestroyInstance();
  win32::FreezeTimeGetTime(false);
  cVorlAssetSystem::DestroyInstance();
  RootWindow::Destroy();
}
BENCHMARK(BM_AnimationOverlayUpdate200);

// The demonstone screen's icons as the resource bar refreshes them every frame, with every power
// activated and half of them recharging.
void BM_DemonstoneIconsRefresh(benchmark::State& state) {
  HeldLevel();
  bench::GameFolderView folder;
  if (!folder.ok() || RootWindow::Create() != 0) {
    state.SkipWithError("no demo game folder");
    return;
  }
  cActiveObjectManager::GetInstance()->LoadData();
  cGameMode::SetLocalSide(0);
  cDemonstoneManager* stones = cDemonstoneManager::GetInstance();
  stones->ActivateAllStones();
  for (size_t k = 0; k < stones->GetActivatedStones(0).size(); k += 2)
    const_cast<cActivatedStone&>(stones->GetActivatedStones(0)[k]).cooldown = 5000;
  cDemonStoneMenu* screen = cDemonStoneMenu::GetInstance();
  screen->OpenCentred();
  screen->RefreshIcons();
  state.counters["allocs_per_frame"] = bench::AllocationsPerStep(state, [&] { screen->RefreshIcons(); });
  screen->Close();
  cDemonStoneMenu::DestroyInstance();
  RenewHeldLevel();
  cActiveObjectManager::DestroyInstance();
  cGameMode::Reset();
  RootWindow::Destroy();
}
BENCHMARK(BM_DemonstoneIconsRefresh);

}  // namespace QM_FILE_LOCAL
