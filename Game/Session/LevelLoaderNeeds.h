// What the level loader takes from subsystems that are not built yet, under their owners'
// names. The bodies in LevelLoaderNeeds.cpp are minimal stand-ins, each replaced by its owner:
//   Lua scripting (ScriptingEngine: the sandboxed script loader, the level hooks; declared with
//   the scripting engine's other stand-ins in Game/GameData/GameDataNeeds.h);
//   the per-level managers of armies, rules, AI, diplomacy and the in-game screens, which the
//   unload destroys and the set-up brings up (cMoraleManager, cDiplomaticActionManager,
//   cUnitGroupManager, cUnitCapManager, cUnitTypeDuelTable, cVisibleUnitsPool, cCombatTables,
//   cDemonstoneSetup, cAISideSetup, cMultiplayerChatMenu, cDamageDisplayManager,
//   cObjectivesManager, cPointPanel, PathFinderSetup, cHudPanels);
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
struct cUnitTypeDuelTable {
  static void Create();
  static void DestroyInstance();
};
struct cVisibleUnitsPool {
  static void DestroyInstance();
};
struct cCombatTables {
  static void DestroyInstance();
};
// The demonstones: scripts and per-side tables.
struct cDemonstoneSetup {
  static void Initialize();
  static void DestroyInstance();
  static void ResetSides();
};
// The AI side manager's part of a level: the demon sides' start-up and the computer players.
struct cAISideSetup {
  static void DestroyInstance();
  static void StartDemonSides();
  static void CreateComputerPlayers();
  static void StartNeutralArmies();
};
// The path finder, rebuilt for the map of each game.
struct PathFinderSetup {
  static void Rebuild(const char* mapName);
};

// --- In-game screens ------------------------------------------------------------------------
struct cMultiplayerChatMenu {
  static void Open();
  static void Close();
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
};
// The HUD (Game/Hud) will fill this: the back, selections, info, point, notification and
// command panels, the menu button, the resource bar and the animation overlay, around a
// resolution change.
struct cHudPanels {
  static void Hide();
  static void Show();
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
