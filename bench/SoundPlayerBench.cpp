// The game's sound player's update, which the main loop calls every frame: a pass over 2,000
// armies without looping sounds once the 200 ms gate opens. The pass may not allocate.
#include <benchmark/benchmark.h>

#include "tests/Game/TestLevel.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Objects/ObjectsMessages.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Objects/cChestInstance.h"
#include "Game/Objects/cFlagInstance.h"
#include "Game/Rules/cCombat.h"
#include "Game/Rules/cDemonstoneManager.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cListManager.h"
#include "Game/Sound/cvqrSoundManager.h"
#include "Game/VQRMain/ORVMain.h"

namespace QM_FILE_LOCAL {

void BM_SoundPlayerUpdatePass(benchmark::State& state) {
  HeldLevel();
  cGameMode::SetRunMode(ORVMain::MODE_GAME);
  cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  for (int i = 0; i < 2000; ++i) {
    cArmyInstance* army = table->CreateBlankArmy(i);
    army->m_side = static_cast<int16_t>(i % 8);
    army->m_gridPos = GridPos(static_cast<int16_t>(i % 40), static_cast<int16_t>(i / 40));
    army->AttachActors();
  }
  cvqrSoundManager* player = cvqrSoundManager::GetInstance();
  uint32_t now = 1000;
  for (auto _ : state) {
    now += cvqrSoundManager::kUpdateIntervalMs;
    player->Update(now);
    benchmark::DoNotOptimize(player->m_loops.size());
  }
  cvqrSoundManager::DestroyInstance();
  cActiveObjectInstanceManager::DestroyInstance();
  RenewHeldLevel();
  ORVMain::DestroyInstance();
}
BENCHMARK(BM_SoundPlayerUpdatePass);

}  // namespace QM_FILE_LOCAL
