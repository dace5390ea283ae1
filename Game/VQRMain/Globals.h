// The game's objects of static storage, made in the program's fixed order from this one place
// rather than by the accident of link order: main makes them before WinMain and ends them
// after it, in the reverse order. The engine's and the framework's own static objects come
// before them.
#pragma once

#include <cstdint>
#include <string>

#include "Framework/Base/cLogger.h"
#include "Framework/Core/CoreNeeds.h"
#include "Game/Session/cMemoryLog.h"
#include "Game/Sound/cMusicPlayer.h"
#include "Game/Scenario/StartupLogLine.h"

class cGameGlobals {
public:
  enum { CURSOR_COUNT = 25 };

  // Idempotent; Destroy ends them (and unhooks what they handed to the engine and framework).
  static cGameGlobals* Create();
  static void Destroy();
  // Null before Create and after Destroy.
  static cGameGlobals* Get();

  cGameGlobals();
  ~cGameGlobals();
  cGameGlobals(const cGameGlobals&) = delete;
  cGameGlobals& operator=(const cGameGlobals&) = delete;

  cVorlCursor m_cursors[CURSOR_COUNT];  // the application object's cursors; images loaded by ORVMain
  cLogger m_startupLog;                 // "Startup.log" in the user folder
  std::string m_pluginName;
  std::string m_pluginFolder;
  std::string m_pluginExtension;
  cMusicPlayer m_musicPlayer;
  cMemoryLog m_memoryLog;  // closed until WinMain opens it
  // Written only once their owners enable them.
  cLogger m_moveMsgLog;
  cLogger m_armyDieLog;
  cLogger m_commsLog;
};

// Values other subsystems take from the start-up.
constexpr int32_t kAiDistanceLimit = 25 * 25;
// Fixed before the framework knows its screen height, which counts as 0 then: 0 - 64 - 320.
constexpr int32_t kHudOffset = 0 - 64 - 320;
constexpr float kHudOverlayTop = 255.0f - 24.0f;
constexpr float kHudOverlayHeight = 160.0f - 100.0f;

// The one music player; null while the globals do not exist.
cMusicPlayer* MusicPlayer();
// The memory log; null while the globals do not exist.
cMemoryLog* MemoryLog();
// A marker and the nesting of the memory log, nothing while it does not exist. A source given as
// __FILE__ is named by its file name alone.
void MemoryMark(const char* source, int line, const char* text);
void MemoryIndent();
void MemoryOutdent();
