// The damage step of standing buildings: 500 burning lairs whose life stays within one damage
// level, each asking for its smoke and fire and its display's particles every tick, and the
// see-through test with the camera in range; neither may allocate once the buildings stand.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "tests/Game/TestLevel.h"
#include "BoxActors.h"
#include "Engine/ar3d/View.h"
#include "Game/MapDrawing/cMapSector.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Objects/ObjectsMessages.h"
#include "Game/Objects/cChestInstance.h"
#include "Game/Objects/cFlagInstance.h"
#include "Game/Rules/cCombat.h"
#include "Game/Rules/cDemonstoneManager.h"
#include "Game/Displays/cBuildingDisplay.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Objects/cListManager.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Settings/cGameSettings.h"
#include "Game/VQRMain/ORVMain.h"
#include "FreshMapBench.h"

namespace QM_FILE_LOCAL {

class Lair : public cLairInstance {
public:
  ~Lair() override {
    RemoveFromMap();
    m_display = nullptr;
    m_actor = nullptr;
  }
  bool CanPlaceAt(int16_t, int16_t, uint8_t) override { return true; }
};

void BM_BuildingDamageStep500(benchmark::State& state) {
  HeldLevel();
  cGameMode::SetRunMode(ORVMain::MODE_GAME);
  // A game's map asks for the game's scenario as it sets up its sectors.
  cGameScenarioData::GetInstance();
  cMapSystem* map = bench::FreshMap(64, 64);
  map->SetupMapSectors();
  cGameSettings::GetInstance()->m_check_building_visibility = 1;
  main_view.camera.pitch = 0.7f;
  cBuildingDisplay display{1, "hall", "hall", "", nullptr, "stand", nullptr, nullptr};
  display.m_footprint.m_width = display.m_footprint.m_height = 1;
  display.m_footprint.m_mask.assign(1, 1);
  display.m_radiusB = 1;
  display.m_modelsLoaded = 1;
  BoxActors box;
  if (!box.Make(500)) {
    state.SkipWithError("the box mesh could not be set up");
    return;
  }
  std::vector<std::unique_ptr<Lair>> lairs;
  for (int i = 0; i < 500; ++i) {
    lairs.emplace_back(new Lair());
    Lair& lair = *lairs.back();
    lair.m_display = &display;
    lair.m_actor = box.actors[static_cast<size_t>(i)].get();
    lair.m_complete = 1;
    lair.m_stats.m_maxLife[0] = lair.m_stats.m_maxLife[2] = 1000;
    lair.PlaceAt(static_cast<int16_t>(2 + (i % 25) * 2), static_cast<int16_t>(2 + (i / 25) * 3));
  }
  bool low = false;
  for (auto _ : state) {
    low = !low;
    for (auto& lair : lairs) {
      lair->m_stats.m_life = low ? 450.0f : 420.0f;  // one damage level, one display threshold
      lair->UpdateDamageEffects();
      lair->UpdateOcclusion(true);
    }
  }
  state.SetItemsProcessed(state.iterations() * 500);
  lairs.clear();
  box.actors.clear();
  cMapSystem::DestroyInstance();
  RenewHeldLevel();
  cGameScenarioData::DestroyInstance();
  ORVMain::DestroyInstance();
}
BENCHMARK(BM_BuildingDamageStep500);

}  // namespace QM_FILE_LOCAL
