// What the instance table's update benchmarks share: the table of a running game to fill, and
// its steps at 16 ms a frame over the benchmark's iterations, after which the table and what it
// made are taken down.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>

#include "tests/Game/TestLevel.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cListManager.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/VQRMain/ORVMain.h"

namespace bench {

inline cActiveObjectInstanceManager* GameTable() {
  HeldLevel();
  cGameMode::SetRunMode(ORVMain::MODE_GAME);
  // The objects of a game ask for the game's scenario as they update, as a level makes it first.
  cGameScenarioData::GetInstance();
  return cActiveObjectInstanceManager::GetInstance();
}

// `objects`: how many the table holds, for the items-per-second figure.
inline void RunTableUpdates(benchmark::State& state, cActiveObjectInstanceManager* table, int objects) {
  int32_t now = 0;
  for (auto _ : state) {
    now += 16;
    table->Update(now, now);
  }
  state.SetItemsProcessed(state.iterations() * objects);
  cActiveObjectInstanceManager::DestroyInstance();
  RenewHeldLevel();
  cGameScenarioData::DestroyInstance();
  ORVMain::DestroyInstance();
}

}  // namespace bench
