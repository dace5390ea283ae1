// What the scenario model, its sides and building option records take from subsystems that are
// not built yet, under those subsystems' own names. The bodies in ScenarioNeeds.cpp are minimal
// stand-ins, each replaced by its owner:
//   game data definitions: the resource amounts (cResourceAmounts) and the building event
//   script names with their stored block (cBuildingEventScripts);
//   combat, magic and rules: the spell table (SpellManager);
//   map object instances: the live objects and the economy period (cActiveObjectInstanceManager,
//   cMapObjectActiveInstance);
//   the side economy: cGameSide::ResetIncomes and cGameSide::ApplyIncomes;
//   the map (cMapSystem's size), the fog of war (GlobalVisibilityMap::InvalidateSideMasks) and
//   the computer players (SideManager's per-side players), declared with their other stand-ins
//   in Game/VQRMain/VQRMainNeeds.h;
//   the map's cell coordinate (GridPos).
// No stand-in reports work it did not do: what cannot be done fails or changes nothing, and
// each stand-in notes its call (needs_call). Tests play a missing subsystem through
// g_ScenarioNeeds.
#pragma once

#include <cstdint>

#include "Framework/Base/cString.h"

class cFile;

// The map's cell coordinate, (-1, -1) for none.
struct GridPos {
  int16_t x = -1;
  int16_t y = -1;
};

// A side's or a building's stock: food, gold, reputation, blood, souls, stone, and the owner.
class cResourceAmounts {
public:
  enum { kCount = 6 };
  float m_amounts[kCount] = {};
  int16_t m_owner = -1;
  // The preset amounts are the game data's: until they exist the amounts stay as they are.
  void SetPreset(int preset);
};

// The function named for each of a building's twelve events (empty: none).
class cBuildingEventScripts {
public:
  // The slots, by the constants the scripts know them by.
  enum Slot {
    ON_CREATE = 0,
    ON_DESTROY,
    ON_CONVERT,
    ON_CAPTURE,
    ON_RESEARCH,
    ON_GARRISON,
    ON_UNGARRISON,
    ON_PRODUCEUNIT,
    ON_TAKEDAMAGE,
    ON_BUILDATTACHMENT,
    ON_FINISHLIFEREGEN,
    ON_RAZE,
    kSlotCount
  };
  cString m_functions[kSlotCount];
  // The stored names block. Until the game data's reader exists nothing is read or written and
  // both fail.
  bool Save(cFile& stream, int32_t version) const;
  bool Load(cFile& stream, int32_t version);
};

class SpellManager {
public:
  static SpellManager* GetInstance();
  static void DestroyInstance();
  // The name of the spell with that id, null for none (no spell exists yet).
  const char* GetSpellName(int32_t id);
  // -1 for a name no spell has (every name, while no spell exists).
  int32_t LookupSpellIdFromName(const char* name);
};

class cMapObjectActiveInstance {
public:
  int16_t GetSide() const { return m_side; }
  void ChangeSide(int16_t side, int16_t oldSide, int flag);
  int32_t m_id = -1;
  int16_t m_side = 8;
};

class cActiveObjectInstanceManager {
public:
  static cActiveObjectInstanceManager* GetInstance();
  static void DestroyInstance();
  // Null: without the object table no id names a live object.
  cMapObjectActiveInstance* GetObject(int32_t id);
  // Whether an economy period has elapsed: never, while no object table counts it.
  bool IsEconomyPeriod() const;
};

// The doubles of the missing subsystems: a test fills what it plays, and each hook that is set
// answers in place of the stand-in.
struct ScenarioNeeds {
  bool (*mapSize)(int16_t* width, int16_t* height) = nullptr;
  bool (*saveEventScripts)(const cBuildingEventScripts& scripts, cFile& stream, int32_t version) = nullptr;
  bool (*loadEventScripts)(cBuildingEventScripts& scripts, cFile& stream, int32_t version) = nullptr;
  const char* (*spellName)(int32_t id) = nullptr;
  int32_t (*spellId)(const char* name) = nullptr;
  cMapObjectActiveInstance* (*findObject)(int32_t id) = nullptr;
  bool (*economyPeriod)() = nullptr;
};
extern ScenarioNeeds g_ScenarioNeeds;
