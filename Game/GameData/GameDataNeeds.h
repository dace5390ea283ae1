// What the game data definitions take from parts of the game that are not built yet. Each
// declaration uses its owner's own names; the bodies in GameDataNeeds.cpp are minimal
// stand-ins that answer what is true while their owner does not exist, and each owner replaces
// its part:
//   the instance table (cActiveObjectInstanceManager::GetArmyCount);
//   the per-side AI manager (SideManager::GetMaxSouls, declared with its other stand-ins);
//   the statistics' side records (cStatisticsManager::IsDemonSide, likewise);
//   the engine particle scripts (ParticleSystemManager::LookupParticleSystemId);
//   the unit flag words of the type registry (cActiveObjectManager::ParseFlagWord);
//   the object displays (cMapObjectDisplay);
//   the records of the types' attacks, requirements, resource events, production lists and
//   upgrade rules (cAttackSet, cTypeRequirements, cResourceEvent, cProductionEntry,
//   cUpgradeRule), which the type classes hold and the game data readers will fill.
// Tests play a missing owner's part through g_GameDataNeeds.
#pragma once

#include <cstdint>

class cMapObjectActiveInstance;

class cActiveObjectInstanceManager {
public:
  static cActiveObjectInstanceManager* GetInstance();
  // The side's count of armies: the population places in use.
  int32_t GetArmyCount(int side) const;
  // The live object of that id (bodies with the scenario's needs).
  cMapObjectActiveInstance* GetObject(int32_t id);
  // Whether an economy period has elapsed.
  bool IsEconomyPeriod() const;
};

struct ParticleSystemManager {
  // The index of the particle script of that name, -1 when none.
  static int32_t LookupParticleSystemId(const char* name);
};

struct cActiveObjectManager {
  // The unit flag bit of a flag word, 0 for a word it does not know; a class word, when given,
  // takes the word's class bits.
  static int32_t ParseFlagWord(const char* word, uint16_t* special);
};

// The look of a type on the map.
class cMapObjectDisplay {
public:
  // The footprint radius in cells.
  float GetRadius() const;
};

// Records of the types that the game data readers of later work define and fill; the types
// hold them from construction.
struct cAttackSet {};
struct cTypeRequirements {};
struct cResourceEvent {};
struct cProductionEntry {};
struct cUpgradeRule {};

// The doubles: a test that plays a missing owner's part fills a hook, which then answers in
// place of the stand-in.
struct GameDataNeeds {
  bool (*isDemonSide)(int side) = nullptr;
  int32_t (*armyCount)(int side) = nullptr;
  int32_t (*maxSouls)(int side) = nullptr;
  int32_t (*parseFlagWord)(const char* word, uint16_t* special) = nullptr;
  int32_t (*lookupParticleSystemId)(const char* name) = nullptr;
};
extern GameDataNeeds g_GameDataNeeds;
