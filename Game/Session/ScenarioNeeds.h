// What the scenario model, its sides and building option records take from subsystems that are
// not built yet, under those subsystems' own names. The bodies in ScenarioNeeds.cpp are minimal
// stand-ins, each replaced by its owner:
//   combat, magic and rules: the spell table (SpellManager);
//   the side economy: cGameSide::ResetIncomes and cGameSide::ApplyIncomes;
//   the fog of war (GlobalVisibilityMap::InvalidateSideMasks) and the computer players
//   (SideManager's per-side players), declared with their other stand-ins in
//   Game/VQRMain/VQRMainNeeds.h.
// No stand-in reports work it did not do: what cannot be done fails or changes nothing, and
// each stand-in notes its call (needs_call). Tests play a missing subsystem through
// g_ScenarioNeeds.
#pragma once

#include <cstdint>

#include "Framework/Base/cString.h"
#include "Game/GameData/GameDataNeeds.h"
#include "Game/GameData/cBuildingEventScripts.h"
#include "Game/GameData/cResourceAmounts.h"
#include "Game/Map/GridPos.h"

class cFile;


// A spell, of which the type registry reads what researching it costs.
struct cSpell {
  cResourceAmounts researchCost;
};

class SpellManager {
public:
  static SpellManager* GetInstance();
  static void DestroyInstance();
  // The name of the spell with that id, null for none (no spell exists yet).
  const char* GetSpellName(int32_t id);
  // -1 for a name no spell has (every name, while no spell exists).
  int32_t LookupSpellIdFromName(const char* name);
  // Null when no spell has the id (every id, while no spell exists).
  cSpell* GetSpell(int32_t id);
};



// The doubles of the missing subsystems: a test fills what it plays, and each hook that is set
// answers in place of the stand-in.
struct ScenarioNeeds {
  const char* (*spellName)(int32_t id) = nullptr;
  int32_t (*spellId)(const char* name) = nullptr;
};
extern ScenarioNeeds g_ScenarioNeeds;
