// Saved games end to end: a scenario is loaded into a game, saved, the game closed and the save
// loaded back; damaged and half-written saves are refused and leave the running game whole.
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "EditorScenarioFixture.h"
#include "Framework/Base/cDirectorySupport.h"
#include "Framework/Text/cVorlCursor.h"
#include "Game/FrontEnd/cMainMenu.h"
#include "Game/FrontEnd/cMapSelection.h"
#include "Game/FrontEnd/cMessageBoxMenu.h"
#include "Game/FrontEnd/cSideSelection.h"
#include "Game/Input/cInputHandler.h"
#include "Game/Map/StratMap.h"
#include "Game/Map/cEnvironmentSettings.h"
#include "Game/Session/LevelLoaderNeeds.h"
#include "Game/Session/SavedGameFile.h"
#include "Game/Session/cFileList.h"
#include "Game/Session/cSaveGameFiles.h"
#include "Game/Session/cScenarioLoader.h"
#include "Platform/win32/LittleEndian.h"
#include "Platform/win32/Win32Path.h"

namespace {

using Bytes = std::vector<unsigned char>;

// The scripting engine's double: which hooks are defined, the calls made, and what the
// campaign's save and load hooks do with the loader's script values.
std::map<std::string, int> s_defined;
std::vector<std::string> s_called;
struct ScriptValue {
  bool isFloat;
  double value;
};
std::vector<ScriptValue> s_toWrite;
int s_toRead = 0;
std::vector<double> s_read;

void RunHook(const char* name) {
  s_called.push_back(name);
  cScenarioLoader* loader = cScenarioLoader::GetInstance();
  if (std::string(name) == "OnLevelSaveGame") {
    for (const ScriptValue& v : s_toWrite) EXPECT_TRUE(v.isFloat ? loader->WriteScriptFloat(v.value) : loader->WriteScriptInt(v.value));
  } else if (std::string(name) == "OnLevelLoadGame") {
    for (int i = 0; i < s_toRead; ++i) {
      const bool isFloat = i < static_cast<int>(s_toWrite.size()) && s_toWrite[static_cast<size_t>(i)].isFloat;
      if (isFloat) {
        s_read.push_back(loader->ReadScriptFloat());
      } else {
        s_read.push_back(loader->ReadScriptInt());
      }
    }
  }
}

Bytes FileBytes(const char* path) {
  std::ifstream in(win32::ResolvePath(path), std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
void WriteBytes(const char* path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  win32::ClearPathCache();
}

class SaveGameTest : public EditorScenarioFixture {
protected:
  void SetUp() override {
    EditorScenarioFixture::SetUp();
    for (int16_t x = 0; x < kMapSize; ++x)
      for (int16_t y = 0; y < kMapSize; ++y) cMapSystem::GetInstance()->GetGrid(x, y)->m_height = 400;
    BuildScenario();
    ASSERT_EQ(cScenarioFile::SaveScenario("Vale.qsc"), kStoredOk);
    cEditorScenarioData::DestroyInstance();
    DestroyObjects();
    orv = ORVMain::GetInstance();
    orv->m_runMode = ORVMain::MODE_FRONT_END;
    s_defined.clear();
    s_called.clear();
    s_toWrite.clear();
    s_read.clear();
    s_toRead = 0;
    g_LevelLoaderNeeds.isFunctionDefined = [](const char* name) { return s_defined.count(name) != 0; };
    g_LevelLoaderNeeds.callFunction = RunHook;
    g_LevelLoaderNeeds.clearGlobal = [](const char* name) { s_defined.erase(name); };
    hidden = cVorlCursor::GetHideCount();
    ASSERT_EQ(orv->LoadMainGame("Vale.qsc", 0), 0);
    s_called.clear();
  }
  void TearDown() override {
    g_LevelLoaderNeeds = LevelLoaderNeeds();
    if (orv->m_runMode == ORVMain::MODE_GAME || orv->m_runMode == ORVMain::MODE_LOADING_GAME)
      orv->ActualCloseMainGame(false);
    StratMap::DestroyInstance();
    cMessageBoxMenu::DestroyInstance();
    cMainMenu::DestroyInstance();
    // A save and a load go through the map and side selections, made for them when absent.
    cMapSelection::DestroyInstance();
    cSideSelection::DestroyInstance();
    cSaveGameFiles::DestroyInstance();
    cSaveGameList::DestroyInstance();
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
    return {CountObjects(KIND_BUILDING), CountObjects(KIND_ARMY), cGameScenarioData::GetInstance()->m_victoryType,
            cEnvironmentSettings::GetInstance()->GetSkyName(), camera.target.x, camera.heading,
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
    cScenarioLoader::GetInstance()->m_loadKind = 1;
    return orv->LoadMainGame(path, 0);
  }

  ORVMain* orv = nullptr;
  int16_t hidden = 0;
};

TEST_F(SaveGameTest, AGameRoundTripsWithAndWithoutTheCampaignRows) {
  s_defined = {{"OnLevelSaveGame", 1}, {"OnLevelLoadGame", 1}, {"OnLevelStart", 1}};
  s_toWrite = {{false, 7}, {true, 2.5}, {false, -2.9}, {false, 1e12}, {false, NAN}};
  Change(3, "SavedDusk", 1234.5f);
  const Snapshot saved = Take();

  // The non-campaign save first: no campaign rows, no script hook.
  ASSERT_EQ(savedgame::Save("Plain.sav", false), 0);
  EXPECT_TRUE(s_called.empty());
  ASSERT_EQ(savedgame::Save("Campaign.sav", true), 0);
  EXPECT_EQ(s_called, std::vector<std::string>{"OnLevelSaveGame"});
  EXPECT_EQ(cScenarioLoader::GetInstance()->m_loadKind, 0);

  // The two files differ by the flag and the counted script values alone.
  const Bytes plain = FileBytes("Plain.sav");
  const Bytes campaign = FileBytes("Campaign.sav");
  const size_t values = 4 + 4 * s_toWrite.size();
  ASSERT_EQ(campaign.size(), plain.size() + values);
  // Past the header, whose date is the clock's: a loaded machine can write the two saves in
  // different seconds.
  size_t flag = savedgame::kHeaderSize;
  while (flag < plain.size() && plain[flag] == campaign[flag]) ++flag;
  EXPECT_LT(flag, plain.size());
  EXPECT_EQ(plain[flag], 0);
  EXPECT_EQ(campaign[flag], 1);
  const size_t tail = 40 + 8;  // camera, end mark; the resource bar holds nothing yet
  size_t same = 0;
  while (same < tail - 8 && plain[plain.size() - 9 - same] == campaign[campaign.size() - 9 - same]) ++same;
  EXPECT_EQ(same, tail - 8) << "the camera follows the values in both";

  for (bool isCampaign : {false, true}) {
    SCOPED_TRACE(isCampaign ? "campaign" : "plain");
    s_called.clear();
    s_read.clear();
    s_toRead = static_cast<int>(s_toWrite.size());
    Change(1, "SavedNoon", 10.0f);
    ASSERT_EQ(LoadSave(isCampaign ? "Campaign.sav" : "Plain.sav"), 0);
    EXPECT_EQ(orv->m_runMode, ORVMain::MODE_GAME);
    EXPECT_TRUE(Take() == saved);
    EXPECT_EQ(cScenarioLoader::GetInstance()->m_loadedFromSave, 1);
    EXPECT_EQ(cScenarioLoader::GetInstance()->m_loadKind, 0);
    EXPECT_STREQ(cScenarioLoader::GetInstance()->m_scenarioName.GetText(), "Vale.qsc");
    EXPECT_EQ(cVorlCursor::GetHideCount(), hidden) << "the cursor is shown as often as it was hidden";
    EXPECT_EQ(s_defined.count("OnLevelStart"), 1u) << "a saved game never starts again";
    if (isCampaign) {
      EXPECT_EQ(s_called, std::vector<std::string>{"OnLevelLoadGame"});
      const std::vector<double> expected{7, 2.5, -2, 2147483647.0, 0};
      ASSERT_EQ(s_read.size(), expected.size());
      for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(s_read[i], expected[i]) << "value " << i << ": truncated, held in 32 bits";
    } else {
      EXPECT_TRUE(s_called.empty());
    }
  }
}

TEST_F(SaveGameTest, ScriptsReadingAnotherNumberOfValuesShiftNothingAfterThem) {
  s_defined = {{"OnLevelSaveGame", 1}, {"OnLevelLoadGame", 1}};
  s_toWrite = {{false, 1}, {false, 2}, {false, 3}};
  Change(2, "SavedDusk", 777.0f);
  const Snapshot saved = Take();
  ASSERT_EQ(savedgame::Save("Campaign.sav", true), 0);
  const struct {
    int reads;
    std::vector<double> got;
  } cases[] = {{0, {}}, {1, {1}}, {3, {1, 2, 3}}, {5, {1, 2, 3, 0, 0}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reads);
    s_toRead = c.reads;
    s_read.clear();
    ASSERT_EQ(LoadSave("Campaign.sav"), 0);
    EXPECT_EQ(s_read, c.got);
    EXPECT_TRUE(Take() == saved) << "the camera after the values is read from its own place";
  }
  // Outside a save nothing is written and reads give 0.
  EXPECT_FALSE(cScenarioLoader::GetInstance()->WriteScriptInt(5));
  EXPECT_EQ(cScenarioLoader::GetInstance()->ReadScriptInt(), 0);
  EXPECT_EQ(cScenarioLoader::GetInstance()->ReadScriptFloat(), 0.0f);
}

TEST_F(SaveGameTest, DamagedSavesAreRefusedAndTheRunningGameStaysWhole) {
  ASSERT_EQ(cScenarioLoader::GetInstance()->SaveGame("Vale.sav"), 0);
  const Bytes whole = FileBytes("Vale.sav");
  Change(4, "SavedStorm", 55.0f);
  const Snapshot running = Take();
  cEditorScenarioData* data = cEditorScenarioData::GetInstance();

  std::vector<std::pair<std::string, Bytes>> copies;
  for (size_t cut : {size_t{0}, size_t{3}, size_t{200}, whole.size() / 2, whole.size() - 41, whole.size() - 1})
    copies.push_back({"cut at " + std::to_string(cut), Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut))});
  Bytes mark = whole;
  mark[mark.size() - 1] ^= 1;
  copies.push_back({"end mark", mark});
  Bytes count = whole;
  count[count.size() - 8] ^= 1;
  copies.push_back({"end mark's count", count});
  Bytes newer = whole;
  newer[0] = 92;
  copies.push_back({"newer version", newer});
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
    if (copy.first == "bytes no block reads") continue;  // found only after the blocks were read
    EXPECT_TRUE(Take() == running);
    EXPECT_EQ(cEditorScenarioData::GetInstance(), data);
    EXPECT_FALSE(cSaveGameFiles::GetInstance()->Load("Bad.sav")) << "refused before the game is left";
    EXPECT_EQ(orv->m_runMode, ORVMain::MODE_GAME);
  }
  EXPECT_EQ(cScenarioLoader::GetInstance()->LoadGame("Nowhere.sav"), -1);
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
  cScenarioLoader::GetInstance()->m_scenarioName = longName.c_str();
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

}  // namespace
