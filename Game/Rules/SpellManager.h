// The spell table: every spell the level's scripts register, known by its id, its position in
// registration order. Ids are valid within one level only.
#pragma once

#include <cstdint>
#include <vector>

#include "Framework/Base/cString.h"
#include "Game/Scripting/ScriptCall.h"
#include "Game/GameData/cResourceAmounts.h"

// SpellFlags bits.
enum : int32_t {
  SpellFlag_Offensive = 1,
  SpellFlag_Defensive = 2,
  SpellFlag_Area = 4,
  SpellFlag_Directed = 8,
  SpellFlag_Sourced = 16,
  SpellFlag_TargetsBuildings = 32,
  SpellFlag_TargetsUnits = 64,
  SpellFlag_TargetsIndirect = 128,
  SpellFlag_Heal = 256,
};

struct cSpellDefinition {
  enum { NAME_SIZE = 256, ANIM_NAME_SIZE = 80 };

  cSpellDefinition();
  // The name and the animation are cut to their fields.
  void SetName(const char* name);
  void SetAnimName(const char* name);

  char Name[NAME_SIZE];
  cString Text;
  cString Description;
  cString Help;
  cString Requirement;
  int16_t Icon;
  int16_t IconX;
  int16_t IconY;
  int32_t Level;
  int32_t Range;
  int32_t EffectiveRadius;
  int32_t PowerCost;
  int32_t CoolDown;
  int32_t SpellFlags;
  cResourceAmounts ResearchCost;
  cResourceAmounts CastCost;
  float ResearchTime;
  ScriptCall OnActivateFunc;
  ScriptCall CanCastFunc;
  ScriptCall UnitCanCastFunc;
  ScriptCall CastPriority;
  char AnimName[ANIM_NAME_SIZE];
  int32_t CastDelay;
};

class SpellManager {
public:
  static SpellManager* GetInstance();
  static void DestroyInstance();
  virtual ~SpellManager();

  void Clear();
  // Appends a copy; the new spell's id.
  int32_t AddSpell(const cSpellDefinition& spell);
  // Null when the id is outside the table.
  cSpellDefinition* GetSpell(int32_t id);
  // The first spell of exactly that name; -1 when none.
  int32_t LookupSpellIdFromName(const char* name) const;
  // The spell's name; null when the id is outside the table.
  const char* GetSpellName(int32_t id);
  int32_t GetSpellCount() const { return static_cast<int32_t>(m_spells.size()); }

private:
  std::vector<cSpellDefinition> m_spells;
};
