// What the level loader takes from subsystems that are not built yet, under their owners'
// names. The bodies in LevelLoaderNeeds.cpp are minimal stand-ins, each replaced by its owner:
//   Lua scripting (ScriptingEngine: the sandboxed script loader, the level hooks; declared with
//   the scripting engine's other stand-ins in Game/GameData/GameDataNeeds.h);
//   the per-level managers of armies, rules, AI, diplomacy and the in-game screens, which the
//   unload destroys and the set-up brings up (cMoraleManager, cDiplomaticActionManager,
//   cUnitGroupManager, cUnitCapManager, cUnitDuelMatrix, cVisibleUnitsPool, cCombatTables,
//   cMultiplayerChat, cDamageDisplayManager, cObjectivesManager, cAnimMenu);
//   the HUD's panels around a resolution change (cBackPanel, cSelectionsPanel, cInfoPanel,
//   cPointPanel, cCommandPanel, cFunctionPanel, cMenuButton);
//   calls on owners declared with their other stand-ins elsewhere, whose bodies are here:
//   cDemonstoneManager (Game/Objects/ObjectsNeeds.h), SideManager's computer players
//   (Game/AI/SideManager.h), PathFinder, cMissileManager and cSelectionManager
//   (Game/VQRMain/VQRMainNeeds.h), cNotificationPanel
//   (Game/Map/StratMapNeeds.h), cResourcesPanel (Game/Session/SaveGameNeeds.h), cTutorialMenu
//   (Game/Session/SessionNeeds.h) and cActiveObjectInstanceManager::StartNeutrals;
//   the campaign (cCampaignData, cCampaignManager).
// None of them reports work it did not do: what has no owner yet only notes its call
// (needs_call), which costs nothing while tracing is off.
#pragma once

#include <cstdint>
#include <string>

class cFile;

// The doubles: a test that plays the scripting engine's part fills these hooks, which then
// answer in place of the stand-ins.
struct LevelLoaderNeeds {
  bool (*isFunctionDefined)(const char* name) = nullptr;
  void (*callFunction)(const char* name) = nullptr;
  void (*clearGlobal)(const char* name) = nullptr;
  // The campaign's current episode file, in place of the campaign data.
  std::string (*campaignEpisodePath)() = nullptr;
};
extern LevelLoaderNeeds g_LevelLoaderNeeds;

// --- Armies, rules, AI and diplomacy: per-level singletons ------------------------------------
struct cMoraleManager {
  static void Initialize();
  static void DestroyInstance();
  // The morale block of a saved game (bodies in SaveGameNeeds.cpp).
  static bool Save(cFile& stream, int32_t version);
  static bool Load(cFile& stream, int32_t version);
};
struct cDiplomaticActionManager {
  static void Initialize();
  static void DestroyInstance();
};
struct cUnitGroupManager {
  static void DestroyInstance();
};
struct cUnitCapManager {
  static void DestroyInstance();
};
// The AI's unit-type duel table, made for a game and destroyed with the level.
struct cUnitDuelMatrix {
  static void Initialize();
  static void DestroyInstance();
};
struct cVisibleUnitsPool {
  static void DestroyInstance();
};
struct cCombatTables {
  static void DestroyInstance();
};

// --- In-game screens ------------------------------------------------------------------------
struct cMultiplayerChat {
  // At the default position.
  static void Open();
  static void Close();
  static void DestroyInstance();
};
// The animation overlay.
struct cAnimMenu {
  static void Close();
  // At its default position.
  static void Reopen();
  static void DestroyInstance();
};
struct cDamageDisplayManager {
  static void DestroyInstance();
};
struct cObjectivesManager {
  static void Create();
  static void DestroyInstance();
};
struct cPointPanel {
  static void SetStartTime(float seconds);
  static void Show();
  static void Hide();
};
// The HUD's panels that give up their screen resources around a resolution change.
struct cBackPanel {
  static void Show();
  static void Hide();
};
struct cSelectionsPanel {
  static void Show();
  static void Hide();
};
struct cInfoPanel {
  static void Show();
  static void Hide();
};
struct cCommandPanel {
  static void Show();
  static void Hide();
};
struct cFunctionPanel {
  static void Reset();
};
struct cMenuButton {
  static void Show();
  static void Hide();
};

// --- Campaign -------------------------------------------------------------------------------
// The chapters and episodes of the campaign being played.
struct cCampaignData {
  // The scenario file of the current episode of the current chapter; empty when none is known.
  static std::string GetCurrentEpisodePath();
  static void DestroyInstance();
  // The campaign's progress in a saved game (bodies in SaveGameNeeds.cpp).
  static bool Save(cFile& stream, int32_t version);
  static bool Load(cFile& stream, int32_t version);
  // Reads the campaign named by the stored key again and rebuilds its progress lists.
  static void Reload();
};
struct cCampaignManager {
  static void DestroyInstance();
};
