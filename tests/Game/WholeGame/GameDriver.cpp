#include "Game/WholeGame/GameDriver.h"
#include "tests/Game/LevelObjects.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <typeinfo>

#include "Engine/ParticleEffect.h"
#include "Engine/ar3d/Actor.h"
#include "Engine/ar3d/RenderDevice.h"
#include "Game/Map/cMapGrid.h"
#include "Game/Armies/cArmyInstance.h"
#include "Engine/ParticleScriptLibrary.h"
#include "Engine/ar3d/Sysar.h"
#include "Engine/ilib/ErrorHandler.h"
#include "Framework/Base/cDirectorySupport.h"
#include "Framework/Core/cVorl.h"
#include "Framework/Core/cVorlMenu.h"
#include "Framework/Core/cWindow.h"
#include "Framework/Services/cDice.h"
#include "Framework/Services/cSoundSystem.h"
#include "Framework/Widgets/cDropList.h"
#include "Framework/Widgets/cListBox.h"
#include "Game/FrontEnd/cMainMenu.h"
#include "Game/FrontEnd/cMapSelection.h"
#include "Game/FrontEnd/cPlayerName.h"
#include "Game/FrontEnd/cSideSelection.h"
#include "Game/Map/GlobalVisibilityMap.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Map/cUtility.h"
#include "Game/Multiplayer/cDirectPlayPeer.h"
#include "Game/Multiplayer/cMultiplayerManager.h"
#include "Game/Multiplayer/cScenarioTransfer.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Session/cCommandLine.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Settings/cGameSettings.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/Scenario/cGameTimer.h"
#include "Game/Session/cSaveGameFiles.h"
#include "Game/Scenario/cScenarioFiles.h"
#include "Game/Settings/cSoundSettings.h"
#include "Game/Settings/cVideoSettings.h"
#include "Game/VQRMain/Globals.h"
#include "Game/VQRMain/ORVMain.h"
#include "Game/VQRMain/ScreenList.h"
#include "Platform/d3d9/D3D9Backend.h"
#include "Platform/d3d9/NullD3D9.h"
#include "Platform/win32/Win32Input.h"
#include "Platform/win32/Win32Path.h"
#include "Platform/win32/Win32Registry.h"
#include "Platform/win32/Win32Time.h"
#include "Platform/win32/Win32Window.h"
#include "tests/Game/ProcessEnd.h"

namespace fs = std::filesystem;

namespace {

// The engine would read ahead every file of the game folder into memory it thinks it has.
uint64_t NoPrefetch() { return 0x0FEFFFFFu; }
void NoSleep(DWORD) {}

LPARAM PointAt(int x, int y) { return MAKELPARAM(x, y); }

// The window's pixels of a point of the 1024 x 768 layout the screens are described in.
void ToWindow(int* x, int* y) {
  if (g_ScreenWidth > 0 && g_ScreenWidth != 1024) *x = *x * g_ScreenWidth / 1024;
  if (g_ScreenHeight > 0 && g_ScreenHeight != 768) *y = *y * g_ScreenHeight / 768;
}

}  // namespace

GameDriver::GameDriver(Watching watching) : m_watching(watching) {
  char cwd[PATH_MAX];
  if (getcwd(cwd, sizeof cwd)) m_cwd = cwd;
}

GameDriver::~GameDriver() { Stop(); }

bool GameDriver::Fail(const std::string& why) {
  m_error = why;
  return false;
}

bool GameDriver::MakeGameFolder() {
#ifndef QM_GAME_DIR
  return Fail("the build has no game folder");
#else
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/quelmarch-driver-XXXXXX";
  if (!mkdtemp(&pattern[0])) return Fail("no scratch folder");
  m_root = pattern;
  m_game = m_root + "/game";
  m_home = m_root + "/home";
  std::error_code error;
  fs::create_directories(m_game, error);
  fs::create_directories(m_home, error);
  // The scenario folders are copied (the catalogue lists real folders only and a game writes
  // beside its scenario); everything else is seen through links, except the text files the
  // program writes beside itself. The movies stay out: the clock the driver holds still would
  // never let them end.
  for (const fs::directory_entry& entry : fs::directory_iterator(QM_GAME_DIR, error)) {
    const fs::path name = entry.path().filename();
    const fs::path to = fs::path(m_game) / name;
    if (name == "MOVIE") continue;
    if (name == "Scenario")
      fs::copy(entry.path(), to, fs::copy_options::recursive, error);
    else if (entry.is_directory() || name.extension() != ".txt")
      fs::create_symlink(entry.path(), to, error);
    else
      fs::copy_file(entry.path(), to, error);
    if (error) return Fail("game folder: " + name.string() + ": " + error.message());
  }
  return true;
#endif
}

// The session, the catalogues and the screens live as long as the process: a run starts
// without the ones an earlier test left.
void GameDriver::FreeProcessObjects() {
  cVorlMenu::CloseAll();
  DestroyAllScreens();
  cScenarioTransfer::DestroyInstance();
  cMultiplayerManager::DestroyInstance();
  cDirectPlayPeer::DestroyInstance();
  cScenarioFiles::DestroyInstance();
  cSaveGameFiles::DestroyInstance();
}

bool GameDriver::Start() {
  if (m_started) return Fail("started twice");
  FreeProcessObjects();
  if (!MakeGameFolder()) return false;
  if (chdir(m_game.c_str()) != 0) return Fail("cannot enter " + m_game);
  m_started = true;
  win32::ClearPathCache();
  for (KeptVariable& kept : m_kept) {
    const char* value = std::getenv(kept.name);
    kept.set = value != nullptr;
    kept.value = value ? value : "";
  }
  m_keptBackend = d3d9_get_backend();
  setenv("QUELMARCH_HOME", m_home.c_str(), 1);
  win32::ForgetRegistry();
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("QUELMARCH_SOUND", "null", 1);
  win32::ResetWindowSystemForTesting();
  d3d9null::reset_adapter_profile();
  d3d9_set_backend("null");
  sys_set_memory_size_reader(&NoPrefetch);
  ORVMain::SetSleepForTesting(&NoSleep);
  // Everything that reads the system clock sees it move by the step alone.
  win32::FreezeTimeGetTime(true);
  m_offset = 0;
  win32::SetTimeGetTimeOffset(0);

  // As main and WinMain start the program (see the head of GameDriver.h for what is left out).
  // The framework's one object is static and outlives a run in this process; a program's run
  // starts with it not closing.
  if (g_Vorl) {
    g_Vorl->m_Closing = false;
    m_vorlWindowed = g_Vorl->m_Windowed;
    m_vorlResolution = g_Vorl->m_Resolution;
  }
  cGameGlobals::Create();
  if (cMemoryLog* log = MemoryLog()) log->Open("pyl_mem_log.txt", -1);
  cVideoSettings::GetInstance()->Save();
  cGameSettings::GetInstance()->Save();
  cSoundSettings::GetInstance()->Save();
  cCommandLine* commandLine = cCommandLine::GetInstance();
  commandLine->Reset();
  char noArguments[] = "";
  commandLine->Parse(noArguments);
  cDirectorySupport::GetInstance()->CreateFolders(true);
  // A window in the smallest display mode (640 x 480): the null device clears its targets
  // pixel by pixel. The screens keep their 1024 x 768 layout, scaled to the window.
  cVideoSettings* video = cVideoSettings::GetInstance();
  video->Load();
  video->SetFullscreen(0);
  video->SetResolution(0);
  video->Save();
  if (g_Vorl) g_Vorl->SetDisplayMode(true, 0, 0);
  if (!InitEngine(nullptr)) return Fail("the engine did not start");
  RecordDeviceCalls(false);
  ShowFrames(m_watching == kWatched);
  cVideoSettings* rated = cVideoSettings::GetInstance();
  if (rated->GetAutoDetectCount() <= 0) {
    rated->ApplyAdapterRating(rated->RateAdapter());
    rated->SetAutoDetectCount(1);
  }
  // The lowest graphics tier: the null device fills every pixel of a cleared target in
  // software, and shadow maps and bloom targets would cost most of each frame.
  rated->SetGraphicQuality(0);
  rated->SetSceneglow(0);
  rated->Save();
  ParticleScriptLibrary::load();
  if (!ORVMain::GetInstance()->OpenORV()) return Fail("the application object did not open (see Startup.log)");
  // The program seeds the dice from the clock, and a skirmish's seed is drawn from the dice: a
  // fixed seed gives a test the same fights on every run (a test may seed again for its own).
  cDice::GetInstance()->Seed(kDiceSeed);
  // The window is shown and active, as the player's is.
  sys.is_active = 1;
  App()->m_windowActive = 1;
  if (!RunFrames(2)) return false;
  if (!cMainMenu::HasInstance() || !cMainMenu::GetInstance()->m_Open) return Fail("no main menu");
  return true;
}

void GameDriver::Stop() {
  if (!m_started) return;
  m_started = false;
  if (ORVMain::HasInstance()) {
    ORVMain* app = App();
    // The window's close, as the player closes it: the game ends, then the loop.
    app->Quit();
    for (int i = 0; i < kPassLimit && app->MainLoopPass() != ORVMain::PASS_ENDED; ++i) {
      m_offset += kStep;
      win32::SetTimeGetTimeOffset(m_offset);
    }
    // The objects a process's end frees with it, while the framework that holds their frames
    // is still open: every screen (a name once confirmed would not be asked for again).
    cVorlMenu::CloseAll();
    DestroyAllScreens();
    app->CloseORV();
  }
  ParticleEffectList::clear();
  ParticleScriptLibrary::release();
  DeInitAM3();
  ORVMain::DestroyInstance();
  cDirectorySupport::DestroyInstance();
  cCommandLine::DestroyInstance();
  cGameTimer::DestroyInstance();
  FreeProcessObjects();
  // The fog of war lives from level to level, and the registry store is read once per run.
  GlobalVisibilityMap::DestroyInstance();
  win32::ForgetRegistry();
  FreeSettingsAndSound();
  if (cMemoryLog* log = MemoryLog()) log->Close();
  cGameGlobals::Destroy();
  PutBackWindowState(m_vorlWindowed, m_vorlResolution);
  ORVMain::SetSleepForTesting(nullptr);
  ORVMain::SetFramesSeen(true);
  sys_set_memory_size_reader(nullptr);
  win32::SetTimeGetTimeOffset(0);
  win32::FreezeTimeGetTime(false);
  d3d9null::reset_adapter_profile();
  win32::ResetWindowSystemForTesting();
  if (!m_cwd.empty() && chdir(m_cwd.c_str()) != 0) m_error = "cannot go back to " + m_cwd;
  win32::ClearPathCache();
  // Video started on the dummy driver ends with the run when the process asked for another.
  for (const KeptVariable& kept : m_kept)
    if (std::strcmp(kept.name, "SDL_VIDEODRIVER") == 0 && (!kept.set || kept.value != "dummy"))
      win32::EndVideoForTesting();
  for (const KeptVariable& kept : m_kept) {
    if (kept.set)
      setenv(kept.name, kept.value.c_str(), 1);
    else
      unsetenv(kept.name);
  }
  if (!m_keptBackend.empty()) d3d9_set_backend(m_keptBackend.c_str());
  std::error_code error;
  if (!m_root.empty()) fs::remove_all(m_root, error);
  m_root.clear();
}

bool GameDriver::RunFrames(int frames) {
  if (!m_started || !ORVMain::HasInstance()) return Fail("not started");
  for (int frame = 0; frame < frames; ++frame) {
    ORVMain::Pass pass = ORVMain::PASS_MESSAGE;
    int passes = 0;
    do {
      pass = App()->MainLoopPass();
      if (pass == ORVMain::PASS_ENDED) return Fail("the main loop ended");
    } while (pass != ORVMain::PASS_FRAME && ++passes < kPassLimit);
    if (pass != ORVMain::PASS_FRAME) return Fail("no frame within the pass limit");
    ++m_frames;
    m_offset += m_step;
    win32::SetTimeGetTimeOffset(m_offset);
  }
  return true;
}

// --- Acting ------------------------------------------------------------------------------------

void GameDriver::Post(UINT message, WPARAM wParam, LPARAM lParam) { PostMessageA(sys.window, message, wParam, lParam); }

void GameDriver::Click(int x, int y) {
  ToWindow(&x, &y);
  Post(WM_MOUSEMOVE, 0, PointAt(x, y));
  Post(WM_LBUTTONDOWN, MK_LBUTTON, PointAt(x, y));
  Post(WM_LBUTTONUP, 0, PointAt(x, y));
}

void GameDriver::RightClick(int x, int y) {
  ToWindow(&x, &y);
  Post(WM_MOUSEMOVE, 0, PointAt(x, y));
  Post(WM_RBUTTONDOWN, MK_RBUTTON, PointAt(x, y));
  Post(WM_RBUTTONUP, 0, PointAt(x, y));
}

void GameDriver::MoveMouse(int x, int y) {
  ToWindow(&x, &y);
  Post(WM_MOUSEMOVE, 0, PointAt(x, y));
}

bool GameDriver::Drag(int x0, int y0, int x1, int y1, int frames) {
  ToWindow(&x0, &y0);
  ToWindow(&x1, &y1);
  Post(WM_MOUSEMOVE, 0, PointAt(x0, y0));
  Post(WM_LBUTTONDOWN, MK_LBUTTON, PointAt(x0, y0));
  const int steps = frames > 0 ? frames : 1;
  for (int i = 1; i <= steps; ++i) {
    Post(WM_MOUSEMOVE, MK_LBUTTON, PointAt(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps));
    if (frames > 0 && !RunFrames(1)) return false;
  }
  Post(WM_LBUTTONUP, 0, PointAt(x1, y1));
  return RunFrames(1);
}

void GameDriver::HoldKey(WPARAM virtualKey, bool down) {
  Post(down ? WM_KEYDOWN : WM_KEYUP, virtualKey, down ? 1 : static_cast<LPARAM>(0xC0000001u));
}

bool GameDriver::LayoutPointOf(const float world[3], int* x, int* y) {
  int sx = 0, sy = 0;
  if (!cUtility::WorldToScreen(world[0], world[1], world[2], &sx, &sy)) return false;
  if (g_ScreenWidth > 0) sx = sx * 1024 / g_ScreenWidth;
  if (g_ScreenHeight > 0) sy = sy * 768 / g_ScreenHeight;
  *x = sx;
  *y = sy;
  return sx > 5 && sx < 1019 && sy > 4 && sy < 764;
}

bool GameDriver::PointOver(const cMapObjectActiveInstance* object, int* x, int* y) {
  BoundingSphere sphere{};
  if (!object->m_actor || !object->m_actor->get_bounding_sphere(&sphere, 1)) return false;
  const float centre[3] = {sphere.center.x, sphere.center.y, sphere.center.z};
  return LayoutPointOf(centre, x, y);
}

bool GameDriver::PointOverCell(GridPos cell, int* x, int* y) {
  const float world[3] = {cell.x * 60.0f + 30.0f, cell.y * 60.0f + 30.0f,
                          static_cast<float>(cMapSystem::GetInstance()->GetGrid(cell)->m_height)};
  return LayoutPointOf(world, x, y);
}

void GameDriver::MiddleOf(const cWindow* widget, int* x, int* y) {
  *x = widget->GetAbsX() + widget->m_Width / 2;
  *y = widget->GetAbsY() + widget->m_Height / 2;
}

bool GameDriver::ClickWidget(cVorlMenu* screen, const char* widget) {
  cWindow* found = screen ? screen->FindWidget(widget) : nullptr;
  if (!found) return Fail(std::string("no widget ") + widget);
  int x, y;
  MiddleOf(found, &x, &y);
  Click(x, y);
  return true;
}

bool GameDriver::ChooseInDropList(cVorlMenu* screen, const char* widget, int entry) {
  cDropList* drop = screen ? dynamic_cast<cDropList*>(screen->FindWidget(widget)) : nullptr;
  if (!drop) return Fail(std::string("no drop-down list ") + widget);
  if (entry < 0 || entry >= drop->GetItemCount()) return Fail(std::string("no such entry in ") + widget);
  if (!ClickWidget(screen, widget) || !RunFrames(1)) return false;
  if (!drop->m_Open) return Fail(std::string(widget) + " did not open");
  // The entry's row, below the box or above it as the list opens.
  const int first = drop->OpensDown() ? drop->m_Height + drop->m_TopHeight : drop->m_TopHeight - drop->ListHeight();
  Click(drop->GetAbsX() + drop->m_Width / 2,
        drop->GetAbsY() + first + entry * drop->m_LineHeight + drop->m_LineHeight / 2);
  return RunFrames(1);
}

void GameDriver::Key(WPARAM virtualKey) {
  Post(WM_KEYDOWN, virtualKey, 1);
  Post(WM_KEYUP, virtualKey, static_cast<LPARAM>(0xC0000001u));
}

void GameDriver::Type(const std::string& text) {
  for (const char c : text) Post(WM_CHAR, static_cast<unsigned char>(c), 1);
}

// --- The skirmish ------------------------------------------------------------------------------

bool GameDriver::ChooseMap(const std::string& map, int victory) {
  cMapSelection* maps = cMapSelection::GetInstance();
  if (!maps->m_Open) return Fail("no map selection after the name");
  // The list reads one map's details per timer tick.
  if (!RunUntil([maps] {
        for (const MapListEntry& entry : maps->m_Entries)
          if (entry.info == MapListEntry::kNotRead) return false;
        return true;
      }))
    return Fail("the map list never finished reading");
  cListBox* list = dynamic_cast<cListBox*>(maps->FindWidget("list_maps"));
  const int16_t line = list ? list->FindLine(map.c_str()) : int16_t(-1);
  if (line < 0) return Fail("no map \"" + map + "\" in the list");
  if (line < list->m_TopLine || line >= list->m_TopLine + list->m_VisibleLines)
    return Fail("the map's line is out of sight");
  Click(list->GetAbsX() + 40,
        list->GetAbsY() + list->m_Edge + (line - list->m_TopLine) * list->m_LineHeight + list->m_LineHeight / 2);
  if (!RunFrames(2)) return false;
  if (list->GetSelection() != line) return Fail("the map's line was not selected");
  if (victory != 0 && !ChooseInDropList(maps, "drop_victory", victory)) return false;
  return ClickWidget(maps, "butt_continue") && RunFrames(2);
}

bool GameDriver::StartSkirmish(const Skirmish& choices) {
  if (!m_started) return Fail("not started");
  cMainMenu* menu = cMainMenu::GetInstance();
  cPlayerName* name = cPlayerName::GetInstance();
  // A name confirmed once in the run is not asked for again: the later games keep it.
  const bool named = name->m_Confirmed;
  if (named && choices.playerName != name->m_Name)
    return Fail(std::string("the run's player is \"") + name->m_Name + "\" already");
  if (!ClickWidget(menu, "butt_skirmish") || !RunFrames(2)) return false;
  if (const cVorlMenu* top = cVorlMenu::Top(); !named && !name->m_Open)
    return Fail(std::string("no player name box after the skirmish button; menu open ") + std::to_string(menu->m_Open) +
                ", top " + (top != nullptr ? typeid(*top).name() : "none"));
  if (!named) {
    // The name box holds the stored or default name: it is replaced as a player would.
    for (int i = 0; i < cPlayerName::kNameSize; ++i) Key(VK_BACK);
    Type(choices.playerName);
    if (!RunFrames(2)) return false;
    if (choices.playerName != name->m_Name) return Fail(std::string("the name box holds \"") + name->m_Name + "\"");
    if (!ClickWidget(name, "butt_continue") || !RunFrames(2)) return false;
  }

  if (!ChooseMap(choices.map)) return false;

  cSideSelection* sides = cSideSelection::GetInstance();
  if (!sides->m_Open) return Fail("no side selection after the map");
  // The player's row, then the computer's: controller, race, colour. The controller list
  // holds the player's name first, then the computer levels.
  const int16_t player = sides->m_Order[0], computer = sides->m_Order[1];
  if (player < 0 || computer < 0) return Fail("the map lists fewer than two sides");
  if (!ChooseInDropList(sides, "drop_side0", 0)) return false;
  if (sides->m_Rows[player].race != choices.race && !ChooseInDropList(sides, "drop_type0", choices.race)) return false;
  if (!ChooseInDropList(sides, "drop_side1", 1 + choices.computerLevel)) return false;
  if (sides->m_Rows[computer].race != choices.computerRace &&
      !ChooseInDropList(sides, "drop_type1", choices.computerRace))
    return false;
  for (int16_t more = 0; more < choices.moreComputers; ++more) {
    const int16_t position = static_cast<int16_t>(2 + more);
    const int16_t row = position < cSideSelection::kRows ? sides->m_Order[position] : int16_t(-1);
    if (row < 0) return Fail("the map lists no side " + std::to_string(position + 1));
    const std::string side = "drop_side" + std::to_string(position), type = "drop_type" + std::to_string(position);
    if (!ChooseInDropList(sides, side.c_str(), 1 + choices.computerLevel)) return false;
    if (sides->m_Rows[row].race != choices.computerRace && !ChooseInDropList(sides, type.c_str(), choices.computerRace))
      return false;
  }
  for (int16_t position = 0; choices.teams > 0 && position < 2 + choices.moreComputers; ++position) {
    const std::string team = "drop_team" + std::to_string(position);
    if (!ChooseInDropList(sides, team.c_str(), position % choices.teams)) return false;
  }
  // The colour button steps to the next colour no other row uses: the computer's row gives up
  // the player's colour first.
  for (int i = 0; i < 8 && sides->m_Rows[computer].colour == choices.colour; ++i)
    if (!ClickWidget(sides, "butt_color1") || !RunFrames(1)) return false;
  for (int i = 0; i < 8 && sides->m_Rows[player].colour != choices.colour; ++i)
    if (!ClickWidget(sides, "butt_color0") || !RunFrames(1)) return false;
  const SideRow& row = sides->m_Rows[player];
  if (row.controller != SideRow::kHuman || row.colour != choices.colour || row.race != choices.race)
    return Fail("the player's row is not as chosen: controller " + std::to_string(row.controller) + ", colour " +
                std::to_string(row.colour) + ", race " + std::to_string(row.race));
  const SideRow& other = sides->m_Rows[computer];
  if (other.controller != SideRow::kComputer || other.computerLevel != choices.computerLevel ||
      other.race != choices.computerRace)
    return Fail("the computer's row is not as chosen: controller " + std::to_string(other.controller) + ", level " +
                std::to_string(other.computerLevel) + ", race " + std::to_string(other.race));

  if (!ClickWidget(sides, "butt_start")) return false;
  if (!RunUntil([this] { return cGameMode::Get().IsRunningGame() && App()->m_levelActive; }, 20))
    return Fail("the level did not start (see Startup.log)");
  return RunFrames(1);
}

// --- Reading -----------------------------------------------------------------------------------

ORVMain* GameDriver::App() const { return ORVMain::GetInstance(); }

cGameSide* GameDriver::LocalSide() const {
  if (!ORVMain::HasInstance() || !cGameMode::Get().IsRunningGame() || !cGameScenarioData::HasInstance()) return nullptr;
  const cGameScenarioData* game = cGameScenarioData::GetInstance();
  const int16_t local = cGameMode::Get().GetLocalSide();
  return local < 0 ? nullptr : game->GetGameSide(local);
}

void GameDriver::HoldAllArmies() const {
  cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  for (InstanceId id = 0; id <= table->m_highestId; ++id)
    if (cArmyInstance* army = dynamic_cast<cArmyInstance*>(table->GetObject(id))) army->m_unitAI.m_attitude = ubsMANUAL;
}

bool GameDriver::PlaceArmiesBelowStart(int16_t count, int16_t type) const {
  const cBuildingInstance* city = StartBuilding();
  if (!city) return false;
  for (int16_t i = 0; i < count; ++i) {
    const GridPos wanted(static_cast<int16_t>(city->m_gridPos.x + 3 * i), static_cast<int16_t>(city->m_gridPos.y + 4));
    if (!ArmyNear(type, static_cast<int16_t>(i % 2), wanted, 0, 20)) return false;
  }
  return true;
}

bool GameDriver::StartDefaultSkirmish() { return Start() && StartSkirmish(Skirmish{}); }

bool GameDriver::StartHeldSkirmish(int frames) {
  if (!StartDefaultSkirmish()) return false;
  HoldAllArmies();
  return RunFrames(frames);
}

void GameDriver::ShowFrames(bool on) { ORVMain::SetFramesSeen(on); }

void GameDriver::RecordDeviceCalls(bool on) {
  if (on) ShowFrames(true);
  if (d3d9null::NullDevice* device = d3d9null::device_of(RenderDevice::device)) {
    device->set_log_limit(on ? d3d9null::NullDevice::kDefaultLogLimit : 0);
    if (!on) device->clear_log();
  }
}

cBuildingInstance* GameDriver::StartBuilding() const {
  const cGameSide* side = LocalSide();
  if (!side || !cActiveObjectInstanceManager::HasInstance()) return nullptr;
  return dynamic_cast<cBuildingInstance*>(cActiveObjectInstanceManager::GetInstance()->GetObject(side->m_startCity));
}
