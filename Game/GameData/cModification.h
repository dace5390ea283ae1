// Modifications: the game's one way of changing numbers at run time. A definition comes from the
// game data and names its owners (army and building types, techs); a live modification is one
// applied instance of a definition, held for a side, for all sides, or for one building and what
// is attached to it.
#pragma once

#include <cstdint>
#include <vector>

#include "Framework/Base/cString.h"
#include "Game/Map/GridPos.h"

enum ModificationKind : int32_t {
  MOD_ACTIVE = 0,
  MOD_BUILDING = 1,
  MOD_CITYVILLAGE = 2,
  MOD_LAIR = 3,
  MOD_PRODUCTION = 4,  // base of the allowance and cost kinds; never created as itself
  MOD_ALLOWANCE = 5,
  MOD_COST = 6,
  MOD_RESOURCE = 7,
  MOD_KIND_COUNT = 8,
};

// Scope 8: every side.
enum { MOD_SCOPE_ALL = 8, MOD_SCOPE_COUNT = 9 };

// Owner kinds; spells are recorded but grant nothing.
enum { MOD_OWNER_ARMY = 0, MOD_OWNER_BUILDING = 1, MOD_OWNER_TECH = 2, MOD_OWNER_SPELL = 3 };

// Target kinds of a live modification.
enum { MOD_TARGET_ARMY = 0, MOD_TARGET_BUILDING_GROUP = 1, MOD_TARGET_OBJECT = 2 };

struct ModifierValue {
  float multiply = 1.0f;
  float add = 0.0f;
  uint8_t perLevel = 0;  // read only for the active kind
};

struct ModificationOwner {
  int32_t ownerKind;
  int16_t ownerId;
};

struct LiveModification {
  int16_t defIndex = 0;
  int32_t kind = 0;
  int32_t targetId = -1;
  int16_t scope = 0;
  int32_t expiry = -1;  // game ms; -1 permanent
  uint8_t local = 0;
  int32_t targetKind = 0;
  // The side that created the record: an all-sides resource record is handed to that side's
  // economy, and taken back from it, though its scope names no side. Not stored.
  int16_t grantSide = -1;
};

class cModification {
public:
  explicit cModification(int32_t kind) : m_kind(kind) {}
  virtual ~cModification() = default;
  cModification(const cModification&) = delete;
  cModification& operator=(const cModification&) = delete;

  void AddOwner(int32_t ownerKind, int16_t ownerId);
  // Enters m_index in the lists of the owning types and techs; an owner that names no type or
  // tech is passed over.
  void RegisterWithOwners();
  // The script alone decides when a callback is named; else the selection types and flags.
  bool IsTarget(int32_t instanceId) const;

  int16_t m_index = 0;
  uint8_t m_local = 0;
  int32_t m_kind;
  int32_t m_duration = -1;
  cString m_callback;
  std::vector<ModificationOwner> m_owners;
  int16_t m_ownerCount = 0;
  uint32_t m_selectionFlags = 0;
  std::vector<int16_t> m_selectionTypes;
  int16_t m_selectionTypeCount = 0;
  uint8_t m_allSides = 0;
};

class cActiveModification : public cModification {
public:
  cActiveModification() : cModification(MOD_ACTIVE) {}
  ModifierValue combat, damage, maxLife, maxPower, armor, attackSpeed, moveSpeed, visionRadius, range, leadership,
      healthRegen, powerRegen;
};

class cBuildingModification : public cModification {
public:
  cBuildingModification() : cModification(MOD_BUILDING) {}
  ModifierValue maxBuildings, prodFactor, constructFactor;
};

class cCityVillageModification : public cModification {
public:
  cCityVillageModification() : cModification(MOD_CITYVILLAGE) {}
  ModifierValue maxPopulation, regeneration, goldFraction, foodFraction, demonDegen, incomeSouls, incomeBlood;
};

class cLairModification : public cModification {
public:
  cLairModification() : cModification(MOD_LAIR) {}
};

class cProductionModification : public cModification {
public:
  // Whether the definition touches the production entry of that id (in prodType's id space).
  bool AppliesTo(int16_t id) const;

  int32_t m_prodType = 0;  // 0 army, 1 building, 2 tech, 3 spell
  cString m_prodCallback;  // stored; the common callback decides
  uint32_t m_prodFlags = 0;
  std::vector<int16_t> m_prodIds;
  int16_t m_prodIdCount = 0;

protected:
  explicit cProductionModification(int32_t kind) : cModification(kind) {}
};

class cAllowanceModification : public cProductionModification {
public:
  cAllowanceModification() : cProductionModification(MOD_ALLOWANCE) {}
  ModifierValue allow;
};

class cCostModification : public cProductionModification {
public:
  cCostModification() : cProductionModification(MOD_COST) {}
  // Folds "all" into the five costs: each add grows by add, each multiply is multiplied.
  void ApplyAll(float multiply, float add);
  ModifierValue gold, reputation, stone, blood, souls;
};

class cResourceModification : public cModification {
public:
  cResourceModification() : cModification(MOD_RESOURCE) {}
  ModifierValue repIncome, repPerEvent, bloodIncome, bloodPerEvent, stoneIncome, stonePerEvent, soulsIncome,
      soulsPerEvent, goldIncome, goldPerEvent, foodIncome;
};

// The two terms that a modifier adds to a quantity of base B for an object of that level: the
// multiply term L x (B x m - B), then the add term L x a, L being level - 1 for a per-level value
// and 1 otherwise. Integer quantities take each term truncated toward zero.
struct ModifierTerms {
  float multiplyTerm;
  float addTerm;
};
ModifierTerms ModifierTermsFor(const ModifierValue& value, float base, int32_t level);
// The terms truncated toward zero, for whole-number quantities.
int32_t ModifierWholeSum(const ModifierValue& value, float base, int32_t level);
