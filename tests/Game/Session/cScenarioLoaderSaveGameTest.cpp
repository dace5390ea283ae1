// Saved games end to end: a scenario is loaded into a game, saved, the game closed and the save
// loaded back; damaged and half-written saves are refused and leave the running game whole.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "tests/Game/Scenario/EditorScenarioFixture.h"
#include "Framework/Base/cDirectorySupport.h"
#include "Framework/Text/cVorlCursor.h"
#include "Game/FrontEnd/cMainMenu.h"
#include "Game/FrontEnd/cMapSelection.h"
#include "Game/FrontEnd/cMessageBoxMenu.h"
#include "Game/FrontEnd/cSideSelection.h"
#include "Game/GameData/cGameDataDocument.h"
#include "Game/Input/cInputHandler.h"
#include "Game/MapDrawing/StratMap.h"
#include "Game/Map/cEnvironmentSettings.h"
#include "Game/Objects/cChestInstance.h"
#include "Framework/Base/cMemoryFile.h"
#include "Game/GameData/cModificationManager.h"
#include "Game/Rules/EventManager.h"
#include "Game/Scenario/cGameTimer.h"
#include "Game/Rules/cDemonstoneManager.h"
#include "Game/Rules/cStatisticsManager.h"
#include "Game/Scenario/GameRandom.h"
#include "Game/Scenario/LevelScenarioName.h"
#include "Game/Scenario/SavedGameFile.h"
#include "Game/Scenario/cFileList.h"
#include "Game/Scenario/cGameTimer.h"
#include "Game/Session/cSaveGameFiles.h"
#include "Game/Session/cScenarioLoader.h"
#include "Engine/ilib/Util.h"
#include "Platform/win32/CRuntime.h"
#include "Platform/win32/LittleEndian.h"
#include "Platform/win32/Win32Path.h"
#include "tests/Game/StoredRoundTrip.h"

namespace QM_FILE_LOCAL {

using Bytes = std::vector<unsigned char>;

Bytes FileBytes(const char* path) {
  std::ifstream in(win32::ResolvePath(path), std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
void WriteBytes(const char* path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  win32::ClearPathCache();
}

// The save as a file of the version before the clock, the random streams and the objects'
// actions were kept: the blocks of the running game as a save of it now lays them out, taken
// out from after the header.
Bytes WithoutRunningState(Bytes bytes) {
  std::vector<savedgame::BlockStart> blocks;
  EXPECT_EQ(savedgame::WriteFile("Layout.sav", false, &blocks), 0);
  int32_t from = 0, to = 0;
  for (size_t i = 0; i + 1 < blocks.size(); ++i)
    if (std::string(blocks[i].name) == "running state") {
      from = blocks[i].offset;
      to = blocks[i + 2].offset;  // past the actions
    }
  EXPECT_GT(to, from);
  bytes.erase(bytes.begin() + from, bytes.begin() + to);
  put_le32(&bytes[0], savedgame::kRunningStateFrom - 1);
  put_le32(&bytes[bytes.size() - savedgame::kEndMarkSize],
           static_cast<uint32_t>(bytes.size() - savedgame::kEndMarkSize));
  return bytes;
}

class SaveGameTest : public EditorScenarioFixture {
protected:
  void SetUp() override {
    EditorScenarioFixture::SetUp();
    SaveValeForLoading();
    if (HasFatalFailure()) return;
    orv = ORVMain::GetInstance();
    cGameMode::SetRunMode(ORVMain::MODE_FRONT_END);
    hidden = cVorlCursor::GetHideCount();
    ASSERT_EQ(orv->LoadMainGame("Vale.qsc", StoredFile::kScenario), 0);
  }
  void TearDown() override {
    if (cGameMode::Get().GetRunMode() == ORVMain::MODE_GAME ||
        cGameMode::Get().GetRunMode() == ORVMain::MODE_LOADING_GAME)
      orv->ActualCloseMainGame(false);
    StratMap::DestroyInstance();
    cMessageBoxMenu::DestroyInstance();
    cMainMenu::DestroyInstance();
    // A save and a load go through the map and side selections, made for them when absent.
    cMapSelection::DestroyInstance();
    cSideSelection::DestroyInstance();
    cSaveGameFiles::DestroyInstance();
    cSaveGameList::DestroyInstance();
    cStatisticsManager::DestroyInstance();
    EditorScenarioFixture::TearDown();
  }

  // What the running game holds that a save must bring back.
  struct Snapshot {
    int buildings, armies;
    int16_t victoryType;
    std::string sky;
    float cameraX, heading;
    int16_t width;
    bool operator==(const Snapshot& o) const {
      return buildings == o.buildings && armies == o.armies && victoryType == o.victoryType && sky == o.sky &&
             cameraX == o.cameraX && heading == o.heading && width == o.width;
    }
  };
  static Snapshot Take() {
    const CameraParams& camera = cInputHandler::GetCurrent()->m_camera;
    return {CountObjects(KIND_BUILDING),
            CountObjects(KIND_ARMY),
            cGameScenarioData::GetInstance()->m_victoryType,
            cEnvironmentSettings::GetInstance()->GetSkyName(),
            camera.target.x,
            camera.heading,
            cMapSystem::GetInstance()->m_width};
  }
  // Something of every kind changed, so a load that restores it is seen.
  static void Change(int16_t victoryType, const char* sky, float cameraX) {
    cGameScenarioData::GetInstance()->m_victoryType = victoryType;
    cEnvironmentSettings::GetInstance()->m_skyName = sky;
    cInputHandler::GetCurrent()->m_camera.target.x = cameraX;
  }
  int16_t LoadSave(const char* path) {
    orv->ActualCloseMainGame(false);
    return orv->LoadMainGame(path, StoredFile::kSavedGame);
  }

  ORVMain* orv = nullptr;
  int16_t hidden = 0;
};

TEST_F(SaveGameTest, AGameRoundTripsAndACampaignGameIsNotSavedWithoutItsCampaign) {
  Change(3, "SavedDusk", 1234.5f);
  cStatisticsManager::AddStat(STAT_MOUSE_CLICKS, 1, -1, -1, -1, 1);
  const Snapshot saved = Take();
  ASSERT_EQ(savedgame::Save("Plain.sav", false), 0);
  // The campaign's own block cannot be written while there is no campaign: no file is left.
  EXPECT_NE(savedgame::Save("Campaign.sav", true), 0);
  EXPECT_FALSE(win32::PathExists("Campaign.sav"));
  EXPECT_FALSE(win32::PathExists(savedgame::TempPath("Campaign.sav").c_str()));

  Change(1, "SavedNoon", 10.0f);
  cStatisticsManager::Reset();
  ASSERT_EQ(LoadSave("Plain.sav"), 0);
  EXPECT_EQ(cGameMode::Get().GetRunMode(), ORVMain::MODE_GAME);
  EXPECT_TRUE(Take() == saved);
  EXPECT_EQ(cStatisticsManager::GetStat(STAT_MOUSE_CLICKS, 1, -1), 1) << "the statistics came back";
  EXPECT_EQ(cScenarioLoader::GetInstance()->m_loadedFromSave, 1);
  EXPECT_STREQ(LevelScenarioName().GetText(), "Vale.qsc");
  EXPECT_EQ(cVorlCursor::GetHideCount(), hidden) << "the cursor is shown as often as it was hidden";
  // Outside a save nothing is written and reads give 0.
  EXPECT_FALSE(cScenarioLoader::GetInstance()->WriteScriptInt(5));
  EXPECT_EQ(cScenarioLoader::GetInstance()->ReadScriptInt(), 0);
  EXPECT_EQ(cScenarioLoader::GetInstance()->ReadScriptFloat(), 0.0f);
}

// A loaded game keeps its stones: taken ones stay taken, activated ones keep their cooldowns,
// and no stone is drawn from the taken lists again.
TEST_F(SaveGameTest, ALoadedGameKeepsItsDemonstonesAndTheirCooldowns) {
  cDemonstoneManager* stones = cDemonstoneManager::GetInstance();
  ASSERT_EQ(stones->GetActivatedCount(2), 8) << "a new game starts with every kind activated";
  stones->TakeDemonStone(2, 3, 60);
  stones->TakeDemonStone(2, 3, 60);
  const_cast<cActivatedStone&>(stones->GetActivatedStones(2)[3]).cooldown = 4500;
  ASSERT_EQ(savedgame::Save("Stones.sav", false), 0);
  ASSERT_EQ(LoadSave("Stones.sav"), 0);
  stones = cDemonstoneManager::GetInstance();
  EXPECT_EQ(stones->GetTakenCount(2, 3), 2);
  EXPECT_EQ(stones->GetActivatedCount(2), 8);
  EXPECT_EQ(stones->GetActivatedStones(2)[3].cooldown, 4500);
  EXPECT_EQ(stones->GetEssence(2), 120);
}

// A saved game is played again from the side it was saved from: the load sets the game mode's
// local side, and the simulation takes it from there.
TEST_F(SaveGameTest, ALoadedGameIsPlayedFromTheSideItWasSavedFrom) {
  cGameScenarioData::GetInstance()->m_localSide = 1;
  ASSERT_EQ(savedgame::Save("Side.sav", false), 0);
  ASSERT_EQ(LoadSave("Side.sav"), 0);
  const cGameMode& mode = cGameMode::Get();
  EXPECT_TRUE(mode.IsRunningGame());
  EXPECT_EQ(mode.GetRole(), cGameMode::ROLE_SINGLE);
  EXPECT_EQ(mode.GetLocalSide(), 1);
  cMapObjectActiveInstance* building = FirstObject(KIND_BUILDING);
  ASSERT_NE(building, nullptr);
  building->m_side = 1;
  EXPECT_TRUE(building->IsLocallyControlled()) << "the player's own building is run here";
  orv->ActualCloseMainGame(false);
  EXPECT_TRUE(mode.IsFrontEnd());
  EXPECT_EQ(mode.GetLocalSide(), -1) << "no side is played at the front end";
}

// A save of the version before the empty forms, made from a save of this version: the blocks of
// the owners that were not built then (the statistics among them) are taken out.
Bytes AsVersion91(Bytes bytes, int32_t statisticsMark) {
  auto find = [&bytes](const Bytes& pattern) {
    auto at = std::search(bytes.begin(), bytes.end(), pattern.begin(), pattern.end());
    return at == bytes.end() ? size_t{0} : static_cast<size_t>(at - bytes.begin());
  };
  bytes = WithoutRunningState(bytes);
  const size_t end = bytes.size() - savedgame::kEndMarkSize;
  const size_t bar = savedgame::EmptyForm(savedgame::kResourceBarBlock).size();
  // The demonstones, the morale and the missiles stand together, found by the morale's sides.
  const Bytes morale = savedgame::EmptyForm(savedgame::kMoraleBlock);
  const size_t moraleAt = find(morale);
  cMemoryFile demonstones;
  demonstones.Open("demonstones", kFileWrite);
  cDemonstoneManager::GetInstance()->Save(demonstones, SavedGameAt(savedgame::kVersion));
  const size_t demonAt = moraleAt - static_cast<size_t>(demonstones.GetSize());
  const size_t missilesEnd = moraleAt + morale.size() + savedgame::EmptyForm(savedgame::kMissileBlock).size();
  cMemoryFile modifications;
  modifications.Open("modifications", kFileWrite);
  cModificationManager::GetInstance()->Save(modifications, SavedGameAt(savedgame::kRecordVersion));
  const size_t eventsAt = missilesEnd + static_cast<size_t>(modifications.GetSize());
  unsigned char mark[4];
  put_le32(mark, static_cast<uint32_t>(statisticsMark));
  const size_t statisticsAt = find(Bytes(mark, mark + 4)) - 152;  // side 0's game time
  EXPECT_GT(moraleAt, 0u);
  EXPECT_GT(statisticsAt, 0u);
  bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(end - bar), bytes.begin() + static_cast<std::ptrdiff_t>(end));
  bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(eventsAt),
              bytes.begin() + static_cast<std::ptrdiff_t>(eventsAt + 4));
  bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(demonAt),
              bytes.begin() + static_cast<std::ptrdiff_t>(missilesEnd));
  bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(statisticsAt),
              bytes.begin() + static_cast<std::ptrdiff_t>(statisticsAt + 8 * SideStatistics::kSavedSize));
  put_le32(&bytes[0], 91);
  put_le32(&bytes[bytes.size() - savedgame::kEndMarkSize],
           static_cast<uint32_t>(bytes.size() - savedgame::kEndMarkSize));
  return bytes;
}

TEST_F(SaveGameTest, AnOlderSaveLoadsWithTheBlocksItLacksAtTheirDefaults) {
  const int32_t played = 0x1234567;
  cStatisticsManager::AddStat(STAT_GAME_TIME, 0, -1, played, -1, 1);
  Change(3, "SavedDusk", 1234.5f);
  const Snapshot saved = Take();
  ASSERT_EQ(cScenarioLoader::GetInstance()->SaveGame("Vale.sav"), 0);
  const Bytes whole = FileBytes("Vale.sav");
  EXPECT_EQ(le_i32(whole.data()), savedgame::kVersion);
  WriteBytes("Old.sav", AsVersion91(whole, played));

  ASSERT_EQ(LoadSave("Old.sav"), 0);
  EXPECT_TRUE(Take() == saved) << "everything else came back";
  EXPECT_EQ(cStatisticsManager::GetStat(STAT_GAME_TIME, 0, -1), 0) << "the statistics start afresh";
  ASSERT_EQ(LoadSave("Vale.sav"), 0);
  EXPECT_EQ(cStatisticsManager::GetStat(STAT_GAME_TIME, 0, -1), played);
}

// What the game would draw next from each of its streams.
std::vector<int> NextDraws() {
  std::vector<int> draws;
  for (int i = 0; i < 3; ++i)
    draws.insert(draws.end(), {static_cast<int>(cDice::GetInstance()->Next16()), crt::rand(), util.random(1 << 20)});
  return draws;
}

// A loaded game's clock and draws go on where the saved one's stood, so it plays on as the saved
// game would have; a save from before they were kept still loads.
TEST_F(SaveGameTest, ALoadedGameGoesOnWithTheClockAndTheDrawsOfTheSavedGame) {
  cGameTimer::GetInstance()->m_total = 754321;
  SeedGameRandom(977);
  // Past the dice's first twist, so that where the generator stands among its words counts.
  for (int i = 0; i < 700; ++i) cDice::GetInstance()->Next16();
  ASSERT_EQ(savedgame::Save("Dice.sav", false), 0);
  const std::vector<int> next = NextDraws();
  SeedGameRandom(5);
  ASSERT_EQ(LoadSave("Dice.sav"), 0);
  EXPECT_EQ(NextDraws(), next);
  EXPECT_EQ(cGameTimer::GetInstance()->m_total, 754321);

  WriteBytes("Before.sav", WithoutRunningState(FileBytes("Dice.sav")));
  EXPECT_EQ(LoadSave("Before.sav"), 0);
}

TEST_F(SaveGameTest, ASaveOfANewerVersionIsRefusedWithTheBoxAndChangesNothing) {
  ASSERT_EQ(cScenarioLoader::GetInstance()->SaveGame("Vale.sav"), 0);
  Bytes newer = FileBytes("Vale.sav");
  put_le32(&newer[0], savedgame::kVersion + 1);
  WriteBytes("Newer.sav", newer);
  Change(4, "SavedStorm", 55.0f);
  const Snapshot running = Take();
  cMessageBoxMenu::DestroyInstance();

  EXPECT_FALSE(cSaveGameFiles::GetInstance()->Load("Newer.sav"));
  ASSERT_TRUE(cMessageBoxMenu::HasInstance());
  EXPECT_EQ(cMessageBoxMenu::GetInstance()->m_ButtonMode, cMessageBoxMenu::kOneButton) << "the player is told";
  EXPECT_EQ(cGameMode::Get().GetRunMode(), ORVMain::MODE_GAME);
  EXPECT_TRUE(Take() == running);
  EXPECT_EQ(cScenarioLoader::ReadSaveHeader("Newer.sav").valid, 0);
}

TEST_F(SaveGameTest, DamagedSavesAreRefusedAndTheRunningGameStaysWhole) {
  ASSERT_EQ(cScenarioLoader::GetInstance()->SaveGame("Vale.sav"), 0);
  const Bytes whole = FileBytes("Vale.sav");
  Change(4, "SavedStorm", 55.0f);
  const Snapshot running = Take();
  cEditorScenarioData* data = cEditorScenarioData::GetInstance();

  std::vector<std::pair<std::string, Bytes>> copies;
  for (size_t cut : {size_t{0}, size_t{3}, size_t{200}, whole.size() / 2, whole.size() - 41, whole.size() - 1})
    copies.push_back(
        {"cut at " + std::to_string(cut), Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut))});
  Bytes mark = whole;
  mark[mark.size() - 1] ^= 1;
  copies.push_back({"end mark", mark});
  Bytes count = whole;
  count[count.size() - 8] ^= 1;
  copies.push_back({"end mark's count", count});
  Bytes newer = whole;
  put_le32(&newer[0], savedgame::kVersion + 1);
  copies.push_back({"newer version", newer});
  // The last block, the resource bar's, counting three timers where the bar keeps two.
  Bytes timers = whole;
  timers[timers.size() - savedgame::kEndMarkSize - savedgame::EmptyForm(savedgame::kResourceBarBlock).size()] = 3;
  copies.push_back({"a resource bar with three timers", timers});
  // The clock before the game's start; the dice's count of words left, the running state's last
  // field, past the generator's words.
  Bytes clock = whole;
  put_le32(&clock[savedgame::kHeaderSize], 0xFFFFFFFFu);
  copies.push_back({"a clock before the start", clock});
  Bytes dice = whole;
  put_le32(&dice[savedgame::kHeaderSize + 4 + 4 + 4 + 8 + 4 * MersenneTwister::kStateSize], 625);
  copies.push_back({"dice past their words", dice});
  Bytes longer = whole;
  longer.insert(longer.end() - 8, 4, 0);
  put_le32(&longer[longer.size() - 8], static_cast<uint32_t>(longer.size() - 8));
  copies.push_back({"bytes no block reads", longer});

  for (const auto& copy : copies) {
    SCOPED_TRACE(copy.first);
    WriteBytes("Bad.sav", copy.second);
    const int16_t status = cScenarioLoader::GetInstance()->LoadGame("Bad.sav");
    EXPECT_NE(status, 0);
    EXPECT_NE(status, -1) << "the file opened";
    EXPECT_EQ(cVorlCursor::GetHideCount(), hidden);
    // Found only after the blocks were read.
    if (copy.first == "bytes no block reads" || copy.first == "a resource bar with three timers" ||
        copy.first == "a clock before the start" || copy.first == "dice past their words")
      continue;
    EXPECT_TRUE(Take() == running);
    EXPECT_EQ(cEditorScenarioData::GetInstance(), data);
    EXPECT_FALSE(cSaveGameFiles::GetInstance()->Load("Bad.sav")) << "refused before the game is left";
    EXPECT_EQ(cGameMode::Get().GetRunMode(), ORVMain::MODE_GAME);
  }
  EXPECT_EQ(cScenarioLoader::GetInstance()->LoadGame("Nowhere.sav"), -1);
}

// The game casts an object by its stored kind: a saved object record that claims a kind other
// than its object's class is refused by name, and the load leaves no level behind.
TEST_F(SaveGameTest, ObjectRecordsClaimingAnotherKindAreRefusedAndLeaveNoLevel) {
  StartupLogCapture capture;
  InstanceId town = kNoInstance, village = kNoInstance;
  // Armies cannot stand on cells until they are built; the table still lists and saves one.
  cArmyInstance* made = Table()->CreateArmy(kSpearman, 0);
  ASSERT_NE(made, nullptr);
  made->m_gridPos = GridPos(20, 20);
  const InstanceId army = made->m_id;
  for (InstanceId id = 0; id <= Table()->m_highestId; ++id) {
    cMapObjectActiveInstance* o = Table()->GetObject(id);
    const cBuildingInstance* building = dynamic_cast<const cBuildingInstance*>(o);
    if (building && building->m_kind == BK_CITY) town = id;
    if (building && building->m_kind == BK_VILLAGE) village = id;
  }
  cChestInstance* chest = Table()->CreateChest(2090, 8, 0);
  ASSERT_TRUE(army != kNoInstance && town != kNoInstance && village != kNoInstance && chest);
  for (InstanceId id : {army, town, village, chest->m_id})
    Table()->GetObject(id)->m_name = ("Marked " + std::to_string(id)).c_str();
  ASSERT_EQ(cScenarioLoader::GetInstance()->SaveGame("Vale.sav"), 0);
  const Bytes whole = FileBytes("Vale.sav");

  const struct {
    const char* what;
    InstanceId id;
    int32_t claimed;
    std::string logged;
  } cases[] = {
      {"army as building", army, KIND_BUILDING, "couldn't load army " + std::to_string(army) + ". armies section"},
      {"town as army", town, KIND_ARMY, "couldn't load building " + std::to_string(town) + ". instance table section"},
      {"chest as building", chest->m_id, KIND_BUILDING,
       "couldn't load Chest " + std::to_string(chest->m_id) + ". instance table section"},
      {"village as army", village, KIND_ARMY,
       "couldn't load building " + std::to_string(village) + ". instance table section"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const long kind = KindFieldOf(whole, "Marked " + std::to_string(c.id));
    ASSERT_GT(kind, 0);
    ASSERT_NE(le_i32(&whole[static_cast<size_t>(kind)]), c.claimed);
    Bytes crafted = whole;
    put_le32(&crafted[static_cast<size_t>(kind)], static_cast<uint32_t>(c.claimed));
    WriteBytes("Crafted.sav", crafted);
    const size_t before = capture.Text().size();
    EXPECT_NE(LoadSave("Crafted.sav"), 0);
    const std::string log = capture.Text().substr(before);
    EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    EXPECT_NE(cGameMode::Get().GetRunMode(), ORVMain::MODE_GAME);
    EXPECT_FALSE(cEditorScenarioData::HasInstance());
    EXPECT_FALSE(cMapSystem::HasInstance() && cMapSystem::GetInstance()->m_initialised);
    if (cActiveObjectInstanceManager::HasInstance()) {
      EXPECT_EQ(CountObjects(KIND_ARMY) + CountObjects(KIND_BUILDING) + CountObjects(KIND_CHEST), 0);
    }
    // The untouched save still loads, so the next case starts from a running game.
    ASSERT_EQ(LoadSave("Vale.sav"), 0);
  }
}

// Every reader of the game data during a level load (definitions, types, displays,
// modifications, sky presets, environment sounds, terrain, fog and lights) reads one parse.
TEST_F(SaveGameTest, ALevelLoadParsesTheGameDataOnce) {
  ASSERT_EQ(cScenarioLoader::GetInstance()->SaveGame("Vale.sav"), 0);
  orv->ActualCloseMainGame(false);
  int32_t before = cGameDataDocument::GetParseCount();
  ASSERT_EQ(orv->LoadMainGame("Vale.qsc", StoredFile::kScenario), 0);
  EXPECT_EQ(cGameDataDocument::GetParseCount() - before, 1) << "a scenario";
  before = cGameDataDocument::GetParseCount();
  ASSERT_EQ(LoadSave("Vale.sav"), 0);
  EXPECT_EQ(cGameDataDocument::GetParseCount() - before, 1) << "a saved game";
}

TEST_F(SaveGameTest, ACrashBetweenWriteAndRenameLeavesTheEarlierSaveReadable) {
  Change(2, "SavedDusk", 100.0f);
  const Snapshot first = Take();
  ASSERT_EQ(cScenarioLoader::GetInstance()->SaveGame("Vale.sav"), 0);
  const Bytes before = FileBytes("Vale.sav");

  // The next save is written whole into its temporary file, and the process dies there.
  Change(5, "SavedStorm", 900.0f);
  const Snapshot second = Take();
  ASSERT_EQ(savedgame::WriteFile(savedgame::TempPath("Vale.sav").c_str(), false), 0);
  EXPECT_EQ(FileBytes("Vale.sav"), before);
  EXPECT_EQ(cScenarioLoader::ReadSaveHeader("Vale.sav").valid, 1);
  cSaveGameFiles::NameMap names;
  ASSERT_TRUE(cSaveGameFiles::GetInstance()->GetNameMap(&names));
  ASSERT_EQ(LoadSave("Vale.sav"), 0);
  EXPECT_TRUE(Take() == first);

  // The next save overwrites the leftover and replaces the file.
  Change(5, "SavedStorm", 900.0f);
  ASSERT_EQ(cScenarioLoader::GetInstance()->SaveGame("Vale.sav"), 0);
  EXPECT_FALSE(win32::PathExists(savedgame::TempPath("Vale.sav").c_str()));
  ASSERT_EQ(LoadSave("Vale.sav"), 0);
  EXPECT_TRUE(Take() == second);

  // A save that cannot be made leaves the earlier file and nothing beside it.
  EXPECT_EQ(cScenarioLoader::GetInstance()->SaveGame("No Folder\\Vale.sav"), -1);
  cMapSystem::GetInstance()->Uninitialize();
  EXPECT_NE(cScenarioLoader::GetInstance()->SaveGame("Vale.sav"), 0) << "a game without its map is not saved";
  EXPECT_FALSE(win32::PathExists(savedgame::TempPath("Vale.sav").c_str()));
  EXPECT_EQ(LoadSave("Vale.sav"), 0);
  EXPECT_TRUE(Take() == second);
}

TEST_F(SaveGameTest, TheHeaderReadsWithoutTheBody) {
  const std::string longName(259, 'n');
  SetLevelScenarioName(longName.c_str());
  ASSERT_EQ(cScenarioLoader::GetInstance()->SaveGame("Long.sav"), 0);
  const Bytes whole = FileBytes("Long.sav");
  EXPECT_EQ(whole[4 + 259], 0) << "the terminator in the last byte";
  // The header alone, as the load screen reads it: the rest of the file is not needed.
  WriteBytes("Head.sav", Bytes(whole.begin(), whole.begin() + savedgame::kHeaderSize));
  const cScenarioLoader::SaveHeader header = cScenarioLoader::ReadSaveHeader("Head.sav");
  EXPECT_EQ(header.valid, 1);
  EXPECT_EQ(std::string(header.scenarioName), longName);
  EXPECT_GT(std::strlen(header.date), 10u);
  EXPECT_LE(std::strlen(header.date), 79u);

  WriteBytes("Short.sav", Bytes(whole.begin(), whole.begin() + 100));
  for (const char* path : {"Short.sav", "Nowhere.sav"}) {
    const cScenarioLoader::SaveHeader none = cScenarioLoader::ReadSaveHeader(path);
    EXPECT_EQ(none.valid, 0) << path;
    EXPECT_EQ(none.scenarioName[0], 0) << path;
  }
}

TEST(SaveGameDate, EnglishSpellsTheNamesOtherLanguagesUseFigures) {
  std::tm when{};
  when.tm_hour = 15;
  when.tm_min = 4;
  when.tm_sec = 5;
  when.tm_mday = 3;
  when.tm_mon = 2;
  when.tm_year = 108;
  when.tm_wday = 1;
  const struct {
    int16_t language;
    const char* text;
  } cases[] = {{0, "15:04:05 - Mon, Mar 03, 2008"}, {1, "15:04:05 - 03/03/2008"}, {11, "15:04:05 - 03/03/2008"}};
  for (const auto& c : cases) {
    char out[savedgame::kDateSize];
    std::memset(out, 'x', sizeof out);
    savedgame::FormatDate(when, c.language, out);
    EXPECT_STREQ(out, c.text) << c.language;
    EXPECT_EQ(out[sizeof out - 1], 0);
  }
}

TEST_F(SaveGameTest, TheCatalogueListsSavesByNameAndRemembersTheLastComplete) {
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  setenv("QUELMARCH_HOME", cwd, 1);
  ASSERT_TRUE(cDirectorySupport::GetInstance()->Init(true));
  const std::string folder = cDirectorySupport::GetInstance()->GetDirectory(cDirectorySupport::kSavedGames)->GetText();
  cSaveGameFiles* files = cSaveGameFiles::GetInstance();
  ASSERT_EQ(files->Save((folder + "First.sav").c_str()), 0);
  ASSERT_EQ(files->Save((folder + "Second.sav").c_str()), 0);
  EXPECT_STREQ(files->GetLastName(), "Second");
  // A leftover of a save that never finished is no save.
  ASSERT_EQ(savedgame::WriteFile(savedgame::TempPath((folder + "Third.sav").c_str()).c_str(), false), 0);

  cSaveGameFiles::NameMap names;
  ASSERT_TRUE(files->GetNameMap(&names));
  EXPECT_EQ(names, (cSaveGameFiles::NameMap{{"First", "First"}, {"Second", "Second"}}));
  EXPECT_TRUE(files->Exists("second"));
  EXPECT_FALSE(files->Exists("Third"));
  EXPECT_EQ(files->GetPath("FIRST"), "First");
  EXPECT_EQ(files->GetPath("Other"), "Other");
  cSaveGameFiles::IndexMap byIndex;
  ASSERT_TRUE(files->GetIndexMap(&byIndex));
  EXPECT_EQ(byIndex.size(), 2u);
  EXPECT_FALSE(files->GetNameMap(nullptr));

  EXPECT_EQ(files->Save((folder + "Gone\\Fourth.sav").c_str()), -1);
  EXPECT_STREQ(files->GetLastName(), "Second") << "a failed save keeps the last name";
  unsetenv("QUELMARCH_HOME");
  cDirectorySupport::DestroyInstance();
}

}  // namespace QM_FILE_LOCAL

namespace QM_FILE_LOCAL {

// The blocks by themselves: an owner that is not built writes its empty form and reads back
// exactly that; a file from before the empty forms holds nothing for it.
TEST(SavedGameBlockTest, TheHeaderRoundTripsWithItsTextsTerminated) {
  savedgame::Header header;
  std::memset(header.scenarioName, 'n', sizeof header.scenarioName);
  std::snprintf(header.date, sizeof header.date, "%s", "12:00:00 - 01/02/2026");
  EXPECT_TRUE(FieldsRoundTrip(header, savedgame::Header(), SavedGameAt(savedgame::kVersion)));
}

TEST(SavedGameBlockTest, TheEndMarkRoundTripsAndEndsOnlyTheFileItWasWrittenFor) {
  savedgame::EndMark mark;
  mark.bodySize = 4321;
  EXPECT_TRUE(FieldsRoundTrip(mark, savedgame::EndMark(), SavedGameAt(savedgame::kVersion)));
  EXPECT_TRUE(mark.Ends(4321 + savedgame::kEndMarkSize));
  EXPECT_FALSE(mark.Ends(4321 + savedgame::kEndMarkSize + 1)) << "a file grown after it was written";
  mark.tag[3] = 'X';
  EXPECT_FALSE(mark.Ends(4321 + savedgame::kEndMarkSize));
}

TEST(SavedGameBlockTest, TheCampaignScriptValuesRoundTripAndACountOverTheLimitIsRefused) {
  const StoredContext at = SavedGameAt(savedgame::kRecordVersion);
  savedgame::ScriptValueBlock values;
  values.values = {0u, 7u, 0xFFFFFFFFu};
  EXPECT_TRUE(FieldsRoundTrip(values, savedgame::ScriptValueBlock(), at));
  int16_t status = kStoredOk;
  const StoredBytes bytes = BytesWrittenBy([&](cFile& f) { return WriteRecord(f, values, at); }, &status);
  EXPECT_EQ(bytes, StoredBytes({3, 0, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
  StoredBytes tooMany = bytes;
  put_le32(tooMany.data(), savedgame::kMaxScriptValues + 1);
  savedgame::ScriptValueBlock kept = values;
  EXPECT_EQ(ReadFromBytes(tooMany, [&](cFile& f) { return ReadRecord(f, kept, at); }), kStoredBadValue);
  EXPECT_EQ(kept.values.size(), 3u);
}

TEST(SavedGameBlockTest, EmptyFormsRoundTripAndAFilledBlockFollowsItsOwner) {
  for (int b = 0; b < savedgame::kSavedBlockCount; ++b) {
    const auto block = static_cast<savedgame::SavedBlock>(b);
    SCOPED_TRACE(b);
    EXPECT_LE(savedgame::kFilledFrom[b], savedgame::kVersion) << "a filled block raised the version it names";
    if (savedgame::Filled(block)) continue;
    cMemoryFile file;
    file.Open("block", kFileReadWrite);
    ASSERT_EQ(savedgame::WriteBlock(block, file, SavedGameAt(savedgame::kVersion)), kStoredOk);
    const Bytes empty = savedgame::EmptyForm(block);
    savedgame::EmptyBlock form;
    form.block = block;
    EXPECT_TRUE(FieldsRoundTrip(form, form, SavedGameAt(savedgame::kVersion)));
    ASSERT_EQ(file.GetSize(), static_cast<int32_t>(empty.size()));
    file.Seek(0, 0);
    EXPECT_EQ(savedgame::ReadBlock(block, file, SavedGameAt(savedgame::kVersion)), kStoredOk);
    EXPECT_EQ(file.Seek(0, 1), file.GetSize());
    file.Seek(0, 0);
    EXPECT_EQ(savedgame::ReadBlock(block, file, SavedGameAt(91)), kStoredOk);
    EXPECT_EQ(file.Seek(0, 1), 0) << "an older file holds nothing here";
    // One changed byte is not the empty form.
    Bytes changed = empty;
    changed.back() ^= 0x40;
    cMemoryFile bad;
    bad.Open("bad", kFileReadWrite);
    bad.Write(changed.data(), static_cast<int32_t>(changed.size()));
    bad.Seek(0, 0);
    EXPECT_NE(savedgame::ReadBlock(block, bad, SavedGameAt(savedgame::kVersion)), kStoredOk);
  }

  // The statistics fill theirs: eight records of 223 bytes, read back whole.
  cStatisticsManager::Reset();
  cStatisticsManager::AddStat(STAT_ARMIES_KILLED, 2, 5, -1, -1, 1);
  cStatisticsManager::AddStat(STAT_REAL_TIME, 7, -1, 900, -1, 1);
  cMemoryFile file;
  file.Open("statistics", kFileReadWrite);
  ASSERT_EQ(savedgame::WriteBlock(savedgame::kStatisticsBlock, file, SavedGameAt(savedgame::kVersion)), kStoredOk);
  EXPECT_EQ(file.GetSize(), 8 * SideStatistics::kSavedSize);
  cStatisticsManager::Reset();
  file.Seek(0, 0);
  ASSERT_EQ(savedgame::ReadBlock(savedgame::kStatisticsBlock, file, SavedGameAt(savedgame::kVersion)), kStoredOk);
  EXPECT_EQ(cStatisticsManager::GetStat(STAT_KILLS_BY_SIDE, 2, 5), 1);
  EXPECT_EQ(cStatisticsManager::GetStat(STAT_REAL_TIME, 7, -1), 900);
  // Cut short, nothing is taken.
  cMemoryFile cut;
  cut.Open("cut", kFileReadWrite);
  std::vector<unsigned char> some(100, 1);
  cut.Write(some.data(), 100);
  cut.Seek(0, 0);
  EXPECT_NE(savedgame::ReadBlock(savedgame::kStatisticsBlock, cut, SavedGameAt(savedgame::kVersion)), kStoredOk);
  EXPECT_EQ(cStatisticsManager::GetStat(STAT_REAL_TIME, 7, -1), 900);
  cStatisticsManager::DestroyInstance();

  // The events fill theirs (against the level's clock, which a saved game always has); the empty
  // form (no slot) that saves of this version held before the events were built reads as a table
  // with no event.
  cGameTimer::GetInstance();
  EventManager::GetInstance()->CreateTriggerEvent(ScriptCall("Zone", 0), ScriptCall(), ScriptCall(), GridPos(3, 4), 2,
                                                  9);
  cMemoryFile events;
  events.Open("events", kFileReadWrite);
  ASSERT_EQ(savedgame::WriteBlock(savedgame::kEventBlock, events, SavedGameAt(savedgame::kVersion)), kStoredOk);
  EventManager::DestroyInstance();
  events.Seek(0, 0);
  ASSERT_EQ(savedgame::ReadBlock(savedgame::kEventBlock, events, SavedGameAt(savedgame::kVersion)), kStoredOk);
  EXPECT_EQ(EventManager::GetInstance()->GetFlagFromEvent(0), 9);
  EventManager::DestroyInstance();
  const Bytes none = {0, 0, 0, 0};
  cMemoryFile old;
  old.Open("old", kFileReadWrite);
  old.Write(none.data(), 4);
  old.Seek(0, 0);
  EXPECT_EQ(savedgame::ReadBlock(savedgame::kEventBlock, old, SavedGameAt(savedgame::kVersion)), kStoredOk);
  EXPECT_EQ(EventManager::GetInstance()->GetSlotCount(), 0);
  EventManager::DestroyInstance();
  cGameTimer::DestroyInstance();
}

}  // namespace QM_FILE_LOCAL
