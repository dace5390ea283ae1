#include "Game/VQRMain/ORVMain.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "Engine/LightSys.h"
#include "Engine/ar3d/DayClock.h"
#include "Engine/ar3d/RenderDevice.h"
#include "Engine/ar3d/RenderDeviceNeeds.h"
#include "Engine/ar3d/RenderStatistics.h"
#include "Engine/ar3d/ScreenGlow.h"
#include "Engine/ar3d/Sysar.h"
#include "Framework/Base/cXMLFile.h"
#include "Framework/Core/CoreNeeds.h"
#include "Framework/Core/QuickProfileSystem.h"
#include "Framework/Core/cVorl.h"
#include "Framework/Core/cVorlDisplay.h"
#include "Framework/Services/cSoundSystem.h"
#include "Framework/Text/cFontSystem.h"
#include "Game/Editor/cEditorMain.h"
#include "Game/InGame/cStratMapMenu.h"
#include "Game/Input/cInputHandler.h"
#include "Game/FrontEnd/FrontEndWidgets.h"
#include "Game/Multiplayer/DispatchNetMessage.h"
#include "Game/Multiplayer/cDirectPlayPeer.h"
#include "Game/FrontEnd/cCreditsMenu.h"
#include "Game/FrontEnd/cMessageBoxMenu.h"
#include "Game/FrontEnd/cOptionsMenu.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Session/SplashScreen.h"
#include "Game/Session/cCommandLine.h"
#include "Game/Scenario/cGameTimer.h"
#include "Game/Scenario/VersionText.h"
#include "Game/Scenario/cGameTimer.h"
#include "Game/VQRMain/CursorTable.h"
#include "Game/VQRMain/Globals.h"
#include "Game/MapDrawing/StratMap.h"
#include "Game/MapDrawing/cCameraTransparencyManager.h"
#include "Game/AI/SideManager.h"
#include "Game/Armies/PathFinder.h"
#include "Game/Editor/cLevelEditorMenu.h"
#include "Game/FrontEnd/cCampaignMenu.h"
#include "Game/FrontEnd/cCampaignSelectMenu.h"
#include "Game/FrontEnd/cChooseTutorialMenu.h"
#include "Game/FrontEnd/cLoadGameMenu.h"
#include "Game/FrontEnd/cMainMenu.h"
#include "Game/FrontEnd/cMapSelection.h"
#include "Game/FrontEnd/cMoviePlayer.h"
#include "Game/FrontEnd/cPlayerName.h"
#include "Game/FrontEnd/cPopupMenu.h"
#include "Game/FrontEnd/cProgressScreen.h"
#include "Game/FrontEnd/cRaceBookMenu.h"
#include "Game/FrontEnd/cScenarioInfoMenu.h"
#include "Game/FrontEnd/cScenarioMenu.h"
#include "Game/FrontEnd/cYesNoMenu.h"
#include "Game/Hud/cFloatingManager.h"
#include "Game/Hud/cPopupHelp.h"
#include "Game/InGame/cCutsceneBandsMenu.h"
#include "Game/InGame/cVictoryDefeatClickMeMenu.h"
#include "Game/InGame/cVictoryDefeatMenu.h"
#include "Game/InGame/cVictoryDefeatMPMenu.h"
#include "Game/Input/cSelectionManager.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Map/GlobalVisibilityMap.h"
#include "Game/FrontEnd/cMultiplayerEnumGames.h"
#include "Game/FrontEnd/cMultiplayerGameName.h"
#include "Game/Multiplayer/cMultiplayerManager.h"
#include "Game/Multiplayer/cNetContext.h"
#include "Game/FrontEnd/cMultiplayerProtocol.h"
#include "Game/Rules/EffectManager.h"
#include "Game/Rules/EventManager.h"
#include "Game/Rules/cMissileManager.h"
#include "Game/Rules/cParticleRenderer.h"
#include "Game/Rules/cStatisticsManager.h"
#include "Game/Rules/cVictoryConditions.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Settings/cGameSettings.h"
#include "Game/Sound/cMusicPlayer.h"
#include "Game/Settings/cVideoSettings.h"
#include "Game/Sound/cvqrSoundManager.h"
#include "Game/Objects/cFlagInstanceManager.h"
#include "Platform/sound/FSound.h"
#include "Platform/win32/Win32Time.h"
#include "Platform/win32/Win32Window.h"

namespace {

static_assert(kCursorFileCount == cGameGlobals::CURSOR_COUNT, "one picture for every cursor slot");

// The cursor that was current when the waiting cursor came on.
cVorlCursor* s_CursorBeforeWaiting = nullptr;
// The built-in movie a device reset interrupted, or -1.
int s_MovieAcrossReset = -1;

// Where the loop sleeps; tests note the sleeps instead.
void (*s_Sleep)(DWORD) = &Sleep;

// This pass's timings (ms), for the timing overlay.
struct PassTimings {
  uint32_t housekeep, engine, present, misc, ai, victory, attitude;
} s_Timings;

// The timing overlay: a window of 100 frames for the frame rate, and for six of the pass
// timings the maximum shown and the one still running.
struct TimingOverlay {
  enum { kHousekeep, kEngine, kPresent, kAttitude, kMisc, kAI, kTimings };
  uint32_t frames = 0, milliseconds = 0, lastTime = 0;
  uint32_t shownMax[kTimings] = {}, runningMax[kTimings] = {};
  // Made once per window of 100 frames; empty before the first.
  char fps[32] = "", triangles[32] = "", aniso[64] = "", alphaTest[40] = "";
} s_Overlay;

void QueueOverlayLine(const char* text, int32_t x, int32_t y) {
  if (*text) cFontSystem::GetInstance()->QueueText(0, text, x, y, 255, -1, -1, -1);
}

void QueueTimingOverlay(uint32_t now) {
  TimingOverlay& o = s_Overlay;
  if (o.lastTime != 0) {
    ++o.frames;
    o.milliseconds += now - o.lastTime;
  }
  o.lastTime = now;
  if (o.frames >= 100 && o.milliseconds > 0) {
    std::snprintf(o.fps, sizeof(o.fps), "FPS: %5.2f", o.frames * 1000.0 / o.milliseconds);
    o.frames = o.milliseconds = 0;
    for (int i = 0; i < TimingOverlay::kTimings; ++i) {
      o.shownMax[i] = o.runningMax[i];
      o.runningMax[i] = 0;
    }
    std::snprintf(o.triangles, sizeof(o.triangles), "TRI: %d",
                  static_cast<int>(RenderDevice::stats_last[STAT_TRIANGLES]));
    // The sampler modes filter anisotropically up to 4x where the device offers more than 1x.
    const int level = static_cast<int>(std::min<DWORD>(4, RenderDevice::caps.MaxAnisotropy));
    std::snprintf(o.aniso, sizeof(o.aniso), "ANISO: %s MAX. ANISO LEVELS: %d", level > 1 ? "true" : "false", level);
    // Nothing makes the texture modes test alpha alone.
    std::snprintf(o.alphaTest, sizeof(o.alphaTest), "FORCE ALPHA TEST ONLY: %s", "false");
  }
  const uint32_t timings[TimingOverlay::kTimings] = {s_Timings.housekeep, s_Timings.engine, s_Timings.present,
                                                     s_Timings.attitude,  s_Timings.misc,   s_Timings.ai};
  for (int i = 0; i < TimingOverlay::kTimings; ++i) o.runningMax[i] = std::max(o.runningMax[i], timings[i]);

  if (!cFontSystem::HasInstance()) return;
  auto ms = [](uint32_t value) { return static_cast<int>(value); };
  char line[128];
  QueueOverlayLine(o.fps, 10, 250);
  QueueOverlayLine(o.triangles, 10, 270);
  QueueOverlayLine(o.aniso, 10, 290);
  QueueOverlayLine(o.alphaTest, 10, 310);
  // Each pass's time this frame beside the most it took over the last window.
  auto timed = [&](const char* format, uint32_t value, int kind, int y) {
    std::snprintf(line, sizeof(line), format, ms(value), ms(o.shownMax[kind]));
    QueueOverlayLine(line, 10, y);
  };
  timed("Housekeep:%3dms, max%3d", s_Timings.housekeep, TimingOverlay::kHousekeep, 330);
  timed("Ardune process:%3d ms, max%3d", s_Timings.engine, TimingOverlay::kEngine, 350);
  timed("Vorl+Present:%3dms, max%3d", s_Timings.present, TimingOverlay::kPresent, 370);
  timed("AttitudeBehaviour:%3dms, max%3d", s_Timings.attitude, TimingOverlay::kAttitude, 390);
  timed("AI Tick:%3dms, max%3d", s_Timings.ai, TimingOverlay::kAI, 410);
  timed("Misc Tick:%3dms, max%3d", s_Timings.misc, TimingOverlay::kMisc, 430);
  std::snprintf(line, sizeof(line), "Victory Conditions:%3dms", ms(s_Timings.victory));
  QueueOverlayLine(line, 10, 450);
  const uint32_t seconds = now / 1000;
  const int used = std::snprintf(line, sizeof(line), "Time: %d:%d:%d", static_cast<int>(seconds / 3600),
                                 static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
  if (cGameMode::Get().IsRunningGame() && used > 0 && static_cast<size_t>(used) < sizeof(line)) {
    const uint32_t game = static_cast<uint32_t>(cGameTimer::GetInstance()->m_total) / 1000;
    std::snprintf(line + used, sizeof(line) - static_cast<size_t>(used), "  Logical: %d:%d:%d",
                  static_cast<int>(game / 3600), static_cast<int>(game / 60 % 60), static_cast<int>(game % 60));
  }
  QueueOverlayLine(line, 10, 470);

  int32_t y = 60;
  for (int i = 1; i <= 13; ++i) {
    const QuickProfileSystem::Section& section = g_QuickProfileSystem.GetSection(i);
    // A section that nothing timed in this second or the last has nothing to show.
    if (section.maxCalls == 0 && section.publishedCalls == 0) continue;
    std::snprintf(line, sizeof(line), "%s:%3dms, max%3d", section.name, ms(section.lastTime),
                  ms(section.publishedTime));
    QueueOverlayLine(line, 350, y);
    y += 20;
  }
}

// The computer players' steps' wall time since the start (ComputerPlayersWallMicros).
std::chrono::steady_clock::duration s_ComputerPlayersWall{};

bool FrameworkOpen() { return g_Vorl != nullptr && g_Vorl->m_Opened; }

IDirect3DDevice9* FrameworkDevice() {
  if (!FrameworkOpen() || g_Vorl->m_Display == nullptr) return nullptr;
  return g_Vorl->m_Display->m_Device;
}

void StopAllSounds() {
  if (cSoundSystem::HasInstance()) FSOUND_StopSound(FSOUND_ALL);
}

// The tooltip is the frame's last drawing, above the framework's screens: a screen's own tooltip
// (the diplomacy options, the demon stone help) would otherwise lie under the screen it explains.
void DrawTooltipAboveScreens(IDirect3DDevice9* device) {
  if (!cPopupHelp::HasInstance() || cFloatingManager::GetInstance()->m_hidden) return;
  device->BeginScene();
  g_Vorl->BeginSprites();
  cPopupHelp::GetInstance()->DrawPanel(0);
  g_Vorl->EndSprites();
  device->EndScene();
}

}  // namespace

void ORVMain::SetSleepForTesting(void (*sleep)(DWORD)) { s_Sleep = sleep ? sleep : &Sleep; }
void ORVMain::Pause(DWORD milliseconds) { s_Sleep(milliseconds); }
namespace {
// The program running the game said nobody sees its frames (SetFramesSeen).
bool s_UnseenAsked = false;

// A minimised window shows nothing: while it is, no frame is drawn, and what plays on (a network
// game keeps in step with its peers) plays on undrawn; restored, it draws again.
void NoteWhetherFramesAreSeen() {
  const bool minimised = sys.window != nullptr && IsIconic(sys.window);
  sys.unseen = s_UnseenAsked || minimised ? 1 : 0;
}
}  // namespace

void ORVMain::SetFramesSeen(bool seen) {
  s_UnseenAsked = !seen;
  NoteWhetherFramesAreSeen();
}
bool ORVMain::FramesSeen() { return sys.unseen == 0; }

cVorlCursor* GameCursor(int index) {
  cGameGlobals* globals = cGameGlobals::Get();
  if (!globals || index < 0 || index >= cGameGlobals::CURSOR_COUNT) return nullptr;
  return &globals->m_cursors[index];
}

void RenderMapOverlays() {
  if (cActiveObjectInstanceManager::HasInstance()) cActiveObjectInstanceManager::GetInstance()->Draw();
  cSelectionManager::DrawOverlays();
  cSelectionManager::DrawOccludedOutlines();
  cSelectionManager::DrawDragBox();
}

// ---------------------------------------------------------------------------------------------
// The instance

ORVMain::ORVMain()
    : m_levelActive(0),
      m_quit(0),
      m_waitingCursor(0),
      m_windowActive(1),
      m_launchRequest(0),
      m_endGameRequest(0),
      m_startGameRequest(0),
      m_endShowResult(0),
      m_endSilent(0),
      m_debugOverlay(0),
      m_hudShown(1),
      m_bandsShown(0),
      m_moviePlaying(0),
      m_movieAsync(0),
      m_soundPausedByDeactivate(0) {
  ReadVersionText(m_version, VERSION_SIZE);
  for (int i = 0; i < cGameGlobals::CURSOR_COUNT; ++i) {
    cVorlCursor* cursor = GameCursor(i);
    if (!cursor) break;
    char path[MAX_PATH];
    std::snprintf(path, sizeof(path), "Assets\\Graphics\\%s", kCursorFiles[i].file);
    // A missing picture leaves that cursor without one.
    cursor->Load(path, kCursorFiles[i].hotX, kCursorFiles[i].hotY);
  }
}

ORVMain::~ORVMain() {
  // Its layers are device textures: they go while the device is still there.
  StratMap::DestroyInstance();
  s_CursorBeforeWaiting = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Start-up

namespace {

// A lobby program prepared a session: host it through the game name screen, or search the
// lobby host's address for it and join. Without the lobby's settings the main menu stays, as
// for any other start.
void StartLobbyGame() {
  cLobbyStartRecord record;
  if (cMultiplayerManager::TakeLobbyConnection(&record) != 0) return;
  const DPL_CONNECTION_SETTINGS* lobby = cMultiplayerManager::GetInstance()->GetLobbySettings();
  // The screens' protocol choice for a session the lobby describes.
  const int32_t kLobbyChoice = 1;
  cGameSettings* game = cGameSettings::GetInstance();
  game->Load();
  if (record.host) {
    // At most 99 characters of the player's name.
    char16_t name[100] = {};
    for (int i = 0; i < 99 && lobby->pwszPlayerName != nullptr && lobby->pwszPlayerName[i]; ++i)
      name[i] = lobby->pwszPlayerName[i];
    cString narrow;
    narrow.AssignWide(name);
    game->SetPlayerName(narrow);
    game->SetPreviousPlayerName(narrow);
    game->SetConnectionMethod(kLobbyChoice);
    game->Save();
    cMultiplayerGameName::OpenForConnection(kLobbyChoice);
    return;
  }
  // TCP/IP to the host's address: at most 100 characters narrowed to bytes.
  char16_t host[101] = {};
  DWORD size = sizeof(host) - sizeof(char16_t);
  DWORD type = 0;
  if (lobby->pdp8HostAddress == nullptr ||
      FAILED(lobby->pdp8HostAddress->GetComponentByName(DPNA_KEY_HOSTNAME, host, &size, &type)))
    host[0] = 0;
  cConnectionSettings connection;
  connection.protocol = 3;
  connection.addressLength = 256;
  for (int i = 0; i < 100 && host[i]; ++i) connection.address[i] = static_cast<char>(host[i] < 0x80 ? host[i] : '?');
  cMultiplayerManager::GetInstance()->Initialize(&connection, false);
  cMultiplayerEnumGames::OpenForConnection(kLobbyChoice);
}

}  // namespace

bool ORVMain::OpenORV() {
  cGameMode::SetRole(cGameMode::ROLE_SINGLE);
  cGameMode::SetSessionRunning(false);
  StartupLogLine("ORVMain::StartORV Initializing Vorl");
  bool ready = InitVorlSystem();
  const bool lobby = cMultiplayerManager::IsLobbyLaunched();
  if (!lobby) {
    SplashScreen::GetInstance()->Hide();
    SplashScreen::DestroyInstance();
  }
  // Without its main menu the game would show nothing but a black window, and without the
  // message box no failure after this could be told.
  if (ready && !cMainMenu::GetInstance()->m_Loaded) {
    ReportRequiredFile(cMainMenu::kScreenFile);
    ready = false;
  }
  if (ready && !cMessageBoxMenu::GetInstance()->m_Loaded) {
    ReportRequiredFile(cMessageBoxMenu::kScreenFile);
    ready = false;
  }
  if (!ready) {
    StartupLogLine("ORVMain::StartORV Closing Game");
    CloseGameServices();
    StartupLogLine("ORVMain::StartORV Exit");
    return false;
  }
  if (sys.window) ShowWindow(sys.window, SW_SHOW);
  if (!lobby && !cCommandLine::GetInstance()->m_lobby) PlayLogoMovies();

  m_moviePlaying = 0;
  StartupLogLine("ORVMain::StartORV Setting the cursor");
  if (cVorlCursor* cursor = GameCursor(CURSOR_MAIN)) cursor->Activate(true);

  // The ramp from the video settings' gamma, contrast and brightness.
  RenderDevice::apply_video_gamma();

  if (!lobby) StartupLogLine("ORVMain::StartORV Opening the main menu");
  OpenMainMenu();
  if (lobby) StartLobbyGame();

  StartupLogLine("ORVMain::StartORV Initializing sys");
  sys.RequestRender();
  return true;
}

bool ORVMain::StartORV() {
  if (!OpenORV()) return false;
  StartupLogLine("ORVMain::StartORV Entering main loop");
  StartupLogIndent(1);
  MainLoop();
  StartupLogIndent(2);
  StartupLogLine("ORVMain::StartORV Exiting main loop");
  CloseORV();
  return true;
}

void ORVMain::CloseORV() {
  if (cGameMode::Get().IsRunningGame()) {
    StartupLogLine("ORVMain::StartORV Closing main game");
    RequestEndGame(0, 0);
  } else if (cGameMode::Get().IsRunningEditor()) {
    StartupLogLine("ORVMain::StartORV Closing editor");
    CloseEditor();
  }
  StartupLogLine("ORVMain::StartORV Closing Game");
  CloseGameServices();
  StartupLogLine("ORVMain::StartORV Exit");
}

void ORVMain::OpenMainMenu() {
  if (cMusicPlayer* music = MusicPlayer()) music->PlayIntro();
  cMainMenu::GetInstance()->OpenWithCallback(&ORVMain::OnMainMenuEvent);
}

void ORVMain::OnMainMenuEvent(int event) {
  if (event < 0 || event > 22) return;
  cMainMenu* menu = cMainMenu::GetInstance();
  switch (event) {
    // The menu closes once the screen it leads to is open; one that cannot open leaves the
    // menu as it was under its box.
    case 0:
      // The choice of the two campaigns and the series; its backdrop replaces the menu's.
      menu->Close();
      cCampaignSelectMenu::OpenScreen();
      break;
    case 1: {
      // A name confirmed once in this run is not asked for again.
      cPlayerName* name = cPlayerName::GetInstance();
      if (name->m_Confirmed)
        name->OnClick(cPlayerName::kContinueId, 0, 0);
      else
        name->Show();
      break;
    }
    case 2:
      if (cMultiplayerProtocol::OpenDefault()) menu->Close();
      break;
    case 3: cLoadGameMenu::OpenDefault(); break;
    // The tutorial choice closes the main menu itself, before its intro scene starts.
    case 4: cChooseTutorialMenu::OpenDefault(); break;
    case 5:
      if (cOptionsMenu* options = cOptionsMenu::GetInstance()) options->Open(-1, -1);
      break;
    case 6:
      if (cMusicPlayer* music = MusicPlayer()) music->Stop(0);
      if (cLevelEditorMenu* editor = cLevelEditorMenu::GetInstance()) editor->Show(true);
      break;
    case 7:
      cYesNoMenu::GetInstance()->Ask(frontend::Text("[QUIT_PROMPT_HEADER]"), frontend::Text("[QUIT_PROMPT_TEXT]"),
                                     &ORVMain::OnQuitAnswer, frontend::Text("[YES]"), frontend::Text("[NO]"), 0);
      break;
    case 22:
      if (cCreditsMenu* credits = cCreditsMenu::GetInstance()) credits->Open(-1, -1);
      break;
    default:
      if (event <= 14)
        cRaceBookMenu::OpenPage(event - 8, 1);
      else
        cRaceBookMenu::OpenPage(event - 15, 0);
      break;
  }
}

void ORVMain::OnQuitAnswer(bool yes) {
  if (yes) GetInstance()->m_quit = 1;
}

bool ORVMain::PlayLogoMovies() {
  StopAllSounds();
  bool played = false;
  cXMLFile xml;
  if (xml.SetFileName("Video\\logo_movie.xml") && xml.Load()) {
    if (XmlElement* root = xml.FindRoot("MediaSequence")) {
      for (XmlElement* child = xml.FirstChild(root); child; child = xml.NextChild()) {
        if (child->name == nullptr || std::strcmp(child->name, "Video") != 0) continue;
        const char* file = xml.GetAttribute(child, "file");
        if (file && *file) played = RunMovie(false, file, 0) || played;
      }
    }
  }
  played = RunMovie(true, nullptr, 1) || played;
  m_moviePlaying = 0;
  cMoviePlayer::DestroyInstance();
  if (cMainMenu::HasInstance() && cMainMenu::GetInstance()->m_Open) cMainMenu::GetInstance()->OnActivate();
  return played;
}

bool ORVMain::RunMovie(bool builtIn, const char* file, int number) {
  cVorlDisplay* display = FrameworkOpen() ? g_Vorl->m_Display : nullptr;
  const bool drawWidgets = display ? display->m_DrawWidgets : true;
  cMoviePlayer* player = cMoviePlayer::GetInstance();
  if (builtIn)
    player->PlayIndex(number);
  else
    player->PlayFile(file);
  const bool opened = player->IsOpen();
  if (opened) {
    m_moviePlaying = 1;
    if (g_Vorl) g_Vorl->m_RenderCallback = &ORVMain::OnMovieFrame;
    if (display) display->m_DrawWidgets = false;
    for (;;) {
      const int status = player->Update();
      if ((status == cMoviePlayer::NEW_FRAME || status == cMoviePlayer::FINISHED_NEW_FRAME) && g_Vorl) {
        g_Vorl->PumpMessages();
        if (display) display->Render();
      }
      if (status == cMoviePlayer::NOTHING || status == cMoviePlayer::FINISHED ||
          status == cMoviePlayer::FINISHED_NEW_FRAME || !m_moviePlaying) {
        player->Stop();
        break;
      }
      Sleep(1);
    }
  }
  m_moviePlaying = 0;
  if (display) display->m_DrawWidgets = drawWidgets;
  if (g_Vorl && g_Vorl->m_RenderCallback == &ORVMain::OnMovieFrame) g_Vorl->m_RenderCallback = nullptr;
  return opened;
}

void ORVMain::PlayMovie(const char* file) {
  StopAllSounds();
  RunMovie(false, file, 0);
  cMoviePlayer::DestroyInstance();
  cCampaignMenu::ReopenAfterMovie();
}

void ORVMain::UpdateMovie() {
  cMoviePlayer* player = cMoviePlayer::HasInstance() ? cMoviePlayer::GetInstance() : nullptr;
  if (player && player->IsOpen()) {
    const int status = player->Update();
    if (status != cMoviePlayer::FINISHED && status != cMoviePlayer::FINISHED_NEW_FRAME && m_moviePlaying) return;
    player->Stop();
    if (FrameworkOpen()) g_Vorl->m_Display->m_DrawWidgets = true;
    if (g_Vorl && g_Vorl->m_RenderCallback == &ORVMain::OnMovieFrame) g_Vorl->m_RenderCallback = nullptr;
  }
  m_moviePlaying = 0;
  m_movieAsync = 0;
  cMoviePlayer::DestroyInstance();
}

void ORVMain::OnMovieFrame() {
  IDirect3DDevice9* device = FrameworkDevice();
  if (device == nullptr || !g_Vorl->m_Rendering) return;
  // The picture itself is drawn over this by the movie player's frame hook.
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
}

// ---------------------------------------------------------------------------------------------
// Requests, cursor, window state

void ORVMain::RequestEndGame(int8_t showResult, uint8_t silent) {
  if (cSoundSystem::HasInstance()) cSoundSystem::GetInstance()->StopMusic(0);
  if (cStratMapMenu* strat = cStratMapMenu::GetInstance()) strat->Close();
  cFloatingManager::GetInstance()->m_hidden = true;
  m_endShowResult = showResult > 0 ? 1 : 0;
  m_endGameRequest = 1;
  m_endSilent = silent;
}

void ORVMain::RequestStartGame() { m_startGameRequest = 1; }

void ORVMain::SetWaitingCursor(bool on) {
  if ((m_waitingCursor != 0) == on) return;
  m_waitingCursor = on ? 1 : 0;
  cVorlCursor* waiting = GameCursor(CURSOR_WAITING);
  if (on) {
    s_CursorBeforeWaiting = cVorlCursor::GetCurrent();
    if (waiting) waiting->Activate(false);
  } else {
    cVorlCursor* back = s_CursorBeforeWaiting;
    if (back == nullptr || back == waiting) back = GameCursor(CURSOR_MAIN);
    if (back) back->Activate(false);
  }
}

void ORVMain::OnActivate() {
  m_windowActive = 1;
  if (cGameMode::Get().IsRunningGame()) cGameTimer::GetInstance()->Resync();
  if (m_soundPausedByDeactivate) {
    if (cSoundSystem::HasInstance()) cSoundSystem::GetInstance()->Resume();
    m_soundPausedByDeactivate = 0;
  }
}

void ORVMain::OnDeactivate() {
  m_windowActive = 0;
  if (cSoundSystem::HasInstance()) cSoundSystem::GetInstance()->Pause();
  m_soundPausedByDeactivate = 1;
}

int16_t ORVMain::Quit() {
  if (cGameMode::Get().IsGame())
    RequestEndGame(0, 0);
  else if (cGameMode::Get().IsEditor())
    CloseEditor();
  m_quit = 1;
  return 0;
}

void ORVMain::ShowLoadProgress(int16_t percent, const char* text) {
  if (!cGameMode::Get().IsLoadingGame() && !cGameMode::Get().IsLoadingEditor()) return;
  if (cProgressScreen* progress = cProgressScreen::GetInstance()) {
    progress->SetProgress(percent);
    progress->SetText(text);
  }
  if (FrameworkOpen()) g_Vorl->xMain();
}

void ORVMain::SetCinematicOverlays(uint8_t hudShown, uint8_t bandsShown, int32_t duration) {
  if (hudShown != m_hudShown) {
    cFloatingManager::GetInstance()->m_hidden = !hudShown;
    if (cStratMapMenu* strat = cStratMapMenu::GetInstance()) {
      if (hudShown)
        strat->Show();
      else
        strat->Hide();
    }
  }
  if (bandsShown != m_bandsShown) {
    if (bandsShown)
      cCutsceneBandsMenu::GetInstance()->ShowBands(duration);
    else
      cCutsceneBandsMenu::GetInstance()->HideBands(duration);
  }
  m_hudShown = hudShown;
  m_bandsShown = bandsShown;
}

void ORVMain::OnDeviceLost() {
  s_MovieAcrossReset = -1;
  if (cMoviePlayer::HasInstance()) {
    cMoviePlayer* player = cMoviePlayer::GetInstance();
    s_MovieAcrossReset = player->m_number == 255 ? -1 : player->m_number;
    cMoviePlayer::DestroyInstance();
  }
  if (FrameworkOpen()) g_Vorl->m_Display->OnLostDevice();
  if (cGameMode::Get().IsGame() || cGameMode::Get().IsEditor()) {
    cSelectionManager::ReleaseDeviceResources();
    cMissileManager::ReleaseDeviceResources();
    if (cParticleRenderer::HasInstance()) cParticleRenderer::GetInstance()->InvalidateDeviceObjects();
    cFlagInstanceManager::ReleaseDeviceResources();
  }
}

void ORVMain::OnDeviceReset() {
  if (s_MovieAcrossReset >= 0) {
    cMoviePlayer::GetInstance()->PlayIndex(s_MovieAcrossReset);
    s_MovieAcrossReset = -1;
  }
  if (FrameworkOpen()) g_Vorl->m_Display->OnResetDevice();
  cMapSelection::RebuildPreview();
  cScenarioInfoMenu::RebuildPreview();
  if (cGameMode::Get().IsGame() || cGameMode::Get().IsEditor()) {
    cSelectionManager::RestoreDeviceResources();
    cMissileManager::RestoreDeviceResources();
    if (cParticleRenderer::HasInstance()) cParticleRenderer::GetInstance()->RestoreDeviceObjects();
  }
}

// ---------------------------------------------------------------------------------------------
// The main loop

void ORVMain::MainLoop() {
  while (MainLoopPass() != PASS_ENDED) {
  }
}

ORVMain::Pass ORVMain::MainLoopPass() {
  if (m_quit && !m_endGameRequest) return PASS_ENDED;

  MSG msg;
  if (PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
    if (!GetMessageA(&msg, nullptr, 0, 0)) {
      // The quit message ends the loop at once, even with an end-game request pending.
      m_quit = 1;
      return PASS_ENDED;
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
    return PASS_MESSAGE;
  }

  s_Timings = PassTimings();
  NoteWhetherFramesAreSeen();
  const uint32_t now = timeGetTime();
  if (cMusicPlayer* music = MusicPlayer()) music->Tick(now);

  // An inactive single-player game waits; a multiplayer game keeps its peers in step.
  if (!cGameMode::Get().IsMultiplayer() && !(m_windowActive && sys.is_active)) {
    s_Sleep(300);
    return PASS_IDLE;
  }

  if (CarryOutRequest()) return PASS_REQUEST;

  RunGameFrame(now);
  DrawFrame(now);
  if (cGameMode::Get().IsGame()) PathFinder::ProcessRequests(-1);
  s_Sleep(0);
  return PASS_FRAME;
}

bool ORVMain::CarryOutRequest() {
  if (m_endGameRequest) {
    if (m_endShowResult) {
      m_endGameRequest = 0;
      cVictoryDefeatMenu* stats = cVictoryDefeatMenu::GetInstance();
      const cGameScenarioData* game = cGameScenarioData::InGame();
      const int32_t victoryType = game ? game->m_victoryType : 0;
      const bool victory =
          cVictoryDefeatClickMeMenu::HasInstance() && cVictoryDefeatClickMeMenu::GetInstance()->m_victory;
      if (stats) stats->SetWinnerText(victoryType);
      // A ranked network game's result table is made while the level's sides and counters exist.
      if (cGameMode::Get().IsMultiplayer() && victoryType >= 1 && victoryType <= 3)
        cVictoryDefeatMPMenu::GetInstance()->Setup(victory, victoryType);
      ActualCloseMainGame(false);
      if (stats) stats->Open(victory);
      SetWaitingCursor(false);
      return true;
    }
    if (cGameMode::Get().GetRunMode() == MODE_CLOSING_GAME) {
      // The closing popup has been drawn once.
      m_endGameRequest = 0;
      ActualCloseMainGame(false);
      OpenMainMenu();
      cPopupMenu::GetInstance()->SetButtonVisible(true);
      cPopupMenu::GetInstance()->Close();
      SetWaitingCursor(false);
      return true;
    }
    // The closing popup is shown, and this pass's frame draws it.
    if (!m_endSilent) {
      cPopupMenu::GetInstance()->SetButtonVisible(false);
      cPopupMenu::GetInstance()->Show(frontend::Text("[QUITING_GAME]"));
    }
    m_endSilent = 0;
    cGameMode::SetRunMode(MODE_CLOSING_GAME);
  }

  if (m_startGameRequest) {
    ActualCloseMainGame(true);
    if (cCampaignMenu::IsCampaignGame())
      StartCampaignGame();
    else
      RestartScenario();
    m_startGameRequest = 0;
    return true;
  }

  if (m_launchRequest) {
    LaunchScenario();
    return true;
  }
  return false;
}

int64_t ORVMain::ComputerPlayersWallMicros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(s_ComputerPlayersWall).count();
}

void ORVMain::RunGameFrame(uint32_t now) {
  uint32_t mark = timeGetTime();
  cMultiplayerManager::GetInstance()->Update(&DispatchNetMessage, false);
  cGameTimer::GetInstance()->HouseKeep();
  if (cInputHandler* input = cInputHandler::GetCurrent()) input->Update();
  // What waited for this frame's time acts after the objects' step, as on the machine that sent
  // it, where the frame's step made it: a swing begins once the one before has struck.
  if (cGameMode::Get().IsRunningGame()) cNetContext::GetCurrent()->ReleaseHeld(cGameTimer::GameTime());
  s_Timings.housekeep = timeGetTime() - mark;

  if (cGameMode::Get().IsRunningGame()) {
    cCameraTransparencyManager::GetInstance()->Update();
    if (!cVictoryConditions::IsDecided()) {
      const cGameTimer* clock = cGameTimer::GetInstance();
      const int32_t sides = cGameScenarioData::InGame()->m_sideCount;
      for (int side = 0; side < 8 && side < sides; ++side) {
        if (cVictoryConditions::IsSideOut(side)) continue;
        cStatisticsManager::AddStat(14, side, -1, clock->m_scaledDelta, -1, 1);
        cStatisticsManager::AddStat(18, side, -1, clock->m_realDelta, -1, 1);
      }
    }
    mark = timeGetTime();
    // The terrain's fog is its colouring: the sectors stay queued until someone sees them.
    if (FramesSeen()) GlobalVisibilityMap::UpdateFog(10);
    EffectManager::GetInstance()->Update();
    EventManager::GetInstance()->Update();
    s_Timings.misc = timeGetTime() - mark;
    mark = timeGetTime();
    const auto wallStart = std::chrono::steady_clock::now();
    SideManager::Tick();
    s_ComputerPlayersWall += std::chrono::steady_clock::now() - wallStart;
    s_Timings.ai = timeGetTime() - mark;
    mark = timeGetTime();
    cVictoryConditions::Update(now);
    s_Timings.victory = timeGetTime() - mark;
  }

  cvqrSoundManager::GetInstance()->Update(now);

  // The frame's last game steps, drawn or not and whether or not the window is active, so that
  // every machine and a game nobody watches take them alike: the buildings' cooldowns count on
  // after the computer players have read them, and the next frame's path searches get their
  // whole budget.
  if (cGameMode::Get().IsRunningEditor() || cGameMode::Get().IsRunningGame()) {
    if (cActiveObjectInstanceManager::HasInstance()) cActiveObjectInstanceManager::GetInstance()->TickCooldowns();
    PathFinder::EndLiveFrame();
  }
}

void ORVMain::DrawFrame(uint32_t /*now*/) {
  IDirect3DDevice9* device = FrameworkDevice();
  if (FramesSeen() && !cGameMode::Get().IsRunningEditor() && !cGameMode::Get().IsRunningGame() && device &&
      g_Vorl->m_Rendering)
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);

  if (m_levelActive) {
    const uint32_t mark = timeGetTime();
    sys.Tick();
    // The level's time of day moves with the engine's clock, and the sky's light with it.
    if (cGameMode::Get().IsRunningGame()) {
      day_clock.advance();
      LightSys::update();
    }
    s_Timings.engine = timeGetTime() - mark;
    // A neutral device for the framework's drawing: no shaders, no fog. (The neutral render
    // and texture modes come with the render device's state requests.)
    if (RenderDevice::device) {
      RenderDevice::device->SetVertexShader(nullptr);
      RenderDevice::device->SetPixelShader(nullptr);
    }
    if (device) device->SetRenderState(D3DRS_FOGENABLE, FALSE);
  }

  if (!sys.is_active) return;
  if (!FramesSeen()) {
    if (FrameworkOpen()) g_Vorl->xMain(false);
    return;
  }
  if (cGameMode::Get().IsRunningEditor() || cGameMode::Get().IsRunningGame()) {
    cMissileManager::Render();
    cParticleRenderer::GetInstance()->Render();
    RenderMapOverlays();
    // The cell under the mouse is looked for only while its display asks for it.
    GridPos cursor;
    cInputHandler* input = PathFinder::s_showCursor ? cInputHandler::GetCurrent() : nullptr;
    if (input) input->ScreenToGrid(input->m_mouseX, input->m_mouseY, &cursor.x, &cursor.y);
    PathFinder::DrawDebug(cursor);
  }
  if (cVideoSettings::GetInstance()->GetSceneglow()) screen_glow.run(cGameMode::Get().GetRunMode());
  if (cGameMode::Get().IsRunningGame() && device) {
    device->BeginScene();
    // The tooltip waits for the screens (DrawTooltipAboveScreens).
    cFloatingManager::GetInstance()->Draw(cPopupHelp::HasInstance() ? cPopupHelp::GetInstance() : nullptr);
    device->EndScene();
    g_deferPresent = true;
  }
  if (cGameMode::Get().IsRunningEditor()) cEditorMain::QueueOverlay();
  const uint32_t mark = timeGetTime();
  if (FrameworkOpen()) {
    g_Vorl->xMain();
    if (cGameMode::Get().IsRunningGame() && device) DrawTooltipAboveScreens(device);
  }
  // The game's frame was held back for the HUD above: present it now.
  if (g_deferPresent && device) device->Present(nullptr, nullptr, nullptr, nullptr);
  g_deferPresent = false;
  s_Timings.present = timeGetTime() - mark;
  // Queued after the frame's texts were drawn: the next frame shows it.
  if (m_debugOverlay) QueueTimingOverlay(timeGetTime());
}
