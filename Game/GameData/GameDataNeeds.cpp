#include "Game/GameData/GameDataNeeds.h"

#include "Game/GameData/cActiveObjectManager.h"
#include "Game/VQRMain/NeedsTrace.h"
#include "Game/VQRMain/VQRMainNeeds.h"

GameDataNeeds g_GameDataNeeds;

// Without sides no side is a demon side.
bool cStatisticsManager::IsDemonSide(int side) {
  return g_GameDataNeeds.isDemonSide ? g_GameDataNeeds.isDemonSide(side) : false;
}

// The AI manager will sum the souls capacity of the side's buildings; without buildings it is 0.
int32_t SideManager::GetMaxSouls(int side) { return g_GameDataNeeds.maxSouls ? g_GameDataNeeds.maxSouls(side) : 0; }

// The HUD will load portrait textures; until then none can be loaded.
int16_t cFloatingManager::LoadTexture(const char* file) {
  return g_GameDataNeeds.loadTexture ? g_GameDataNeeds.loadTexture(file) : -1;
}

// The combat rules will load the missile types; until then no missile has a name, and an attack
// that names one is read as a melee attack.
cMissileManager* cMissileManager::GetInstance() {
  static cMissileManager missiles;
  return &missiles;
}
int32_t cMissileManager::LookupMissileId(const char* name) {
  return g_GameDataNeeds.lookupMissileId ? g_GameDataNeeds.lookupMissileId(name) : -1;
}

// The scripting engine will run Lua; until then no script runs and no global is set.
ScriptingEngine* ScriptingEngine::GetInstance() {
  static ScriptingEngine engine;
  return &engine;
}
bool ScriptingEngine::LoadScript(const char* path) {
  needs_call("ScriptingEngine::LoadScript %s", path ? path : "");
  return false;
}
void ScriptingEngine::SetGlobalNumber(const char* name, int32_t value) {
  needs_call("ScriptingEngine::SetGlobalNumber %s %d", name ? name : "", value);
}
