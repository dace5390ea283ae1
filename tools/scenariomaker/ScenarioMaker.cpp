#include "tools/scenariomaker/ScenarioMaker.h"

#include "Game/GameData/cActiveObjectManager.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cFeatureInstanceManager.h"
#include "Game/Session/StoredFields.h"
#include "Game/Session/cEditorScenarioData.h"
#include "Game/Session/cScenarioFile.h"
#include "Game/Session/cScenarioLoader.h"
#include "Game/Session/cSide.h"
#include "Game/VQRMain/ORVMain.h"

namespace {
// The demo game data's types.
constexpr int16_t kFenTown = 2020;
constexpr int16_t kFenVillage = 2030;
constexpr int16_t kDrLair = 2001;
constexpr int16_t kStone = 2070;
constexpr int16_t kNeutral = 8;
constexpr int16_t kMapSize = 48;
// Dry land: above the water level every loaded map starts with.
constexpr int16_t kLandHeight = 400;

bool Build() {
  cMapSystem* map = cMapSystem::GetInstance();
  if (!map->Initialize(kMapSize, kMapSize)) return false;
  map->SetupMapSectors();
  for (int16_t x = 0; x < kMapSize; ++x)
    for (int16_t y = 0; y < kMapSize; ++y) map->GetGrid(x, y)->m_height = kLandHeight;

  cEditorScenarioData* data = cEditorScenarioData::GetInstance();
  data->SetDefaults();
  for (int16_t i = 0; i < 8; ++i) data->DeleteSide(i);
  data->CreateSide(0);
  data->CreateSide(1);
  data->GetSide(0)->m_race = cSide::kMortal;
  data->GetSide(0)->m_civilisation = 0;
  data->GetSide(1)->m_race = cSide::kDemon;
  data->GetSide(1)->m_civilisation = 1;
  return data->AddCity(kFenTown, kNeutral, GridPos(10, 10)) != nullptr &&
         data->AddVillage(kFenVillage, kNeutral, GridPos(30, 12)) != nullptr &&
         data->AddLair(kDrLair, kNeutral, GridPos(34, 34)) != nullptr &&
         data->AddDemonStone(kStone, kNeutral, GridPos(22, 30)) != nullptr;
}
}  // namespace

bool MakeDemoScenario(const char* path) {
  ORVMain::GetInstance()->m_runMode = ORVMain::MODE_EDITOR;
  cScenarioLoader::GetInstance()->m_loadKind = 0;
  cActiveObjectManager::GetInstance()->LoadData();
  const bool ok = Build() && cScenarioFile::SaveScenario(path) == kStoredOk;
  cEditorScenarioData::DestroyInstance();
  cActiveObjectInstanceManager::DestroyInstance();
  cFeatureInstanceManager::DestroyInstance();
  cMapSystem::DestroyInstance();
  cActiveObjectManager::DestroyInstance();
  ORVMain::GetInstance()->m_runMode = ORVMain::MODE_FRONT_END;
  return ok;
}
