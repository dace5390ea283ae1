// The editor scenario data over the demo game data and a flat map of 48 x 48 cells in the
// editor's run mode, with the loader, the die and the editor data made afresh per test, and the
// scenarios the tests build in code.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../Objects/ObjectsFixture.h"
#include "Framework/Base/cCompressedFile.h"
#include "Framework/Base/cMemoryFile.h"
#include "Framework/Services/cDice.h"
#include "Game/Input/cEditorInputHandler.h"
#include "Game/Map/cMapGrid.h"
#include "Game/MapDrawing/cMapSector.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Map/cEnvironmentSettings.h"
#include "Game/Objects/cScenarioObjects.h"
#include "Game/Scenario/cEditorScenarioData.h"
#include "Game/Scenario/cEditorSide.h"
#include "Game/ScenarioFile/cScenarioFile.h"
#include "Game/VQRMain/Globals.h"
#include "Platform/win32/LittleEndian.h"

// The start-up log, where a refused load names what it refused, written to the test's folder
// while the capture lives.
class StartupLogCapture {
public:
  StartupLogCapture() {
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd)) home_ = cwd;
    setenv("QUELMARCH_HOME", home_.c_str(), 1);
    cGameGlobals::Create();
  }
  ~StartupLogCapture() {
    cGameGlobals::Destroy();
    unsetenv("QUELMARCH_HOME");
  }
  StartupLogCapture(const StartupLogCapture&) = delete;
  StartupLogCapture& operator=(const StartupLogCapture&) = delete;
  std::string Text() const {
    std::ifstream in(home_ + "/data/Quelmarch/Startup.log", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

private:
  std::string home_;
};

class EditorScenarioFixture : public ObjectsFixture {
protected:
  // Demo types: two civilisations (age 0 and 1), two realms, a camp among the villages.
  enum : int16_t {
    kTwLair = 2000,
    kDrLair = 2001,
    kTwGreatLair = 2010,
    kDrGreatLair = 2011,
    kFenTown = 2020,
    kFenStronghold = 2021,
    kClTown = 2022,
    kClCity = 2023,
    kFenVillage = 2030,
    kClVillage = 2031,
    kCamp = 2035,
    kFarm = 2050,
    kMine = 2051,
    kRift = 2140,
    kStone = 2070,
    kPoint = 2080,
    kSpearman = 1,
  };
  enum { kMapSize = 48 };

  void SetUp() override {
    ObjectsFixture::SetUp();
    LoadDemo();
    cGameMode::SetRunMode(ORVMain::MODE_EDITOR);
    MakeFlatMap();
  }
  void TearDown() override {
    // The objects go before the sides they belong to, as at a level's end: a building's yield
    // is taken back from its side's income.
    for (InstanceId id = 0; id <= Table()->m_highestId; ++id) Table()->DeleteObject(id);
    cEditorScenarioData::DestroyInstance();
    cEnvironmentSettings::DestroyInstance();
    cScenarioLoader::DestroyInstance();
    cEditorInputHandler::DestroyInstance();
    cDice::DestroyInstance();
    cGameScenarioData::DestroyInstance();
    ObjectsFixture::TearDown();
  }

  static void MakeFlatMap() {
    cMapSystem* map = cMapSystem::GetInstance();
    ASSERT_TRUE(map->Initialize(kMapSize, kMapSize));
    map->SetupMapSectors();
    for (int16_t x = 0; x < kMapSize; ++x)
      for (int16_t y = 0; y < kMapSize; ++y) map->GetGrid(x, y)->m_height = 100;
    DryMap();
  }
  // The sectors' water comes from the scene, not from the map section: a loaded map is dried
  // again, so that buildings stand on it.
  static void DryMap() {
    cMapSystem* map = cMapSystem::GetInstance();
    for (int16_t i = 0; i < map->m_sectorCount; ++i)
      if (cMapSector* sector = cMapSector::At(map, i)) sector->m_waterLevel = 0;
  }

  static cEditorScenarioData* Data() { return cEditorScenarioData::GetInstance(); }

  // Two sides: 0 mortal of the first civilisation, 1 demon of the second realm.
  static void TwoSides(cScenarioData* data) {
    for (int16_t i = 0; i < 8; ++i) data->DeleteSide(i);
    data->CreateSide(0);
    data->CreateSide(1);
    data->GetSide(0)->m_race = cSide::kMortal;
    data->GetSide(0)->m_civilisation = 0;
    data->GetSide(1)->m_race = cSide::kDemon;
    data->GetSide(1)->m_civilisation = 1;
  }

  // What the option lists store: equal bytes are equal records in the same order.
  static std::vector<unsigned char> StoredOptions() {
    cMemoryFile out;
    Empty(out);
    EXPECT_EQ(Data()->SaveOptionLists(out, ScenarioAt(cScenarioFile::kVersion)), kStoredOk);
    return Contents(out);
  }
  static std::vector<unsigned char> StoredInfo(cEditorScenarioData* data) {
    cMemoryFile out;
    Empty(out);
    EXPECT_EQ(data->Save(&out, ScenarioAt(cScenarioFile::kVersion)), kStoredOk);
    return Contents(out);
  }

  static int32_t CountObjects(int32_t kind) {
    int32_t n = 0;
    for (InstanceId id = 0; id <= Table()->m_highestId; ++id)
      if (const cMapObjectActiveInstance* o = Table()->GetObject(id))
        if (o->m_activeKind == kind) ++n;
    return n;
  }
  // The live object of that kind with the lowest id; null when there is none.
  static cMapObjectActiveInstance* FirstObject(int32_t kind) {
    for (InstanceId id = 0; id <= Table()->m_highestId; ++id)
      if (cMapObjectActiveInstance* o = Table()->GetObject(id))
        if (o->m_activeKind == kind) return o;
    return nullptr;
  }
  static int16_t TypeOfObject(InstanceId id) {
    const cMapObjectActiveInstance* o = Table()->GetObject(id);
    return o ? o->m_typeId : -1;
  }
  static cBuildingInstance* Building(int32_t recordIndex) {
    const auto& records = Data()->m_buildingOptions;
    if (recordIndex < 0 || static_cast<size_t>(recordIndex) >= records.size()) return nullptr;
    return dynamic_cast<cBuildingInstance*>(Table()->GetObject(records[recordIndex]->m_instanceId));
  }

  // Where the stored kind of the object record named `name` lies in `bytes` (the kind, the side
  // and the name's length come before the name); -1 unless exactly one record carries the name.
  static long KindFieldOf(const std::vector<unsigned char>& bytes, const std::string& name) {
    std::vector<unsigned char> stored;
    append_le32(stored, static_cast<uint32_t>(name.size() + 1));
    stored.insert(stored.end(), name.begin(), name.end());
    stored.push_back(0);
    long found = -1;
    for (auto at = bytes.begin(); (at = std::search(at, bytes.end(), stored.begin(), stored.end())) != bytes.end();
         ++at) {
      if (found >= 0) return -1;
      found = static_cast<long>(at - bytes.begin()) - 6;
    }
    return found;
  }

  // The editor's scenario of the tests: two sides, a town and a village placed, a site of the
  // town and a demonstone. (No army: armies cannot stand on cells yet.)
  static void BuildScenario() {
    cEditorScenarioData* data = Data();
    data->SetDefaults();
    TwoSides(data);
    data->m_ageFixed = 1;
    data->m_resourceSetupFixed = 1;
    for (int32_t i = 0; i < cEditorScenarioData::kPreviewPixels; ++i) data->m_previewPixels[i] = 0xFF000000u | i;
    cBuildingInstance* town = cScenarioObjects(*data).AddCity(kFenTown, 8, GridPos(10, 10));
    ASSERT_NE(town, nullptr);
    ASSERT_NE(cScenarioObjects(*data).AddVillage(kFenVillage, 8, GridPos(30, 12)), nullptr);
    ASSERT_NE(cScenarioObjects(*data).AddSite(kFarm, 8, town->m_id, GridPos(14, 14)), nullptr);
    ASSERT_NE(cScenarioObjects(*data).AddDemonStone(kStone, 8, GridPos(30, 30)), nullptr);
  }

  // That scenario written to "Vale.qsc" on ground above the water every loaded map's sectors
  // start with, and nothing of the level that wrote it left: a load builds its own.
  static void SaveValeForLoading() {
    for (int16_t x = 0; x < kMapSize; ++x)
      for (int16_t y = 0; y < kMapSize; ++y) cMapSystem::GetInstance()->GetGrid(x, y)->m_height = 400;
    BuildScenario();
    ASSERT_EQ(cScenarioFile::SaveScenario("Vale.qsc"), kStoredOk);
    cEditorScenarioData::DestroyInstance();
    DestroyObjects();
  }
};
