// A square map in a game with a hidden map and fog of war, for the visibility benchmarks; its
// end takes down everything the map and the visibility grid made.
#pragma once

#include <cstdint>

#include "bench/MapWorldBench.h"
#include "Game/Map/GlobalVisibilityMap.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Scenario/GameMode.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/VQRMain/ORVMain.h"
#include "FreshMapBench.h"

namespace bench {

class FoggedMap {
public:
  explicit FoggedMap(int16_t size) {
    cGameScenarioData* options = cGameScenarioData::GetInstance();
    options->m_hiddenMap = 1;
    options->m_fogOfWar = 1;
    cGameMode::SetRunMode(ORVMain::MODE_GAME);
    map_ = bench::FreshMap(size, size);
  }
  FoggedMap(const FoggedMap&) = delete;
  FoggedMap& operator=(const FoggedMap&) = delete;
  ~FoggedMap() { DestroyMapWorld(); }

  cMapSystem* map() const { return map_; }
  // Once the cells are as the benchmark wants them: the visibility grid and the sectors made.
  void Finish() {
    GlobalVisibilityMap::Reset();
    map_->SetupMapSectors();
  }

private:
  cMapSystem* map_;
};

}  // namespace bench
