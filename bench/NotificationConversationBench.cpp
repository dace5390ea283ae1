// The notice board's per-frame step with a full board (eight lines with bodies and ten
// objectives) and no allocation in steady state; and reading a conversation of 200 stages, as a
// script opening the banner does once.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "Game/Hud/ConversationFile.h"
#include "Game/Hud/cFloatingManager.h"
#include "Game/Hud/cNotificationPanel.h"
#include "Game/Scenario/GameMode.h"
#include "Platform/win32/Win32Time.h"

namespace QM_FILE_LOCAL {

void BM_NotificationUpdateLines(benchmark::State& state) {
  cGameMode::SetRunMode(cGameMode::MODE_GAME);
  for (int i = 0; i < 8; ++i) cNotificationPanel::AddMessage("A notice about the war", "and what it means");
  for (int i = 0; i < 5; ++i) {
    cNotificationPanel::AddNewObjective(i, "Hold the fords");
    cNotificationPanel::AddCompletedObjective(i, "Raise the walls");
  }
  cNotificationPanel* panel = cNotificationPanel::GetInstance();
  const uint32_t start = timeGetTime();
  uint32_t now = start, step = 0;
  panel->Update(now);
  const uint64_t before = bench::Allocations();
  for (auto _ : state) {
    // Within the lines' lifetime, so the board stays full, fades in its last half second, and
    // the objective icons pulse in the first 150 ms.
    now = start + (++step % 25000) + 1;
    panel->UpdateLines(now);
    panel->UpdateNewObjectives(now);
    panel->UpdateCompletedObjectives(now);
  }
  state.counters["allocs"] = static_cast<double>(bench::Allocations() - before);
  cFloatingManager::DestroyInstance();
  cGameMode::Reset();
}
BENCHMARK(BM_NotificationUpdateLines);

void BM_ReadConversation200Stages(benchmark::State& state) {
  std::string text = "<?xml version=\"1.0\"?><Conversation>";
  for (int i = 0; i < 200; ++i)
    text += "<Stage><Portrait id=\"" + std::to_string(i % 8) + "\"/><Heading text=\"Speaker " + std::to_string(i) +
            "\"/><Body text=\"" + std::string(40 + i % 50, 'w') +
            "\"/><Sound file=\"Assets\\Sounds\\Misc\\Notification.wav\"/></Stage>";
  text += "</Conversation>";
  const std::string path = std::string(P_tmpdir) + "/qm-bench-conversation.xml";
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
  std::vector<ConversationStage> stages;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ReadConversation(path.c_str(), &stages));
    if (stages.size() != 200) state.SkipWithError("the file did not read whole");
  }
  state.SetItemsProcessed(state.iterations() * 200);
  std::remove(path.c_str());
}
BENCHMARK(BM_ReadConversation200Stages);

}  // namespace QM_FILE_LOCAL
