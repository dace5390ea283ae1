// A transferred scenario's level script: the bytes are the one ".lua" file a host sent to the
// temp folder, run through the loader's own step for it (on a small map with the level's
// managers and the host functions) and then called back by name as the game calls a level's
// events. Whatever it holds, nothing crashes or hangs (each call ends within the sandbox's
// budget and time limit), the state stays within its memory limit, the stack is left empty and
// the next script still runs.
#include "tests/Game/TestLevel.h"
#include "FuzzSupport.h"

#include <cstdlib>

#include "Framework/Base/cDirectorySupport.h"
#include "Game/Armies/PathFinder.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Scripting/ScriptingEngine.h"
#include "Game/ScriptingApp/HostAPIRegistration.h"
#include "Game/Session/cScenarioLoader.h"
#include "Game/VQRMain/ORVMain.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::init();
  cGameMode::SetRunMode(ORVMain::MODE_GAME);
  HeldLevel().reset();
  HeldLevel() = cScenarioLoader::MakeLevel();
  cMapSystem* map = cMapSystem::GetInstance();
  if (!map->Initialize(32, 32)) std::abort();
  map->SetupMapSectors();
  PathFinder::GetInstance()->InitPathfinder(*map);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  HeldLevel();
  fuzz::InFolder inside;
  fuzz::clear_folder();
  if (!fuzz::write_file("temp/level.lua", data, size)) return 0;
  *cDirectorySupport::GetInstance()->GetDirectory(cDirectorySupport::kTemp) = (fuzz::folder() + "/temp/").c_str();
  ScriptingEngine* engine = ScriptingEngine::GetInstance();
  engine->Initialize(RegisterHostAPI);
  lua_State* L = engine->GetState();
  if (!L) std::abort();
  cScenarioLoader::RunTransferredScripts();
  if (lua_gettop(L) != 0) std::abort();
  engine->CallFunction("OnLevelLoad", 1, 2, 3, 3);
  engine->CallFunction("OnTimer", 4, 0, 0, 1);
  if (lua_gettop(L) != 0) std::abort();
  if (lua_getgccount(L) > LUA4_MEMORY_LIMIT / 1024 + 1024) std::abort();
  const char next[] = "fuzz_after = 1";
  const int status = lua_dobuffer(L, next, sizeof next - 1, "@next.lua");
  if (status != LUA_OK && status != LUA_ERRRUN) std::abort();
  ScriptingEngine::DestroyInstance();
  return 0;
}
