// Twin Fords as the build writes it into the game folder: it loads as a game through the level
// loader without an error line, holds what its recipe places (each side's guard of armies too), is listed by the
// scenario catalogue with its header and preview, and the scenario tool writes the same bytes again. A recipe that
// names what the game data lacks is refused with its line, writing nothing.
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "tests/Game/Scenario/EditorScenarioFixture.h"
#include "Game/Armies/PathFinder.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/FrontEnd/cMainMenu.h"
#include "Game/FrontEnd/cMapSelection.h"
#include "Game/FrontEnd/cMessageBoxMenu.h"
#include "Game/FrontEnd/cSideSelection.h"
#include "Game/GameData/cCity.h"
#include "Game/GameData/cLair.h"
#include "Game/GameData/cVillage.h"
#include "Game/MapDrawing/StratMap.h"
#include "Game/Map/cSkyManager.h"
#include "Game/Multiplayer/cMultiplayerManager.h"
#include "Game/Multiplayer/cScenarioTransfer.h"
#include "Game/Objects/cFlagInstance.h"
#include "Game/Objects/cFlagInstanceManager.h"
#include "Game/Rules/EventManager.h"
#include "Game/Objects/cTerrainParticleInstanceManager.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/Scenario/GameRandom.h"
#include "Game/Scenario/cGameTimer.h"
#include "Game/Scenario/cScenarioFiles.h"
#include "Game/Session/cScenarioLoader.h"
#include "Engine/ar3d/Sysar.h"
#include "Engine/ar3d/Actor.h"
#include "Engine/ar3d/View.h"
#include "Engine/ilib/ErrorHandler.h"
#include "Framework/Base/cDirectorySupport.h"
#include "Framework/Text/cTextLibrary.h"
#include "Platform/win32/Win32MessageBox.h"
#include "Game/VQRMain/Globals.h"
#include "tools/scenariomaker/ScenarioMaker.h"
#include "Game/Rules/cObjectivesManager.h"
#include "Game/Rules/cVictoryConditions.h"
#include "tests/Game/VQRMain/LevelTeardown.h"
#include "DebugLogFile.h"

#ifdef QM_GAME_DIR

namespace QM_FILE_LOCAL {

namespace fs = std::filesystem;

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string SourceRecipe() {
  const char* source = std::getenv("QM_SOURCE_DIR");
  return std::string(source ? source : ".") + "/data/Scenarios/TwinFords.recipe";
}

// Lines of a log that report a fault.
std::vector<std::string> FaultLines(const std::string& text) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    for (const char* word : {"ERROR", "Error", "error", "WARNING", "Warning", "warning", "not found", "missing"})
      if (line.find(word) != std::string::npos) {
        out.push_back(line);
        break;
      }
    at = end + 1;
  }
  return out;
}

std::vector<std::string> s_boxes;
int NoteBox(HWND, const char* text, const char*, UINT) {
  s_boxes.emplace_back(text ? text : "");
  return IDOK;
}

class TwinFordsTest : public EditorScenarioFixture {
protected:
  void SetUp() override {
    EditorScenarioFixture::SetUp();
    // Nothing of the fixture's own level stays; the load builds its own.
    cEditorScenarioData::DestroyInstance();
    DestroyObjects();
    // The game folder, seen through links from the scratch folder, so that the loader's
    // diagnostic files land here and not in the build.
    std::error_code error;
    fs::remove_all("Assets", error);
    // The scenarios are copied: the catalogue lists real folders only.
    for (const fs::directory_entry& entry : fs::directory_iterator(QM_GAME_DIR)) {
      const fs::path name = entry.path().filename();
      if (name == "Scenario")
        fs::copy(entry.path(), name, fs::copy_options::recursive, error);
      else if (entry.is_directory() || name.extension() != ".txt")
        fs::create_symlink(entry.path(), name, error);
      ASSERT_FALSE(error) << name << ": " << error.message();
    }
    win32::ClearPathCache();
    orv = FrontEndHere(&home);
    ASSERT_NE(orv, nullptr);
    // The start-up log and the error boxes are where a load reports what went wrong.
    cGameGlobals::Create();
    s_boxes.clear();
    savedBox = ErrorHandler::box_function;
    ErrorHandler::box_function = &NoteBox;
  }
  void TearDown() override {
    cGameTimer::SetClock(nullptr);
    CloseLevelAndItsScreens(orv);
    cScenarioFiles::DestroyInstance();
    cTextLibrary::DestroyInstance();
    cDirectorySupport::DestroyInstance();
    ErrorHandler::box_function = savedBox;
    cGameGlobals::Destroy();
    unsetenv("QUELMARCH_HOME");
    EditorScenarioFixture::TearDown();
  }

  static int32_t CountBuildings(int32_t optionsKind) {
    int32_t n = 0;
    for (InstanceId id = 0; id <= Table()->m_highestId; ++id)
      if (const auto* b = dynamic_cast<const cBuildingInstance*>(Table()->GetObject(id)))
        if (b->m_editorIndex >= 0 && static_cast<size_t>(b->m_editorIndex) < Data()->m_buildingOptions.size() &&
            Data()->m_buildingOptions[static_cast<size_t>(b->m_editorIndex)]->m_kind == optionsKind)
          ++n;
    return n;
  }

  // The two sides as the side selection hands them to the game: side 0 a demon when asked, the
  // other of the other race.
  static void SetTwoSides(bool firstIsDemon) {
    cGameScenarioData* game = cGameScenarioData::GetInstance();
    for (int16_t side : {0, 1}) {
      game->DeleteSide(side);
      ASSERT_TRUE(game->CreateSide(side));
      const bool demon = (side == 0) == firstIsDemon;
      game->GetGameSide(side)->m_race = demon ? cSide::kDemon : cSide::kMortal;
      game->GetGameSide(side)->m_civilisation = demon ? 1 : 0;
    }
  }

  // Every log the program wrote below the user folder.
  std::string LogText() const {
    std::string text;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(home + "/data", error))
      // The lists of types without flags and models without side colours are notes, not logs.
      if (entry.is_regular_file() && (entry.path().extension() == ".log" || entry.path().extension() == ".txt") &&
          entry.path().filename() != "missingSideColor.txt" && entry.path().filename() != "missingFlags.txt")
        text += Bytes(entry.path().string());
    return text;
  }

  ORVMain* orv = nullptr;
  std::string home;
  ErrorBoxFunction savedBox = nullptr;
};

TEST_F(TwinFordsTest, LoadsAsAGameWithEverythingItsRecipePlacesAndNoErrorLine) {
  // Each side may be played as either race: its start is a city or a lair accordingly.
  for (const bool firstIsDemon : {false, true}) {
    SCOPED_TRACE(firstIsDemon ? "side 0 demon, side 1 mortal" : "side 0 mortal, side 1 demon");
    if (cGameMode::Get().GetRunMode() == ORVMain::MODE_GAME) orv->ActualCloseMainGame(false);
    SetTwoSides(firstIsDemon);
    ASSERT_EQ(orv->LoadMainGame("Scenario\\TwinFords\\TwinFords.qsc", StoredFile::kScenario), 0);
    ASSERT_EQ(cGameMode::Get().GetRunMode(), ORVMain::MODE_GAME);
    cGameScenarioData* game = cGameScenarioData::GetInstance();
    for (int16_t side : {0, 1}) {
      const cGameSide* record = game->GetGameSide(side);
      ASSERT_NE(record, nullptr) << side;
      const cMapObjectActiveInstance* start = Table()->GetObject(record->m_startCity);
      ASSERT_NE(start, nullptr) << side;
      EXPECT_EQ(start->m_side, side);
      const cMapObject* type = cActiveObjectManager::GetInstance()->GetTypeById(start->m_typeId);
      const bool demon = (side == 0) == firstIsDemon;
      EXPECT_TRUE(demon ? dynamic_cast<const cLair*>(type) != nullptr : dynamic_cast<const cCity*>(type) != nullptr)
          << side;
      const auto* building = dynamic_cast<const cBuildingInstance*>(start);
      ASSERT_NE(building, nullptr);
      EXPECT_EQ(building->m_values.maxBuildings[0], 6) << "six site slots";
      // Its guard of four armies stands before its gates, each on the cell that names it.
      int32_t guard = 0;
      for (InstanceId id = 0; id <= Table()->m_highestId; ++id) {
        const auto* army = dynamic_cast<const cArmyInstance*>(Table()->GetObject(id));
        if (!army || army->m_side != side) continue;
        ++guard;
        const cMapGrid* cell = cMapSystem::GetInstance()->GetGrid(army->m_gridPos);
        ASSERT_NE(cell, nullptr) << side;
        EXPECT_EQ(cell->m_army, army) << side;
        EXPECT_LE(std::abs(army->m_gridPos.x - start->m_gridPos.x), 4) << side;
        EXPECT_LE(std::abs(army->m_gridPos.y - start->m_gridPos.y), 5) << side;
        EXPECT_FALSE(army->m_remove) << side;
      }
      EXPECT_EQ(guard, 4) << side;
    }
    EXPECT_EQ(game->GetGameSide(2), nullptr);
  }
  const cMapSystem* map = cMapSystem::GetInstance();
  EXPECT_EQ(map->m_width, 120);
  EXPECT_EQ(map->m_height, 120);
  EXPECT_EQ(CountBuildings(cBuildingOptions::kVillage), 5) << "four villages and the camp";
  int32_t camps = 0;
  for (InstanceId id = 0; id <= Table()->m_highestId; ++id)
    if (const cMapObjectActiveInstance* o = Table()->GetObject(id))
      if (const auto* v = dynamic_cast<const cVillage*>(cActiveObjectManager::GetInstance()->GetTypeById(o->m_typeId)))
        camps += v->m_own.isCamp;
  EXPECT_EQ(camps, 1);
  int32_t points = 0;
  for (const auto& record : Data()->m_buildingOptions) points += record->m_kind == cBuildingOptions::kStrategicPoint;
  EXPECT_EQ(points, 1) << "the strategic point's record, made a building by the victory rules that use it";

  EXPECT_GT(cFeatureInstanceManager::GetInstance()->m_count, 40) << "woods, rocks and the campfire";
  EXPECT_EQ(cFlagInstanceManager::GetInstance()->m_count, 2);
  EXPECT_GE(cFlagInstanceManager::GetInstance()->GetFlagIdFromName(cString("NorthFord")), 0);
  EXPECT_GE(cFlagInstanceManager::GetInstance()->GetFlagIdFromName(cString("SouthFord")), 0);
  // Each ford is a zone calling the level script's function of its name (TwinFords.lua).
  for (const char* ford : {"NorthFord", "SouthFord"}) {
    const int32_t flag = cFlagInstanceManager::GetInstance()->GetFlagIdFromName(cString(ford));
    const Event* zone = nullptr;
    for (int32_t id = 0; id < EventManager::GetInstance()->GetSlotCount(); ++id)
      if (EventManager::GetInstance()->GetFlagFromEvent(id) == flag) zone = EventManager::GetInstance()->GetEvent(id);
    ASSERT_NE(zone, nullptr) << ford;
    EXPECT_STREQ(zone->m_call.GetFunction().GetText(), ford);
  }
  EXPECT_EQ(cTerrainParticleInstanceManager::GetInstance()->GetCount(), 1) << "the campfire's emitter";
  EXPECT_STREQ(cEnvironmentSettings::GetInstance()->GetSkyName(), "Clear Day");

  // The river: deep on its course, a bar just above the water at the two fords, dry land on
  // either side.
  struct Cell {
    int16_t x, y;
    bool wet;
    int16_t lowest, highest;
  };
  for (const Cell& c : std::vector<Cell>{{60, 0, true, 0, 100},
                                         {56, 48, true, 0, 100},
                                         {64, 72, true, 0, 100},
                                         {61, 32, false, 201, 210},
                                         {59, 88, false, 201, 210},
                                         {22, 60, false, 201, 4000},
                                         {98, 60, false, 201, 4000},
                                         {45, 30, false, 201, 4000}}) {
    const cMapGrid* cell = map->GetGrid(c.x, c.y);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->IsUnderWater(), c.wet) << c.x << " " << c.y;
    EXPECT_GE(cell->m_height, c.lowest) << c.x << " " << c.y;
    EXPECT_LE(cell->m_height, c.highest) << c.x << " " << c.y;
  }

  const std::string logs = LogText();
  EXPECT_NE(logs.find("Logfile:"), std::string::npos) << "the start-up log was written";
  const std::vector<std::string> faults = FaultLines(logs);
  EXPECT_TRUE(faults.empty()) << faults.front();
  EXPECT_TRUE(s_boxes.empty()) << s_boxes.front();
  for (const char* stamp : {"time_stamp.txt", "load_map_time_stamp.txt"}) {
    EXPECT_FALSE(Bytes(DebugLogFile(stamp)).empty()) << stamp << " in the user's log folder";
    const std::vector<std::string> stampFaults = FaultLines(Bytes(DebugLogFile(stamp)));
    EXPECT_TRUE(stampFaults.empty()) << stamp << ": " << stampFaults.front();
  }
}

// Crossroads, the four-realm map: each side's start and guard, the neutral buildings and the
// points its domination is won by, the ruins and its grey sky, all without an error line.
TEST_F(TwinFordsTest, CrossroadsLoadsFourRealmsAndEverythingItsRecipePlaces) {
  cGameScenarioData* game = cGameScenarioData::GetInstance();
  for (int16_t side = 0; side < 4; ++side) {
    game->DeleteSide(side);
    ASSERT_TRUE(game->CreateSide(side));
    const bool demon = side % 2 == 1;
    game->GetGameSide(side)->m_race = demon ? cSide::kDemon : cSide::kMortal;
    game->GetGameSide(side)->m_civilisation = side / 2;
  }
  ASSERT_EQ(orv->LoadMainGame("Scenario\\Crossroads\\Crossroads.qsc", StoredFile::kScenario), 0);
  ASSERT_EQ(cGameMode::Get().GetRunMode(), ORVMain::MODE_GAME);
  game = cGameScenarioData::GetInstance();
  for (int16_t side = 0; side < 4; ++side) {
    const cGameSide* record = game->GetGameSide(side);
    ASSERT_NE(record, nullptr) << side;
    const cMapObjectActiveInstance* start = Table()->GetObject(record->m_startCity);
    ASSERT_NE(start, nullptr) << side;
    EXPECT_EQ(start->m_side, side);
    int32_t guard = 0;
    for (InstanceId id = 0; id <= Table()->m_highestId; ++id)
      if (const auto* army = dynamic_cast<const cArmyInstance*>(Table()->GetObject(id))) guard += army->m_side == side;
    EXPECT_EQ(guard, 2) << side;
  }
  const cMapSystem* map = cMapSystem::GetInstance();
  EXPECT_EQ(map->m_width, 200);
  EXPECT_EQ(map->m_height, 200);
  EXPECT_EQ(CountBuildings(cBuildingOptions::kVillage), 8) << "six villages and two camps";
  int32_t points = 0, stones = 0;
  for (const auto& record : Data()->m_buildingOptions) {
    points += record->m_kind == cBuildingOptions::kStrategicPoint;
    stones += record->m_kind == cBuildingOptions::kDemonStone;
  }
  EXPECT_EQ(points, 3);
  EXPECT_EQ(stones, 2);
  EXPECT_EQ(Data()->m_victoryType, 3) << "domination";
  EXPECT_EQ(Data()->m_dominationPoints, 10000u) << "the map selection's default goal";
  EXPECT_STREQ(cEnvironmentSettings::GetInstance()->GetSkyName(), "Grey Morning");
  EXPECT_GT(cFeatureInstanceManager::GetInstance()->m_count, 100) << "ruins, woods and rocks";

  const std::vector<std::string> faults = FaultLines(LogText());
  EXPECT_TRUE(faults.empty()) << faults.front();
  EXPECT_TRUE(s_boxes.empty()) << s_boxes.front();
}

// The first camera looks at the player's start city: its centre line meets the ground at the
// city, and the city's actor passes the view's test. The camera is placed before any frame is
// drawn, while the view's matrices still hold the level's default camera.
TEST_F(TwinFordsTest, TheFirstCameraLooksAtThePlayersStartCity) {
  SetTwoSides(false);
  ASSERT_EQ(orv->LoadMainGame("Scenario\\TwinFords\\TwinFords.qsc", StoredFile::kScenario), 0);
  cGameScenarioData* game = cGameScenarioData::GetInstance();
  ASSERT_EQ(game->m_localSide, 0);
  const auto* city = dynamic_cast<const cBuildingInstance*>(Table()->GetObject(game->GetGameSide(0)->m_startCity));
  ASSERT_NE(city, nullptr);
  ASSERT_NE(city->m_actor, nullptr);

  CameraParams camera;
  main_view.get_camera(&camera);
  const float drop = camera.target.z - city->m_position[2];
  ASSERT_GT(camera.pitch, 0.1f) << "the camera looks down";
  const float ahead = drop / std::tan(camera.pitch);
  const float groundX = camera.target.x + std::cos(camera.heading) * ahead;
  const float groundY = camera.target.y + std::sin(camera.heading) * ahead;
  EXPECT_NEAR(groundX, city->m_position[0], 1.0f);
  EXPECT_NEAR(groundY, city->m_position[1], 1.0f);
  EXPECT_TRUE(city->m_actor->is_visible(&main_view, 1)) << "the city's actor is out of the first view";
}

// The level load makes the path finder's tables: built and written to the path cache on the
// first load, read from it on the next, built again once the scenario file's bytes change.
TEST_F(TwinFordsTest, ThePathTablesAreBuiltOnceThenReadUntilTheScenarioChanges) {
  SetTwoSides(false);
  const char* scenario = "Scenario\\TwinFords\\TwinFords.qsc";
  const std::string cache = win32::ResolvePath(PathFinder::CacheFileName(scenario).c_str());
  EXPECT_NE(cache.find("/PATH/TwinFords.path"), std::string::npos) << cache;
  auto load = [&] {
    if (cGameMode::Get().GetRunMode() == ORVMain::MODE_GAME) orv->ActualCloseMainGame(false);
    EXPECT_EQ(orv->LoadMainGame(scenario, StoredFile::kScenario), 0);
    return PathFinder::HasInstance() ? PathFinder::GetInstance()->LastLoad() : PathFinder::kNotLoaded;
  };
  auto beacons = [] {
    std::vector<std::pair<int32_t, uint32_t>> out;
    for (const Beacon* b : PathFinder::GetInstance()->Tables().BeaconTable())
      if (b) out.emplace_back(b->index, b->cell.Packed());
    return out;
  };
  ASSERT_EQ(load(), PathFinder::kBuilt);
  EXPECT_TRUE(fs::exists(cache));
  const auto built = beacons();
  EXPECT_GT(built.size(), 25u) << "a beacon or more for each of the map's 25 areas";
  EXPECT_EQ(load(), PathFinder::kRead);
  EXPECT_EQ(beacons(), built);
  // A byte more at the file's end: the game reads the scenario as before, but it is another file.
  std::ofstream(win32::ResolvePath(scenario), std::ios::binary | std::ios::app) << '\1';
  EXPECT_EQ(load(), PathFinder::kBuilt);
  EXPECT_EQ(beacons(), built);
}

// The paths found on Twin Fords between a fixed table of starts and goals, each search's result
// (its cells in order, their recalculation marks, where it ends, whether it reached, its
// expansions) folded into one figure per kind of search: work on the search's speed must leave
// every path as it was. A change of the map's recipe or of what a search should find takes the
// figures anew from the search as it stood before.
TEST_F(TwinFordsTest, TheSearchesFindTheSamePathsOverAFixedTableOfStartsAndGoals) {
  SetTwoSides(false);
  // Where the armies stand, which the searches avoiding them see, is drawn from the game's
  // generators: the same seed, whatever ran before in this program.
  SeedGameRandom(20261217);
  ASSERT_EQ(orv->LoadMainGame("Scenario\\TwinFords\\TwinFords.qsc", StoredFile::kScenario), 0);
  ASSERT_TRUE(PathFinder::HasInstance());
  PathFinder& finder = *PathFinder::GetInstance();
  std::vector<GridPos> land;
  for (const GridNode& n : finder.Tables().Nodes())
    if (n.beacon && !n.water) land.push_back(n.cell);
  ASSERT_GT(land.size(), 1000u);
  struct Kind {
    const char* name;
    int32_t width;
    // Whole: the two-level search; else the cell search alone, over at most 60 cells.
    bool whole;
    // Another step rule than the default's takes the search through the rules' own calls.
    PathStepFn canStep;
    uint64_t expected;
  };
  const Kind kinds[] = {
      {"cells, one cell wide", 1, false, &PathRules::CanStepFootprint, 8837907030024473111ull},
      {"cells, three cells wide", 3, false, &PathRules::CanStepFootprint, 4598426402243939413ull},
      {"cells, avoiding armies", 1, false, &PathRules::CanStepFootprintAvoidingArmies, 9981302816314087310ull},
      {"whole, one cell wide", 1, true, &PathRules::CanStepFootprint, 17753598346649771816ull},
      {"whole, three cells wide", 3, true, &PathRules::CanStepFootprint, 941090398868228516ull},
  };
  std::mt19937 random(20261217);
  GridPath out;
  for (const Kind& kind : kinds) {
    uint64_t sum = 1469598103934665603ull;
    auto fold = [&sum](uint32_t v) { sum = (sum ^ v) * 1099511628211ull; };
    int reached = 0;
    for (int pair = 0; pair < 300;) {
      PathRequest r;
      r.src = land[random() % land.size()];
      r.dst = land[random() % land.size()];
      if (r.src == r.dst || (!kind.whole && std::max(std::abs(r.src.x - r.dst.x), std::abs(r.src.y - r.dst.y)) > 60))
        continue;
      ++pair;
      r.width = kind.width;
      r.canStep = kind.canStep;
      // Each search has the frame's whole budget.
      finder.EndFrame();
      if (kind.whole)
        finder.FindPath(r, out);
      else
        finder.SearchGrid(r, out);
      fold(static_cast<uint32_t>(out.GetCount()));
      for (int32_t i = 0; i < out.GetCount(); ++i) {
        fold(out.At(i).cell.Packed());
        fold(out.At(i).recalc);
      }
      fold(out.request.dst.Packed());
      fold(static_cast<uint32_t>(out.request.width));
      fold(out.request.maxIterations);
      reached += out.EndsAtGoal() ? 1 : 0;
    }
    EXPECT_GT(reached, 150) << kind.name;
    EXPECT_EQ(sum, kind.expected) << kind.name;
  }
}

TEST_F(TwinFordsTest, TheCatalogueListsItWithItsHeaderAndPreview) {
  cTextLibrary::GetInstance()->SetLanguage(0);
  cTextLibrary::GetInstance()->SetLanguageAvailable(0);
  cScenarioFiles::TitleMap titles;
  ASSERT_TRUE(cScenarioFiles::GetInstance()->Scan(&titles));
  ASSERT_EQ(titles.count("Twin Fords"), 1u);
  EXPECT_EQ(titles["Twin Fords"], "TwinFords");
  EXPECT_EQ(cScenarioFiles::GetInstance()->Classify("Twin Fords"), 3);

  ASSERT_EQ(cScenarioFile::ReadScenarioInfo("Scenario\\TwinFords\\TwinFords.qsc"), 0);
  EXPECT_STREQ(Data()->m_description, std::string("Two realms face each other across the Glimmerwash")
                                          .substr(0, cEditorScenarioData::kDescriptionField - 1)
                                          .c_str());
  // What the map list's row shows: its size and its number of players.
  EXPECT_EQ(Data()->m_mapWidth, 120);
  EXPECT_EQ(Data()->m_mapHeight, 120);
  EXPECT_EQ(Data()->m_sideCount, 2);
  EXPECT_TRUE(Data()->IsPlayable());
  // The preview: land left and right, the river's water down the middle column.
  const std::vector<uint32_t>& pixels = Data()->m_previewPixels;
  const auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y) * 150 + x]; };
  cTerrainSystem::GetInstance()->LoadTerrainData(nullptr);
  const uint8_t* water = cTerrainSystem::GetInstance()
                             ->GetTerrain(cTerrainSystem::GetInstance()->GetTerrainIndex(
                                 cTerrainSystem::GetInstance()->GetWaterTerrainId(0)))
                             ->stratColour;
  // Not 200 deep anywhere: the mini-map's shallow water colour.
  const uint32_t river = 0xFF000000u | uint32_t(water[0]) << 16 | uint32_t(water[1]) << 8 | water[2];
  EXPECT_EQ(at(75, 149), river) << "the river's mouth at the near edge";
  EXPECT_EQ(at(75, 0), river) << "its source at the far edge";
  EXPECT_NE(at(20, 75), river);
  EXPECT_NE(at(130, 75), river);
  EXPECT_NE(at(20, 75), 0xFF000000u) << "land is drawn, not left black";
}

TEST_F(TwinFordsTest, TheToolWritesTheSameBytesAgain) {
  recipe::Recipe recipe;
  std::string error;
  ASSERT_TRUE(recipe::ReadFile(SourceRecipe().c_str(), &recipe, &error)) << error;
  ASSERT_EQ(mkdir("Again", 0755), 0);
  win32::ClearPathCache();
  ASSERT_TRUE(MakeRecipeScenario(recipe, "Again\\TwinFords.qsc", &error)) << error;
  const std::string built = Bytes(std::string(QM_GAME_DIR) + "/Scenario/TwinFords/TwinFords.qsc");
  ASSERT_FALSE(built.empty());
  EXPECT_TRUE(Bytes("Again/TwinFords.qsc") == built) << "the scenario file differs from the build's";
  EXPECT_EQ(Bytes("Again/TwinFords.en"), Bytes(std::string(QM_GAME_DIR) + "/Scenario/TwinFords/TwinFords.en"));
  EXPECT_EQ(Bytes("Again/TwinFords.en"),
            "name=Twin Fords\ndesc=Two realms face each other across the Glimmerwash; only its two fords are "
            "shallow.\n");
}

TEST_F(TwinFordsTest, ARecipeNamingWhatTheGameLacksIsRefusedWithItsLineAndWritesNothing) {
  const std::string base =
      "title \"Small\"\nsize 32 32\nseed 3\nkeep_clear 2\nnoise 400 20 8 2\npaint \"Short Grass hi\"\n"
      "side 0 mortal 0\nside 1 demon 1\nsky \"Clear Day\"\n";
  // Line 10 is the case's own line.
  struct Case {
    const char* line;
    const char* expected;
  } cases[] = {
      {"paint \"Purple Moss\"", "TEST:10: no terrain named 'Purple Moss'"},
      {"village no_such_village 10 10", "TEST:10: no building type named 'no_such_village'"},
      {"camp fen_village 10 10", "TEST:10: 'fen_village' is not a camp"},
      {"village mc_camp 10 10", "TEST:10: 'mc_camp' is not a village"},
      {"start_city 0 fen_village 10 10 6", "TEST:10: 'fen_village' is not a city or lair"},
      {"strategic_point fen_town 10 10", "TEST:10: 'fen_town' is not a strategic point"},
      {"army 0 fen_village 10 10 0", "TEST:10: no army type named 'fen_village'"},
      {"river 3 150 2 0 16 31 16\narmy 1 dr_moth 16 16 0", "TEST:11: 'dr_moth' cannot stand at 16 16"},
      {"scatter oak_of_nowhere 5 16 16 4", "TEST:10: no feature display named 'oak_of_nowhere'"},
      {"feature campfire_of_nowhere 16 16 0", "TEST:10: no feature display named"},
      {"emitter NoSuchSmoke 16 16 0", "TEST:10: no particle script named 'NoSuchSmoke'"},
      {"river 3 150 2 0 16 31 16\nvillage fen_village 16 16", "TEST:11: 'fen_village' would stand in water"},
  };
  for (const Case& c : cases) {
    // A terrain with no rule for it is found only when its rule is the only one left to try.
    const std::string text =
        std::string(c.line).rfind("paint", 0) == 0
            ? "title \"Small\"\nsize 32 32\nseed 3\nkeep_clear 2\nnoise 400 20 8 2\nside 0 mortal 0\n"
              "side 1 demon 1\nsky \"Clear Day\"\n#\n" +
                  std::string(c.line) + "\n"
            : base + c.line + "\n";
    recipe::Recipe recipe;
    std::string error;
    ASSERT_TRUE(recipe::Read(text.data(), text.size(), "TEST", &recipe, &error)) << c.line << ": " << error;
    EXPECT_FALSE(MakeRecipeScenario(recipe, "Small.qsc", &error)) << c.line;
    EXPECT_EQ(error.rfind(c.expected, 0), 0u) << c.line << "\n  gave: " << error;
    win32::ClearPathCache();
    EXPECT_FALSE(win32::PathExists("Small.qsc")) << c.line;
    EXPECT_FALSE(win32::PathExists("Small.en")) << c.line;
  }
  // The sky preset is looked up last among the recipe's names.
  const std::string unknownSky = base.substr(0, base.find("sky ")) + "sky \"Green Twilight\"\n";
  recipe::Recipe recipe;
  std::string error;
  ASSERT_TRUE(recipe::Read(unknownSky.data(), unknownSky.size(), "TEST", &recipe, &error)) << error;
  EXPECT_FALSE(MakeRecipeScenario(recipe, "Small.qsc", &error));
  EXPECT_EQ(error, "TEST:9: no sky preset 'Green Twilight' in the game data");
  // The same small recipe without a fault is made.
  ASSERT_TRUE(recipe::Read(base.data(), base.size(), "TEST", &recipe, &error)) << error;
  EXPECT_TRUE(MakeRecipeScenario(recipe, "Small.qsc", &error)) << error;
  win32::ClearPathCache();
  EXPECT_TRUE(win32::PathExists("Small.qsc"));
  EXPECT_EQ(Bytes("Small.en"), "name=Small\ndesc=\n");
}

TEST(RecipePreview, AMapKeepsItsShapeWithWaterInItsColoursAndHigherLandLighter) {
  const uint8_t shallow[3] = {10, 20, 200}, deep[3] = {0, 0, 90};
  // 30 x 15 cells: the picture's upper and lower quarters stay black.
  const int32_t w = 30, h = 15;
  std::vector<PreviewCell> cells(static_cast<size_t>(w) * h);
  for (int32_t x = 0; x < w; ++x)
    for (int32_t y = 0; y < h; ++y) {
      PreviewCell& c = cells[static_cast<size_t>(x) * h + y];
      c.height = static_cast<int16_t>(x < 10 ? 300 : 1300);
      c.colour[1] = 200;
      c.underWater = x >= 20;
      c.deepWater = x >= 25;
    }
  const std::vector<uint32_t> pixels = RenderRecipePreview(w, h, cells, shallow, deep);
  ASSERT_EQ(pixels.size(), 150u * 150u);
  const auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y) * 150 + x]; };
  EXPECT_EQ(at(75, 10), 0xFF000000u);
  EXPECT_EQ(at(75, 140), 0xFF000000u);
  const uint32_t low = at(10, 75), high = at(60, 75);
  EXPECT_EQ(low & 0xFFFF00FFu, 0xFF000000u) << "land in its own colour, green here";
  EXPECT_GT((high >> 8) & 0xFF, (low >> 8) & 0xFF) << "higher land is lighter";
  EXPECT_EQ(at(110, 75), 0xFF0A14C8u);
  EXPECT_EQ(at(140, 75), 0xFF00005Au);
  // Woods darken the land under them; a building is a square in its colour in a dark edge.
  std::vector<PreviewCell> marked = cells;
  for (int32_t y = 0; y < h; ++y) marked[static_cast<size_t>(2) * h + y].feature = true;
  PreviewCell& town = marked[static_cast<size_t>(15) * h + 7];
  town.building = true;
  town.buildingColour[0] = 200;
  const std::vector<uint32_t> drawn = RenderRecipePreview(w, h, marked, shallow, deep);
  const auto markedAt = [&](int x, int y) { return drawn[static_cast<size_t>(y) * 150 + x]; };
  EXPECT_LT((markedAt(12, 75) >> 8) & 0xFF, (at(12, 75) >> 8) & 0xFF) << "a wood is darker than open land";
  EXPECT_EQ(markedAt(77, 75), 0xFFC80000u) << "the building's colour at its cell";
  EXPECT_EQ(markedAt(75, 75), 0xFF281E14u) << "its dark edge";
  // A size the cells do not fill gives a black picture, not a read beyond them.
  EXPECT_EQ(RenderRecipePreview(w, h + 1, cells, shallow, deep), std::vector<uint32_t>(150u * 150u, 0xFF000000u));
}

// Small scenarios of the tool, one per scored victory type, played as games: the type and its
// time or goal come from the recipe, and the game step's check ends the game by them.
TEST_F(TwinFordsTest, SmallScenariosEndByTheirVictoryTypes) {
  const std::string base =
      "title \"Small\"\nsize 32 32\nseed 3\nkeep_clear 2\nnoise 400 20 8 2\npaint \"Short Grass hi\"\n"
      "side 0 mortal 0\nside 1 demon 1\nsky \"Clear Day\"\nstart_city 0 fen_town 8 16 2\n"
      "start_city 1 dr_lair 24 16 2\narmy 0 fen_spearman 8 8 0\narmy 1 dr_sleepwalker 24 8 180\n";
  struct Case {
    const char* lines;
    int type;
    const char* primary;
  } cases[] = {
      {"victory king_of_the_hill\ntime_limit 0\n", VICTORY_KING_OF_THE_HILL, "[KINGOFTHEHILLVICTORY]"},
      {"victory diediablo\n", VICTORY_DIEDIABLO, "[DIEDIABLOVICTORY]"},
      {"victory domination\ndomination_goal 300\n", VICTORY_DOMINATION, "[DOMINATIONVICTORY]"},
  };
  ASSERT_EQ(mkdir("Scenario/Small", 0755), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.primary);
    if (cGameMode::Get().GetRunMode() == ORVMain::MODE_GAME) orv->ActualCloseMainGame(false);
    const std::string text = base + c.lines;
    recipe::Recipe recipe;
    std::string error;
    ASSERT_TRUE(recipe::Read(text.data(), text.size(), "TEST", &recipe, &error)) << error;
    win32::ClearPathCache();
    ASSERT_TRUE(MakeRecipeScenario(recipe, "Scenario\\Small\\Small.qsc", &error)) << error;
    // The map list reads the scenario's rules and the side selection hands them to the game.
    ASSERT_EQ(cScenarioFile::ReadScenarioInfo("Scenario\\Small\\Small.qsc"), 0);
    const cScenarioData::Header rules = Data()->GetHeader();
    cEditorScenarioData::DestroyInstance();
    cGameScenarioData* game = cGameScenarioData::GetInstance();
    game->m_victoryType = rules.victoryType;
    game->m_kingOfTheHillTime = game->m_kingOfTheHillTimeLeft = rules.kingOfTheHillTime;
    game->m_dominationPoints = rules.dominationPoints;
    SetTwoSides(false);
    ASSERT_EQ(orv->LoadMainGame("Scenario\\Small\\Small.qsc", StoredFile::kScenario), 0);
    game = cGameScenarioData::GetInstance();
    ASSERT_EQ(game->m_victoryType, c.type);
    const cObjectivesManager* objectives = cObjectivesManager::GetInstance();
    ASSERT_EQ(objectives->m_primary[0].size(), 1u);
    EXPECT_STREQ(objectives->m_primary[0][0].m_text.GetText(), c.primary);
    cGameSide* player = game->GetGameSide(0);
    cGameSide* enemy = game->GetGameSide(1);
    EXPECT_EQ(game->m_dominationPoints, c.type == VICTORY_DOMINATION ? 300u : 10000u);
    cVictoryConditions::Update(0);
    if (c.type == VICTORY_KING_OF_THE_HILL) {
      // The recipe's time is up with no one ahead: ten minutes more.
      EXPECT_EQ(rules.kingOfTheHillTime, 0u);
      EXPECT_EQ(game->m_kingOfTheHillTimeLeft, 600000u);
      EXPECT_FALSE(cVictoryConditions::IsGameOver());
      game->m_kingOfTheHillTimeLeft = 0;
      player->m_victoryPoints = 7;
      enemy->m_victoryPoints = 5;
    } else if (c.type == VICTORY_DIEDIABLO) {
      EXPECT_FALSE(cVictoryConditions::IsGameOver());
      player->m_bossKilled = 1;
    } else {
      player->m_victoryPoints = 299;
      cVictoryConditions::Update(0);
      EXPECT_FALSE(cVictoryConditions::IsGameOver()) << "short of the recipe's goal";
      player->m_victoryPoints = 300;
    }
    cVictoryConditions::Update(0);
    EXPECT_TRUE(cVictoryConditions::IsGameOver());
    EXPECT_EQ(objectives->m_primary[0][0].m_state, 1) << "the player won";
  }
}

}  // namespace QM_FILE_LOCAL

#endif  // QM_GAME_DIR
