#include "Game/Session/LevelLoaderNeeds.h"

#include "Game/GameData/GameDataNeeds.h"
#include "Game/Map/StratMapNeeds.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Objects/ObjectsMessages.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Objects/cChestInstance.h"
#include "Game/Objects/cFlagInstance.h"
#include "Game/Rules/cCombat.h"
#include "Game/Rules/cDemonstoneManager.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Session/SaveGameNeeds.h"
#include "Game/Session/SessionNeeds.h"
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
// The AI will make its duel table here (its getter creates it).
void cUnitDuelMatrix::Initialize() { needs_call("cUnitDuelMatrix::Initialize"); }
void cUnitDuelMatrix::DestroyInstance() { needs_call("cUnitDuelMatrix::DestroyInstance"); }
void cVisibleUnitsPool::DestroyInstance() { needs_call("cVisibleUnitsPool::DestroyInstance"); }
void cCombatTables::DestroyInstance() { needs_call("cCombatTables::DestroyInstance"); }

// The demonstone manager will load its scripts and keep its per-side tables here.
void cDemonstoneManager::Initialize() { needs_call("cDemonstoneManager::Initialize"); }
void cDemonstoneManager::DestroyInstance() { needs_call("cDemonstoneManager::DestroyInstance"); }
void cDemonstoneManager::ResetSideTables() { needs_call("cDemonstoneManager::ResetSideTables"); }

// The AI will start the demon sides and make the computer players here.
void SideManager::StartDemonSides() { needs_call("SideManager::StartDemonSides"); }
void SideManager::CreateAIPlayers() { needs_call("SideManager::CreateAIPlayers"); }
// The armies will run the start-up of each neutral army here; until then none starts.
void cActiveObjectInstanceManager::StartNeutrals() { needs_call("cActiveObjectInstanceManager::StartNeutrals"); }

// The path finder will drop its tables and read or build them (and its cache file) for the
// map here.
void PathFinder::DestroyInstance() { needs_call("PathFinder::DestroyInstance"); }
void PathFinder::LoadOrBuild(const char* scenarioName) {
  needs_call("PathFinder::LoadOrBuild %s", scenarioName ? scenarioName : "");
}

// The combat rules will read the missile types here; until then there are none to read.
void cMissileManager::LoadAll() { needs_call("cMissileManager::LoadAll"); }
// The selection manager will make its rings' device resources and load the move-flag model
// here; until then there is nothing to draw them with.
void cSelectionManager::StartLevel() { needs_call("cSelectionManager::StartLevel"); }

// The in-game screens will exist here; until then there is none to destroy, open or time.
void cMultiplayerChat::DestroyInstance() { needs_call("cMultiplayerChat::DestroyInstance"); }
void cMultiplayerChat::Open() { needs_call("cMultiplayerChat::Open"); }
void cMultiplayerChat::Close() { needs_call("cMultiplayerChat::Close"); }
void cAnimMenu::Close() { needs_call("cAnimMenu::Close"); }
void cAnimMenu::Reopen() { needs_call("cAnimMenu::Reopen"); }
void cAnimMenu::DestroyInstance() { needs_call("cAnimMenu::DestroyInstance"); }
void cDamageDisplayManager::DestroyInstance() { needs_call("cDamageDisplayManager::DestroyInstance"); }
void cObjectivesManager::Create() { needs_call("cObjectivesManager::Create"); }
void cObjectivesManager::DestroyInstance() { needs_call("cObjectivesManager::DestroyInstance"); }
void cPointPanel::SetStartTime(float) { needs_call("cPointPanel::SetStartTime"); }
void cPointPanel::Show() { needs_call("cPointPanel::Show"); }
void cPointPanel::Hide() { needs_call("cPointPanel::Hide"); }
void cBackPanel::Show() { needs_call("cBackPanel::Show"); }
void cBackPanel::Hide() { needs_call("cBackPanel::Hide"); }
void cSelectionsPanel::Show() { needs_call("cSelectionsPanel::Show"); }
void cSelectionsPanel::Hide() { needs_call("cSelectionsPanel::Hide"); }
void cInfoPanel::Show() { needs_call("cInfoPanel::Show"); }
void cInfoPanel::Hide() { needs_call("cInfoPanel::Hide"); }
void cCommandPanel::Show() { needs_call("cCommandPanel::Show"); }
void cCommandPanel::Hide() { needs_call("cCommandPanel::Hide"); }
void cFunctionPanel::Reset() { needs_call("cFunctionPanel::Reset"); }
void cMenuButton::Show() { needs_call("cMenuButton::Show"); }
void cMenuButton::Hide() { needs_call("cMenuButton::Hide"); }
void cNotificationPanel::Show() { needs_call("cNotificationPanel::Show"); }
void cNotificationPanel::Hide() { needs_call("cNotificationPanel::Hide"); }
void cResourcesPanel::Show() { needs_call("cResourcesPanel::Show"); }
void cResourcesPanel::Hide() { needs_call("cResourcesPanel::Hide"); }
void cTutorialMenu::Close() { needs_call("cTutorialMenu::Close"); }

// The campaign will know its chapters and episodes; until then no episode is known, so no
// campaign game can start.
std::string cCampaignData::GetCurrentEpisodePath() {
  if (g_LevelLoaderNeeds.campaignEpisodePath) return g_LevelLoaderNeeds.campaignEpisodePath();
  needs_call("cCampaignData::GetCurrentEpisodePath");
  return std::string();
}
void cCampaignData::DestroyInstance() { needs_call("cCampaignData::DestroyInstance"); }
void cCampaignManager::DestroyInstance() { needs_call("cCampaignManager::DestroyInstance"); }
