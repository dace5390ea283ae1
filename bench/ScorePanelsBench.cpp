// The per-frame updates of the HUD's menu button, point panel (king of the hill, eight sides),
// production strip (a city producing seven items), agents' board (every other side's
// ambassadors in that city) and the info panel's page of that selected city: none may allocate
// once they stand.
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"
#include "ArmyTableScope.h"
#include "Game/Hud/cFloatingManager.h"
#include "Game/Hud/cInfoPanel.h"
#include "Game/Hud/cMenuButton.h"
#include "Game/Hud/cPointPanel.h"
#include "Game/HudCommand/cDiplomacyPanel.h"
#include "Game/HudCommand/cProductionPanel.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Scenario/GameMode.h"

namespace QM_FILE_LOCAL {

void BM_ScorePanelsAndStripsFrame(benchmark::State& state) {
  ArmyTableScope scope;
  cGameMode::SetLocalSide(0);
  cGameScenarioData* scenario = cGameScenarioData::GetInstance();
  for (int16_t s = 0; s < 8; ++s)
    if (!scenario->GetGameSide(s)) scenario->CreateSide(s);
  scenario->m_victoryType = cScenarioData::kKingOfTheHill;
  scenario->m_localSide = 0;
  cGameTimer* timer = cGameTimer::GetInstance();
  timer->m_speed = cGameTimer::SPEED_NORMAL;

  cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  cBuildingInstance* city = table->CreateBlankBuilding(BK_CITY, 0);
  city->m_side = 0;
  city->m_complete = 1;
  table->m_highestId = 0;
  cProductionInfo& queue = city->m_production;
  queue.m_queue.assign(7, cProductionInfo::Item());
  queue.m_count = 7;
  queue.m_active = 1;
  queue.m_totalTime = 20000;
  for (int16_t s = 1; s < 8; ++s) city->m_ambassadorsInside[s] = s;

  cMenuButton* button = cMenuButton::GetInstance();
  cPointPanel* points = cPointPanel::GetInstance();
  cProductionPanel::SetBuilding(city);
  cDiplomacyPanel::ShowBuilding(city);
  cProductionPanel* strip = cProductionPanel::GetInstance();
  cDiplomacyPanel* board = cDiplomacyPanel::GetInstance();
  city->Select();
  cInfoPanel* info = cInfoPanel::GetInstance();
  info->Show();
  uint32_t now = 1000;
  const auto frame = [&] {
    now += 16;
    timer->m_total = static_cast<int32_t>(now);
    queue.m_timeLeft = 20000 - static_cast<int32_t>(now % 20000);
    button->Update(now);
    points->Update(now);
    strip->Update(now);
    board->Update(now);
    info->Update(now);
  };
  for (int i = 0; i < 200; ++i) frame();
  const uint64_t before = bench::Allocations();
  for (auto _ : state) frame();
  state.counters["allocs"] = static_cast<double>(bench::Allocations() - before);

  cFloatingManager::DestroyInstance();
}
BENCHMARK(BM_ScorePanelsAndStripsFrame);

}  // namespace QM_FILE_LOCAL
