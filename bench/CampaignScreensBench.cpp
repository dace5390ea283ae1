// The per-frame work of the campaign screens over the demo game folder: the briefing's frame
// while its voice waits for its next part, and the series screen's medals for a best score of
// 6000 (fifty medals closer than their width) drawn over the null device. Neither allocates in
// steady state.
#include <benchmark/benchmark.h>

#include "Framework/Core/RootWindow.h"
#include "Framework/Text/cAsset.h"
#include "Framework/Text/cTextLibrary.h"
#include "Framework/Text/cVorlAssetSystem.h"
#include "Framework/Widgets/cListBox.h"
#include "Game/FrontEnd/CampaignScreens.h"
#include "Game/FrontEnd/cCampaignData.h"
#include "Game/FrontEnd/cCampaignManager.h"
#include "Game/FrontEnd/cCampaignMenu.h"
#include "Game/FrontEnd/cScenarioInfoMenu.h"
#include "Game/FrontEnd/cScenarioMenu.h"
#include "Game/Scenario/cEditorScenarioData.h"
#include "Game/Session/cScenarioLoader.h"
#include "Game/Sound/cvqrSoundManager.h"
#include "Platform/win32/Win32Time.h"

#include "bench/AllocationCounter.h"
#include "bench/GameFolderBench.h"
#include "bench/SpriteDisplayBench.h"

namespace QM_FILE_LOCAL {

// The demo series loaded, its first battle the running episode.
bool LoadSeries() {
  const int32_t id = cCampaignManager::GetInstance()->FindCampaignId("IQSC");
  cCampaignData* data = frontend::LoadCampaignById(id);
  data->SetRunningEpisode(id, 0, 1);
  return id != 0 && data->RunningEpisode() != nullptr;
}

void ForgetSeries() {
  cScenarioInfoMenu::DestroyInstance();
  cScenarioMenu::DestroyInstance();
  cCampaignMenu::SetCampaignGame(false);
  cCampaignData::DestroyInstance();
  cCampaignManager::DestroyInstance();
  cEditorScenarioData::DestroyInstance();
  cScenarioLoader::DestroyInstance();
  cTextLibrary::DestroyInstance();
  RootWindow::Destroy();
}

void BM_BriefingFrameWhileTheVoiceWaits(benchmark::State& state) {
  bench::GameFolderView folder;
  if (!folder.ok() || RootWindow::Create() != 0 || !LoadSeries() ||
      cScenarioLoader::GetInstance()->ReadScenarioInfo("Assets\\Campaign\\TrialHill\\TrialHill.qsc") != 0) {
    state.SkipWithError("no demo series");
    ForgetSeries();
    return;
  }
  win32::FreezeTimeGetTime(true);
  win32::SetTimeGetTimeOffset(0);
  cvqrSoundManager::GetInstance();
  cScenarioInfoMenu* briefing = cScenarioInfoMenu::GetInstance();
  briefing->OpenScreen();
  // The first part becomes due; the clock held still keeps it waiting.
  briefing->Update(0);
  state.counters["allocs_per_frame"] = bench::AllocationsPerStep(state, [&] { briefing->Update(0); });
  briefing->Close();
  cvqrSoundManager::DestroyInstance();
  win32::FreezeTimeGetTime(false);
  ForgetSeries();
}
BENCHMARK(BM_BriefingFrameWhileTheVoiceWaits);

void BM_SeriesMedalsDraw(benchmark::State& state) {
  bench::GameFolderView folder;
  bench::SpriteDisplayScope display;
  cVorlAssetSystem::Open();
  cVorlAssetSystem::AddLibrary("Assets\\Assets.xml");
  cVorlAssetSystem::Resolve();
  if (!folder.ok() || RootWindow::Create() != 0 || !LoadSeries()) {
    state.SkipWithError("no demo series");
    cVorlAssetSystem::DestroyInstance();
    ForgetSeries();
    return;
  }
  cScenarioMenu::Open(cCampaignData::GetInstance()->m_header.id, false, -1, -1);
  cScenarioMenu* series = cScenarioMenu::GetInstance();
  cCampaignData::GetInstance()->m_progress.scores[1] = 6000;
  if (cListBox* list = dynamic_cast<cListBox*>(series->FindWidget("list_scenario")))
    list->SetSelection(0, false, false);
  UserDrawRecord record{360, 530, 0, 300, 40, 0};
  uint64_t allocations = 0, draws = 0;
  for (auto _ : state) {
    const uint64_t before = bench::Allocations();
    g_Vorl->BeginSprites();
    DrawCampaignMedals(0, &record);
    g_Vorl->EndSprites();
    allocations += bench::Allocations() - before;
    ++draws;
  }
  state.counters["allocs_per_draw"] = draws ? static_cast<double>(allocations) / draws : 0.0;
  series->Close();
  cVorlAssetSystem::DestroyInstance();
  ForgetSeries();
}
BENCHMARK(BM_SeriesMedalsDraw);

}  // namespace QM_FILE_LOCAL
