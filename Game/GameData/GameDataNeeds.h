// What the game data definitions take from parts of the game that are not built yet. Each
// declaration uses its owner's own names; the bodies in GameDataNeeds.cpp are minimal
// stand-ins that answer what is true while their owner does not exist, and each owner replaces
// its part:
//   the per-side AI manager (SideManager::GetMaxSouls, declared with its other stand-ins);
//   the statistics' side records (cStatisticsManager::IsDemonSide, likewise);
//   the HUD's portrait textures (cFloatingManager::LoadTexture, declared with the HUD's other
//   stand-ins);
//   the missile types of the combat rules (cMissileManager::LookupMissileId, declared with its
//   other stand-ins);
//   the Lua engine that runs the attack and promotion scripts and holds the unit-flag globals
//   (ScriptingEngine::LoadScript, ScriptingEngine::SetGlobalNumber).
// Tests play a missing owner's part through g_GameDataNeeds.
#pragma once

#include <cstdint>

class cFile;

#include "Game/GameData/cResourceAmounts.h"

// The Lua engine.
class ScriptingEngine {
public:
  static ScriptingEngine* GetInstance();
  // Runs a Lua file and its "InitScript"; false when the file did not run.
  bool LoadScript(const char* path);
  void SetGlobalNumber(const char* name, int32_t value);
  // The level loader's calls (bodies in Game/Session/LevelLoaderNeeds.cpp): a transferred
  // script runs only in the sandbox; the level hooks by name.
  bool LoadSandboxedScript(const char* path);
  bool IsFunctionDefined(const char* name);
  void CallFunction(const char* name);
  void ClearGlobal(const char* name);
  void Initialize();
  static void DestroyInstance();
};

// The doubles: a test that plays a missing owner's part fills a hook, which then answers in
// place of the stand-in.
struct GameDataNeeds {
  bool (*isDemonSide)(int side) = nullptr;
  int32_t (*maxSouls)(int side) = nullptr;
  int16_t (*loadTexture)(const char* file) = nullptr;
  int32_t (*lookupMissileId)(const char* name) = nullptr;
};
extern GameDataNeeds g_GameDataNeeds;
