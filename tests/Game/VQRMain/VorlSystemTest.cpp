// The framework start-up over the demo game folder that the build assembles, and the choice of
// the game data file.
#include <cstdio>
#include <fstream>

#include "Framework/Core/cVorl.h"
#include "Framework/Services/cSoundSystem.h"
#include "Framework/Text/cAssetBitmap.h"
#include "Framework/Text/cAssetBitmapImage.h"
#include "Framework/Text/cAssetCursor.h"
#include "Framework/Text/cFontSystem.h"
#include "Framework/Text/cTextLibrary.h"
#include "Framework/Text/cVorlAssetSystem.h"
#include "Game/GameFixture.h"

#include "Game/Rules/cStatisticsManager.h"
#include "Framework/Base/Singleton.h"
#include "Game/FrontEnd/cPlayerName.h"
#include "Game/GameData/cAgeManager.h"
#include "Game/Multiplayer/cMultiplayerManager.h"
#include "Game/Multiplayer/cNetContext.h"
#include "Game/Scenario/cEditorScenarioData.h"
#include "Game/Scenario/LevelScenarioName.h"
#include "Game/Scenario/cFileList.h"
#include "Game/Scenario/cScenarioFiles.h"
#include "Game/Session/cScenarioLoader.h"
#include "Game/Sound/cvqrSoundManager.h"
#include "Game/Settings/cSoundSettings.h"
#include "Game/VQRMain/CursorTable.h"
#include "Game/GameData/GameDataFile.h"
#include "Game/VQRMain/GameDataPath.h"
#include "Game/Editor/cSelectCustomDataMenu.h"
#include "Game/FrontEnd/cMainMenu.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Platform/win32/Win32File.h"

namespace QM_FILE_LOCAL {

// The leading three spaces are part of each text, since the log is searched for the whole string.
// The order of the entries is the order the log must show, and the first entry also marks where
// the start-up section begins. A step added to or taken from InitVorlSystem needs a change here
// and in the line count of 12 that the test expects.
const char* const kStartupLines[] = {
    "   ORVMain::InitVorlSystem Opening Vorl",
    "   ORVMain::InitVorlSystem Opening Text System",
    "   ORVMain::InitVorlSystem Opening Directory Support",
    "   ORVMain::InitVorlSystem Adding text files",
    "   ORVMain::InitVorlSystem Opening Font System",
    "   ORVMain::InitVorlSystem Opening Sound System",
    "   ORVMain::InitVorlSystem Opening RNG",
    "   ORVMain::InitVorlSystem Opening Asset System",
    "   ORVMain::InitVorlSystem Adding Asset Library",
    "   ORVMain::InitVorlSystem Resolving Asset System",
    "   ORVMain::InitVorlSystem Adding user-defined callbacks",
    "   ORVMain::InitVorlSystem exit",
};

// Names the asset system must know once start-up has added the callbacks. Only presence is tested,
// so a callback registered beyond these goes unnoticed.
const char* const kCallbackNames[] = {"strat_preview_mapselect_callback",
                                      "strat_preview_loadmap_callback",
                                      "strat_preview_mapselect_callbacknew",
                                      "strat_preview_sideselect_callback",
                                      "strat_preview_scenarioinfomenu_callback",
                                      "SideSelectionDrawTeams",
                                      "SideSelectionDrawColors",
                                      "ProgressScreenDrawBar",
                                      "RaceBookPictureCallback",
                                      "CampaignMapsCallback",
                                      "CampaignSelectionCallback",
                                      "IntroSceneCallback",
                                      "callback_credits_menu",
                                      "DrawCampaignInfoText",
                                      "DrawCampaignMedals"};

// Binary mode writes the bytes as given, so the code page test's "\r\n" line ends reach the disk
// unchanged. An existing file is replaced, and the stream closes on return, so the caller can read
// the file at once. The path goes straight to the host's file system: names with backslashes must
// pass through win32::ResolvePath first.
void WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// Thirteen empty sections under the GameData root: enough to count as valid, as presence is what
// matters and not content. The "nopromotion.xml" case below is this text less its last section.
const char* const kValidGameData =
    "<GameData><Terrain/><BuildingDisplay/><ArmyDisplay/><Army/><Age/><Realm/><Civ/><Lair/><Portal/>"
    "<City/><Village/><Site/><Promotion/></GameData>";

// The program as it starts in its own folder: the engine up with its window, the application
// object made (which loads the cursors), sound through the null output.
class VorlSystemTest : public GameFixture {
protected:
  // The order matters: the sound variable is set before anything opens sound, and the folder is
  // changed before the engine starts, because names such as "Assets\\GameData.xml" are relative to
  // it.
  void SetUp() override {
    GameFixture::SetUp();
    setenv("QUELMARCH_SOUND", "null", 1);
    ASSERT_EQ(chdir(QM_GAME_DIR), 0);
    // Paths looked up from the previous working folder must not answer for this one.
    win32::ClearPathCache();
    g_Vorl->m_Resolution = 2;
    ASSERT_TRUE(InitEngine(nullptr));
    orv = ORVMain::GetInstance();
  }
  // Runs after a failed test too, and after tests that have already closed the services
  // themselves, so CloseVorlSystem has to bear a second call. The single instances are destroyed
  // here so that the next test starts without them, and the sound variable is removed so that it
  // does not leak into other fixtures.
  void TearDown() override {
    // A failed test may leave the services up.
    orv->CloseVorlSystem();
    cSelectCustomDataMenu::DestroyInstance();
    cScenarioLoader::DestroyInstance();
    cEditorScenarioData::DestroyInstance();
    unsetenv("QUELMARCH_SOUND");
    GameFixture::TearDown();
  }
  // Borrowed from ORVMain's own instance: set as the last step of SetUp and not deleted by this
  // fixture.
  ORVMain* orv = nullptr;
};

TEST_F(VorlSystemTest, TheDemoFolderStartsCleanlyAndClosesEverything) {
  orv->InitVorlSystem();
  EXPECT_TRUE(g_Vorl->m_Opened);

  cTextLibrary* text = cTextLibrary::GetInstance();
  cString language;
  EXPECT_STREQ(text->GetLanguageName(language, -1).GetText(), "English");
  EXPECT_STREQ(text->GetText("[YES]"), "Yes");
  EXPECT_STREQ(text->GetText("[QUITING_GAME]"), "Leaving the game...");

  ASSERT_TRUE(cFontSystem::HasInstance());
  EXPECT_TRUE(cFontSystem::GetInstance()->IsLoaded());
  EXPECT_EQ(cFontSystem::GetInstance()->GetFontCount(), 40);

  // The stored volumes, 127 of 255 on a first run.
  cSoundSystem* sound = cSoundSystem::GetInstance();
  // Settings run from 0 to 255 and the sound system from 0.0 to 1.0, so 127 becomes about 0.498.
  EXPECT_FLOAT_EQ(sound->GetMusicVolume(), 127.0f / 255.0f);
  EXPECT_FLOAT_EQ(sound->GetEffectsVolume(), 127.0f / 255.0f);
  EXPECT_FLOAT_EQ(sound->GetVoiceVolume(), 127.0f / 255.0f);

  cVorlAssetSystem* assets = cVorlAssetSystem::GetInstance();
  // Walks the linked list of all assets. EXPECT rather than ASSERT lets one run report each broken
  // reference by its tag instead of stopping at the first.
  for (cAsset* a = assets->GetFirstAsset(); a; a = a->m_Next)
    EXPECT_TRUE(a->Resolve()) << a->GetTag().GetText() << ": every reference of the library is found";
  struct Expected {
    const char* tag;
    int32_t kind;
  } expected[] = {{"font_plain", kAssetFont},    {"font_hi", kAssetFont},          {"color_text", kAssetColor},
                  {"cursor_main", kAssetCursor}, {"cursor_minimap", kAssetCursor}, {"music_intro", kAssetSound},
                  {"music_track9", kAssetSound}, {"bmp_CursorRally", kAssetBitmap}};
  for (const Expected& e : expected) {
    // ASSERT, because the next check dereferences the asset.
    cAsset* asset = assets->FindAsset(e.tag);
    ASSERT_NE(asset, nullptr) << e.tag;
    EXPECT_EQ(asset->GetKind(), e.kind) << e.tag;
  }
  int cursors = 0;
  // Each comparison adds 0 or 1. The equal count rules out cursors in the library beyond the
  // table, and the loop below rules out table entries the library lacks.
  for (cAsset* a = assets->GetFirstAsset(); a; a = a->m_Next) cursors += a->GetKind() == kAssetCursor;
  EXPECT_EQ(cursors, kCursorFileCount);
  // The library's cursors are the application object's cursor table: a tag per slot, over the
  // picture that slot loads.
  for (const CursorFile& c : kCursorFiles) {
    // Follows the tags from cursor to image to bitmap. A dynamic_cast of null or of another asset
    // kind gives null, so each ASSERT covers both a missing tag and a tag of the wrong type.
    auto* cursor = dynamic_cast<cAssetCursor*>(assets->FindAsset(c.tag));
    ASSERT_NE(cursor, nullptr) << c.tag;
    auto* image = dynamic_cast<cAssetBitmapImage*>(assets->FindAsset(cursor->m_ImageTag.GetText()));
    ASSERT_NE(image, nullptr) << c.tag;
    auto* bitmap = dynamic_cast<cAssetBitmap*>(assets->FindAsset(image->m_BitmapTag.GetText()));
    ASSERT_NE(bitmap, nullptr) << c.tag;
    EXPECT_EQ(std::string(bitmap->m_Path.GetText()), std::string("Assets\\Graphics\\") + c.file) << c.tag;
  }
  for (const char* name : kCallbackNames) EXPECT_NE(assets->FindUserFunction(name), nullptr) << name;
  for (int i = 0; i < cGameGlobals::CURSOR_COUNT; ++i)
    EXPECT_NE(GameCursor(i)->GetImage(), nullptr) << "cursor " << i << " has its picture";

  // The start-up log holds the steps in order and nothing between them.
  const std::string log = StartupLog();
  // The log already holds earlier lines, so the count starts at the first start-up step and runs
  // to the end of the log. It is read before CloseVorlSystem, which keeps anything logged while
  // closing out of the count.
  size_t at = log.find(kStartupLines[0]);
  ASSERT_NE(at, std::string::npos) << log;
  const std::string steps = log.substr(at);
  size_t lines = 0;
  for (char c : steps) lines += c == '\n';
  EXPECT_EQ(lines, 12u) << steps;
  for (const char* line : kStartupLines) {
    // Each search resumes at the previous match, not past it. That is enough for the order because
    // no entry is the beginning of another.
    const size_t found = log.find(line, at);
    ASSERT_NE(found, std::string::npos) << line << "\n" << log;
    at = found;
  }

  orv->CloseVorlSystem();
  EXPECT_FALSE(cVorlAssetSystem::HasInstance());
  EXPECT_FALSE(cFontSystem::HasInstance());
  EXPECT_FALSE(cSoundSystem::HasInstance());
  EXPECT_FALSE(g_Vorl->m_Opened);
  EXPECT_FALSE(MusicPlayer()->IsWorkerRunning());
}

TEST_F(VorlSystemTest, AMusicVolumeOfZeroSilencesTheMusic) {
  cSoundSettings* volumes = cSoundSettings::GetInstance();
  // 0 / 255 gives 0.0 and 255 / 255 gives 1.0. The full voice volume shows that silencing the
  // music leaves the other channels alone. The values are saved before InitVorlSystem, which takes
  // the volumes from the settings.
  volumes->SetMusicVolume(0);
  volumes->SetVoiceVolume(255);
  volumes->Save();
  orv->InitVorlSystem();
  EXPECT_FLOAT_EQ(cSoundSystem::GetInstance()->GetMusicVolume(), 0.0f);
  EXPECT_FLOAT_EQ(cSoundSystem::GetInstance()->GetVoiceVolume(), 1.0f);
}

// Checks the choice first by scenario name alone, then by run mode. "Both" exists in the game
// folder and the user's folder, "UserOnly" just in the user's, "Broken" has a file that lacks
// sections, and "Nowhere" has no folder.
TEST_F(VorlSystemTest, TheGameDataFileInEffect) {
  cDirectorySupport::GetInstance()->CreateFolders(true);
  // The directory texts end in a separator, so names are appended directly. They are copied into
  // std::string to be combined below.
  const std::string userScenarios = cDirectorySupport::GetInstance()->GetDirectory(5)->GetText();
  const std::string temp = cDirectorySupport::GetInstance()->GetDirectory(11)->GetText();
  // Scenario folders of our own in the game folder are made here and taken away after.
  CreateDirectoryA("Scenario", nullptr);
  CreateDirectoryA("Scenario\\Both", nullptr);
  CreateDirectoryA("Scenario\\Broken", nullptr);
  WriteText("Scenario/Both/GameData.xml", kValidGameData);
  WriteText("Scenario/Broken/GameData.xml", "<GameData><Terrain/></GameData>");
  CreateDirectoryA((userScenarios + "Both").c_str(), nullptr);
  CreateDirectoryA((userScenarios + "UserOnly").c_str(), nullptr);
  WriteText(win32::ResolvePath((userScenarios + "Both\\GameData.xml").c_str()), kValidGameData);
  WriteText(win32::ResolvePath((userScenarios + "UserOnly\\GameData.xml").c_str()), kValidGameData);
  // The files were written behind the path cache's back, so a lookup remembered from before they
  // existed has to be dropped.
  win32::ClearPathCache();

  cString path;
  // The game folder wins over the user's folder when both hold a valid file. An invalid file
  // counts as none, so "Broken" falls back to the stock file just as "Nowhere" does.
  GetScenarioGameDataPath(path, "Both");
  EXPECT_STREQ(path.GetText(), "Scenario\\Both\\GameData.xml");
  GetScenarioGameDataPath(path, "UserOnly");
  EXPECT_EQ(std::string(path.GetText()), userScenarios + "UserOnly\\GameData.xml");
  GetScenarioGameDataPath(path, "Broken");
  EXPECT_STREQ(path.GetText(), "Assets\\GameData.xml");
  GetScenarioGameDataPath(path, "Nowhere");
  EXPECT_STREQ(path.GetText(), "Assets\\GameData.xml");

  // The editor modes go by the scenario's own file, and the game modes by the file in the temp
  // folder. MODE_LOADING_GAME with "Both" and no temp file therefore gives the stock file,
  // although that scenario has a valid one. The front end and closing modes give the stock file
  // even with a temp file present.
  struct Case {
    int32_t mode;
    const char* scenario;
    bool tempFile;
    std::string expected;
  } cases[] = {
      {ORVMain::MODE_FRONT_END, "Both", true, "Assets\\GameData.xml"},
      {ORVMain::MODE_EDITOR, "Both", false, "Scenario\\Both\\GameData.xml"},
      {ORVMain::MODE_LOADING_EDITOR, "UserOnly", false, userScenarios + "UserOnly\\GameData.xml"},
      {ORVMain::MODE_EDITOR, "Broken", false, "Assets\\GameData.xml"},
      {ORVMain::MODE_GAME, "Both", true, temp + "GameData.xml"},
      {ORVMain::MODE_LOADING_GAME, "Both", false, "Assets\\GameData.xml"},
      {ORVMain::MODE_CLOSING_GAME, "Both", true, "Assets\\GameData.xml"},
  };
  for (const Case& c : cases) {
    // Each row creates or deletes the temp file itself, so no row depends on the one before it.
    // The cache is cleared afterwards because the file's existence may just have changed.
    if (c.tempFile)
      WriteText(win32::ResolvePath((temp + "GameData.xml").c_str()), kValidGameData);
    else
      DeleteFileA((temp + "GameData.xml").c_str());
    win32::ClearPathCache();
    cGameMode::SetRunMode(c.mode);
    SetLevelScenarioName(c.scenario);
    GetGameDataPath(path);
    EXPECT_EQ(std::string(path.GetText()), c.expected) << c.mode << " " << c.scenario;
  }
  // The run mode is global and would otherwise stay at the last row's MODE_CLOSING_GAME.
  cGameMode::SetRunMode(ORVMain::MODE_FRONT_END);
  // Only the folders made here: the game folder's own scenarios stay for the other tests.
  std::system("rm -rf Scenario/Both Scenario/Broken");
  // Removes the folder only if it is empty, so one that held scenarios before the test survives.
  RemoveDirectoryA("Scenario");
}

TEST_F(VorlSystemTest, GameDataFilesAreCheckedForTheirSections) {
  EXPECT_TRUE(IsValidGameDataFile("Assets\\GameData.xml")) << "the demo's own file";
  const std::string dir = home_ + "/";
  // Each invalid row breaks one thing: a single absent section, a different root element, or no
  // content at all.
  struct Case {
    const char* file;
    const char* text;
    bool valid;
  } cases[] = {
      {"valid.xml", kValidGameData, true},
      {"nopromotion.xml",
       "<GameData><Terrain/><BuildingDisplay/><ArmyDisplay/><Army/><Age/><Realm/><Civ/><Lair/><Portal/>"
       "<City/><Village/><Site/></GameData>",
       false},
      {"otherroot.xml", "<Assets><Terrain/></Assets>", false},
      {"empty.xml", "", false},
  };
  for (const Case& c : cases) {
    WriteText(dir + c.file, c.text);
    EXPECT_EQ(IsValidGameDataFile((dir + c.file).c_str()), c.valid) << c.file;
  }
  // A file that does not exist and an empty name are answered with false, like a bad file.
  EXPECT_FALSE(IsValidGameDataFile((dir + "missing.xml").c_str()));
  EXPECT_FALSE(IsValidGameDataFile(""));
}

TEST_F(VorlSystemTest, TheCodePageFileIsReadLineByLineWithinItsFields) {
  const std::string path = home_ + "/CODEPAGE.RES";
  // Line ends of "\r\n" must leave no "\r" in the fields.
  WriteText(path, "Japanese_Japan.932\r\n932\r\n3\r\n81-9f,e0-fc\r\n");
  CodePageFile file;
  ASSERT_TRUE(ReadCodePageFile(path.c_str(), &file));
  EXPECT_STREQ(file.locale, "Japanese_Japan.932");
  EXPECT_STREQ(file.codePage, "932");
  EXPECT_STREQ(file.mode, "3");
  EXPECT_STREQ(file.extra, "81-9f,e0-fc");

  // The 200 characters are cut to the 80 the locale field holds, and the other 120 are dropped:
  // the code page still reads "1252" from the next line. This text also has plain "\n" ends and an
  // unterminated last line. The same struct is reused, so the empty extra field shows that the
  // earlier "81-9f,e0-fc" was cleared.
  WriteText(path, std::string(200, 'L') + "\n1252\n1");
  ASSERT_TRUE(ReadCodePageFile(path.c_str(), &file));
  EXPECT_EQ(std::string(file.locale), std::string(80, 'L'));
  EXPECT_STREQ(file.codePage, "1252");
  EXPECT_STREQ(file.mode, "1");
  EXPECT_STREQ(file.extra, "") << "a file that ends after line 3";

  EXPECT_FALSE(ReadCodePageFile((home_ + "/none.res").c_str(), &file));
}

// InitVorlSystem is not called here, and the record is all zeros. For the four later callbacks,
// passing means simply returning from the call.
TEST_F(VorlSystemTest, PreviewsDrawNothingWithoutAScreenOrAPreview) {
  UserDrawRecord record{};
  strat_preview_loadmap_callback(0, &record);
  // Stands directly after the first callback so that it speaks for that one alone.
  EXPECT_FALSE(cEditorScenarioData::HasInstance()) << "the load-map preview does not make editor data";
  strat_preview_mapselect_callback(0, &record);
  strat_preview_mapselect_callbacknew(0, &record);
  strat_preview_sideselect_callback(0, &record);
  strat_preview_scenarioinfomenu_callback(0, &record);
}

TEST_F(VorlSystemTest, ClosingTheGameServicesLeavesNoneBehindInTheirOrder) {
  // The framework must be up first, so that the closing below has it to take down along with the
  // game's services.
  ASSERT_TRUE(orv->InitVorlSystem());
  // What a session of play leaves up at program end.
  cMainMenu::GetInstance();
  cPlayerName::GetInstance();
  cGameTimer::GetInstance();
  cScenarioLoader::GetInstance();
  cEditorScenarioData::GetInstance();
  cGameScenarioData::GetInstance();
  cvqrSoundManager::GetInstance();
  cScenarioFiles::GetInstance();
  cScenarioList::GetInstance();
  cSaveGameList::GetInstance();
  cAgeManager::GetInstance();
  cMultiplayerManager::GetInstance();

  // One call has to destroy each instance made above as well as the framework services.
  orv->CloseGameServices();
  EXPECT_FALSE(cMainMenu::HasInstance());
  EXPECT_FALSE(cPlayerName::HasInstance());
  EXPECT_FALSE(cGameTimer::HasInstance());
  EXPECT_FALSE(Singleton<cScenarioLoader>::Has());
  EXPECT_FALSE(cEditorScenarioData::HasInstance());
  EXPECT_FALSE(cGameScenarioData::HasInstance());
  EXPECT_FALSE(cvqrSoundManager::HasInstance());
  EXPECT_FALSE(Singleton<cScenarioFiles>::Has());
  EXPECT_FALSE(Singleton<cScenarioList>::Has());
  EXPECT_FALSE(Singleton<cSaveGameList>::Has());
  EXPECT_FALSE(cAgeManager::HasInstance());
  // The multiplayer manager is looked up through the current net context, not through a
  // HasInstance of its own.
  EXPECT_FALSE(cNetContext::GetCurrent()->HasManager());
  EXPECT_FALSE(g_Vorl->m_Opened) << "the framework closes last";
  EXPECT_FALSE(cStatisticsManager::HasInstance());
}

}  // namespace QM_FILE_LOCAL
