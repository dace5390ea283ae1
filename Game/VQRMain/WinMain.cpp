/*
 * Brings the process up in three stretches, runs the game inside the last, and tears the engine
 * down again. WinMain passes each stretch to RunGuardedStretch as a function taking one untyped
 * pointer, so results come back through the Start and StretchCResult structs on WinMain's stack.
 * The first stretch handles settings, the single-instance check and plugins, the second the
 * display mode, the third the engine and game. Processor checks sit between them and can end the
 * start early.
 */
#include "Game/VQRMain/WinMain.h"

#include "Engine/ParticleEffect.h"
#include "Engine/ParticleScriptLibrary.h"
#include "Engine/ar3d/HelperLibrary.h"
#include "Engine/ar3d/Sysar.h"
#include "Engine/ilib/CrashReporter.h"
#include "Framework/Base/cDirectorySupport.h"
#include "Framework/Core/PluginManager.h"
#include "Framework/Core/cVorl.h"
#include "Game/Session/SplashScreen.h"
#include "Game/Session/cCommandLine.h"
#include "Game/VQRMain/Globals.h"
#include "Game/VQRMain/GuardedStretch.h"
#include "Game/VQRMain/ORVMain.h"
#include "Game/Multiplayer/cMultiplayerManager.h"
#include "Game/Settings/cGameSettings.h"
#include "Game/Settings/cSoundSettings.h"
#include "Game/Settings/cVideoSettings.h"
#include "Platform/win32/Win32Handle.h"
#include "Platform/win32/Win32Sync.h"
#include "Platform/win32/Win32Window.h"

const char kInstanceMutexName[] = "PYL-{6B1F3C2A-8E4D-4F7B-9A21-5C3D7E9F0B14}";

namespace {

// Where memory-log markers of the entry say they are.
const char kSource[] = ".\\Game\\VQRMain";

// Carries WinMain's arguments into the first stretch and its findings back out. systemMouseSpeed
// means something only once mouseSpeedKept is true.
struct Start {
  HINSTANCE instance;
  LPSTR commandLine;
  int systemMouseSpeed;
  bool mouseSpeedKept;
  bool secondInstance;
};

// The mouse speed the player had before the game settings set theirs comes back on every way
// out of the program, the early ones too.
void RestoreMouseSpeed(const Start& start) {
  // Without this test, a stretch that ended before reading the speed would cause the initial 0 to
  // be set as the player's speed.
  if (!start.mouseSpeedKept) return;
  // SPI_SETMOUSESPEED takes the speed itself in the pointer argument, not an address, hence the
  // casts.
  SystemParametersInfoA(SPI_SETMOUSESPEED, 0, reinterpret_cast<void*>(static_cast<intptr_t>(start.systemMouseSpeed)),
                        0);
}

void StretchA(void* context) {
  Start& start = *static_cast<Start*>(context);
  if (cMemoryLog* log = MemoryLog()) log->Open("pyl_mem_log.txt", -1);
  MemoryMark(kSource, 308, "Enter WinMain");

  cVideoSettings::GetInstance()->Save();

  int speed = 0;
  SystemParametersInfoA(SPI_GETMOUSESPEED, 0, &speed, 0);
  cGameSettings* game = cGameSettings::GetInstance();
  // Kept before the single-instance check, so a second instance also has a speed to put back when
  // it leaves.
  start.systemMouseSpeed = speed;
  start.mouseSpeedKept = true;
  game->SetSystemMouseSpeed(speed);
  game->Save();

  cSoundSettings::GetInstance()->Save();

  cCommandLine* commandLine = cCommandLine::GetInstance();
  commandLine->Reset();
  commandLine->Parse(start.commandLine);

  // Created owned and never released: the system frees it when the process ends.
  HANDLE mutex = CreateMutexA(nullptr, TRUE, kInstanceMutexName);
  // CreateMutexA also returns a valid handle when the name already exists, so only the last error
  // tells the two cases apart, and it must be read before another call changes it. If no mutex
  // could be made, the start goes on as a first instance.
  if (mutex != nullptr && GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(mutex);
    if (cMemoryLog* log = MemoryLog()) log->Close();
    start.secondInstance = true;
    return;
  }

  // Must come before IsLobbyLaunched is asked; a start from a lobby shows no splash screen.
  cMultiplayerManager::CheckLobbyLaunch();
  if (!cMultiplayerManager::IsLobbyLaunched()) SplashScreen::GetInstance()->Show();

  StartupLogLine("Quelmarch: Entry");
  cDirectorySupport::GetInstance()->CreateFolders(true);

  StartupLogLine("Quelmarch: Setting up plugins");
  if (cGameGlobals* globals = cGameGlobals::Get()) {
    globals->m_pluginName = "Sample Plugin";
    globals->m_pluginFolder = "plugins";
    globals->m_pluginExtension = ".plug";
  }
  PluginManager* plugins = PluginManager::GetInstance();
  plugins->LoadPlugins("plugins", ".plug");
  plugins->GetPlugin(plugins->FindIndex("Sample Plugin"));

  StartupLogLine("Quelmarch: Selecting video settings");
}

void StretchB(void*) {
  StartupLogLine("Quelmarch: Setting resolution");
  cVideoSettings* video = cVideoSettings::GetInstance();
  video->Load();
  // The first argument is true when the fullscreen setting is 0.
  if (g_Vorl) g_Vorl->SetDisplayMode(video->GetFullscreen() == 0, static_cast<int16_t>(video->GetResolution()), 0);
  StartupLogLine("Quelmarch: Checking CPU types");
}

// Both flags start false. engineFailed makes WinMain leave early, while gameFailed still goes
// through the whole teardown and only changes the exit value.
struct StretchCResult {
  HINSTANCE instance;
  bool engineFailed;
  // A required file was missing or unreadable; the player has been told which.
  bool gameFailed;
};

void StretchC(void* context) {
  StretchCResult& result = *static_cast<StretchCResult*>(context);
  StartupLogLine("Quelmarch: Initializing Ardune Engine");
  if (!InitEngine(result.instance)) {
    result.engineFailed = true;
    // Nothing below has been set up yet, so the teardown at the end is skipped too.
    return;
  }
  StartupLogLine("Quelmarch: Launching game");
  StartupLogIndent(1);
  MemoryMark(kSource, 590, "Begin pORVMain->StartORV()");
  MemoryIndent();

  cVideoSettings* video = cVideoSettings::GetInstance();
  const int32_t count = video->GetAutoDetectCount();
  // Rates the adapter while the count is not positive. A count of -1 becomes 0, which allows one
  // more rating; 0 becomes 1, which ends them.
  if (count <= 0) {
    video->ApplyAdapterRating(video->RateAdapter());
    video->SetAutoDetectCount(count < 0 ? 0 : count + 1);
  }

  // The particle scripts that actions and the map start effects from, compiled once.
  ParticleScriptLibrary::load();
  // Holds control for the whole game; the lines after it are teardown.
  result.gameFailed = !ORVMain::GetInstance()->StartORV();
  // Running effects go before the scripts they were started from are released.
  ParticleEffectList::clear();
  ParticleScriptLibrary::release();

  MemoryOutdent();
  MemoryMark(kSource, 604, "End pORVMain->StartORV()");
  StartupLogIndent(2);
  StartupLogLine(result.gameFailed ? "Quelmarch: Game could not start" : "Quelmarch: Game Completed");
  StartupLogLine("Quelmarch: Closing Ardune Engine");

  MemoryMark(kSource, 613, "Begin DeInitAM3()");
  DeInitAM3();
  MemoryMark(kSource, 617, "End DeInitAM3()");

  MemoryMark(kSource, 620, "Begin ORVMain::DestroyInstance()");
  ORVMain::DestroyInstance();
  MemoryMark(kSource, 624, "End ORVMain::DestroyInstance()");

  cDirectorySupport::DestroyInstance();
  cCommandLine::DestroyInstance();
}

}  // namespace

int WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
  CrashReporter::install(instance);

  Start start{instance, commandLine, 0, false, false};
  RunGuardedStretch(instance, &StretchA, &start);
  if (start.secondInstance) {
    RestoreMouseSpeed(start);
    return 0;
  }

  // The two processor checks read opposite ways: here nonzero stops the start, while
  // vertexf_check_cpu stops it with 0.
  if (SelectCpuModule() != 0) {
    RestoreMouseSpeed(start);
    return 0;
  }

  RunGuardedStretch(instance, &StretchB, nullptr);

  if (vertexf_check_cpu() == 0) {
    RestoreMouseSpeed(start);
    return 0;
  }

  StretchCResult result{instance, false, false};
  RunGuardedStretch(instance, &StretchC, &result);
  if (result.engineFailed) {
    RestoreMouseSpeed(start);
    return 0;
  }

  // Also after a fault in the last stretch: the player's mouse speed comes back.
  RestoreMouseSpeed(start);
  StartupLogLine("Quelmarch: Exit");
  MemoryMark(kSource, 637, "Leave WinMain");
  if (cMemoryLog* log = MemoryLog()) log->Close();
  return result.gameFailed ? 0 : 1;
}
