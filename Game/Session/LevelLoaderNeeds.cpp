#include "Game/Session/LevelLoaderNeeds.h"

#include "Game/GameData/GameDataNeeds.h"
#include "Game/Session/cScenarioLoader.h"
#include "Game/VQRMain/Globals.h"
#include "Game/VQRMain/NeedsTrace.h"
#include "Game/VQRMain/VQRMainNeeds.h"

LevelLoaderNeeds g_LevelLoaderNeeds;

// The scripting engine will run a transferred script in its sandbox (no file or process
// access); until it exists such a script does not run at all, and the log says so.
bool ScriptingEngine::LoadSandboxedScript(const char* path) {
  needs_call("ScriptingEngine::LoadSandboxedScript %s", path ? path : "");
  StartupLogLine("Scenario script \"%s\" not run: no script sandbox yet\n", path ? path : "");
  return false;
}
// Without a Lua state no function is defined, so none is called and no global cleared.
bool ScriptingEngine::IsFunctionDefined(const char* name) {
  if (g_LevelLoaderNeeds.isFunctionDefined) return g_LevelLoaderNeeds.isFunctionDefined(name);
  needs_call("ScriptingEngine::IsFunctionDefined %s", name ? name : "");
  return false;
}
void ScriptingEngine::CallFunction(const char* name) {
  if (g_LevelLoaderNeeds.callFunction) return g_LevelLoaderNeeds.callFunction(name);
  needs_call("ScriptingEngine::CallFunction %s", name ? name : "");
}
void ScriptingEngine::ClearGlobal(const char* name) {
  if (g_LevelLoaderNeeds.clearGlobal) return g_LevelLoaderNeeds.clearGlobal(name);
  needs_call("ScriptingEngine::ClearGlobal %s", name ? name : "");
}
// The scripting engine will open a new Lua state with the host interface and global scripts.
void ScriptingEngine::Initialize() { needs_call("ScriptingEngine::Initialize"); }
void ScriptingEngine::DestroyInstance() { needs_call("ScriptingEngine::DestroyInstance"); }

// The armies, rules and AI will own these managers; until then there is nothing to make or
// destroy.
void cMoraleManager::Initialize() { needs_call("cMoraleManager::Initialize"); }
void cMoraleManager::DestroyInstance() { needs_call("cMoraleManager::DestroyInstance"); }
void cDiplomaticActionManager::Initialize() { needs_call("cDiplomaticActionManager::Initialize"); }
void cDiplomaticActionManager::DestroyInstance() { needs_call("cDiplomaticActionManager::DestroyInstance"); }
void cUnitGroupManager::DestroyInstance() { needs_call("cUnitGroupManager::DestroyInstance"); }
void cUnitCapManager::DestroyInstance() { needs_call("cUnitCapManager::DestroyInstance"); }
void cUnitTypeDuelTable::Create() { needs_call("cUnitTypeDuelTable::Create"); }
void cUnitTypeDuelTable::DestroyInstance() { needs_call("cUnitTypeDuelTable::DestroyInstance"); }
void cVisibleUnitsPool::DestroyInstance() { needs_call("cVisibleUnitsPool::DestroyInstance"); }
void cCombatTables::DestroyInstance() { needs_call("cCombatTables::DestroyInstance"); }

// The demonstone manager will load its scripts and place stones; until then none are placed,
// which a count of 0 says.
void cDemonstoneSetup::Initialize() { needs_call("cDemonstoneSetup::Initialize"); }
void cDemonstoneSetup::DestroyInstance() { needs_call("cDemonstoneSetup::DestroyInstance"); }
void cDemonstoneSetup::ResetSides() { needs_call("cDemonstoneSetup::ResetSides"); }

// The AI will start the demon sides and make the computer players here.
void cAISideSetup::DestroyInstance() { needs_call("cAISideSetup::DestroyInstance"); }
void cAISideSetup::StartDemonSides() { needs_call("cAISideSetup::StartDemonSides"); }
void cAISideSetup::CreateComputerPlayers() { needs_call("cAISideSetup::CreateComputerPlayers"); }
void cAISideSetup::StartNeutralArmies() { needs_call("cAISideSetup::StartNeutralArmies"); }

// The path finder will rebuild its tables (and its cache file) for the map here.
void PathFinderSetup::Rebuild(const char* mapName) { needs_call("PathFinderSetup::Rebuild %s", mapName ? mapName : ""); }

// The combat rules will read the missile types here; until then there are none to read.
void cMissileManager::LoadAll() { needs_call("cMissileManager::LoadAll"); }
// The selection manager will make its rings' device resources and load the move-flag model
// here; until then there is nothing to draw them with.
void cSelectionManager::StartLevel() { needs_call("cSelectionManager::StartLevel"); }

// The in-game screens will exist here; until then there is none to destroy, open or time.
void cMultiplayerChatMenu::DestroyInstance() { needs_call("cMultiplayerChatMenu::DestroyInstance"); }
void cMultiplayerChatMenu::Open() { needs_call("cMultiplayerChatMenu::Open"); }
void cMultiplayerChatMenu::Close() { needs_call("cMultiplayerChatMenu::Close"); }
void cDamageDisplayManager::DestroyInstance() { needs_call("cDamageDisplayManager::DestroyInstance"); }
void cObjectivesManager::Create() { needs_call("cObjectivesManager::Create"); }
void cObjectivesManager::DestroyInstance() { needs_call("cObjectivesManager::DestroyInstance"); }
void cPointPanel::SetStartTime(float) { needs_call("cPointPanel::SetStartTime"); }
void cHudPanels::Hide() { needs_call("cHudPanels::Hide"); }
void cHudPanels::Show() { needs_call("cHudPanels::Show"); }

// The campaign will know its chapters and episodes; until then no episode is known, so no
// campaign game can start.
std::string cCampaignData::GetCurrentEpisodePath() {
  if (g_LevelLoaderNeeds.campaignEpisodePath) return g_LevelLoaderNeeds.campaignEpisodePath();
  needs_call("cCampaignData::GetCurrentEpisodePath");
  return std::string();
}
void cCampaignData::DestroyInstance() { needs_call("cCampaignData::DestroyInstance"); }
void cCampaignManager::DestroyInstance() { needs_call("cCampaignManager::DestroyInstance"); }
