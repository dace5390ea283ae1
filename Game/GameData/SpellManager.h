// The spell table: every spell the level's scripts register, known by its id, its position in
// registration order. Ids are valid within one level only. It answers whether a side, a unit or
// a cast at a cell may use a spell, and starts and carries out casts.
#pragma once

#include <cstdint>
#include <vector>

#include "Framework/Base/Singleton.h"
#include "Framework/Base/cString.h"
#include "Game/Scripting/ScriptCall.h"
#include "Game/GameData/cResourceAmounts.h"

class cMapObjectActiveInstance;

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

// What the can-cast tests answer besides 1 (may cast) and 0 (the script said no).
enum : int32_t {
  kCastNoPower = -1,
  // Beyond the range (at a cell) or cooling down (a unit).
  kCastRangeOrCoolDown = -2,
  kCastAlreadyCasting = -128,
  kCastNotOffered = -256,
  kCastNoEffect = -512,
  // No such spell, or the caster names no object.
  kCastUnknown = -1024,
};

class SpellManager : public SingletonBase<SpellManager> {
public:
  // Spell ids travel in 16-bit fields of orders and cool-downs.
  enum { kMaxSpells = 32767 };

  virtual ~SpellManager();

  void Clear();
  // The spell scripts of the folder and then of its "Campaign" folder, each file's
  // "RegisterSpells" right after its file.
  void Initialize(const char* folder = "Assets/Scripts/Spells");
  // Appends a copy; the new spell's id, -1 when the table is full.
  int32_t AddSpell(const cSpellDefinition& spell);
  // Null when the id is outside the table.
  cSpellDefinition* GetSpell(int32_t id);
  // The first spell of exactly that name; -1 when none.
  int32_t LookupSpellIdFromName(const char* name) const;
  // The spell's name; null when the id is outside the table.
  const char* GetSpellName(int32_t id);
  int32_t GetSpellCount() const { return static_cast<int32_t>(m_spells.size()); }

  // Whether the side's spell list in the running scenario holds the spell.
  bool SideCanCastSpell(int32_t spellId, int32_t side) const;
  // Whether the object's type has an entry for the spell that offers it to the side: by the
  // entry's side mask, or by the side's own spell list.
  bool TypeOffersSpell(const cMapObjectActiveInstance& object, int32_t spellId, int32_t side) const;
  // The spells the unit's type offers to the unit's side.
  void GetUnitSpells(std::vector<int32_t>& out, const cMapObjectActiveInstance& unit) const;
  // The can-cast codes above; the target cell packed as x low, y high.
  int32_t CanCastSpellAt(int32_t spellId, int32_t casterId, uint32_t target);
  int32_t UnitCanCastSpell(int32_t spellId, int32_t casterId);
  // Sends the cast to every player, this one included, when it may be cast there; nothing
  // changes until the message is carried out.
  void CastSpell(int32_t spellId, int32_t casterId, uint32_t target);
  // What every player does with a cast message: the casting action of an army for a spell with
  // an animation, else the effect at once. A bad spell id or cell does nothing. The cool-down
  // runs from `castAt`, the caster's machine's game time of the cast, so that it ends at the
  // same time on every machine.
  void CarryOutCast(int32_t casterId, int32_t spellId, int32_t x, int32_t y, int32_t castAt);
  // Sets the army casting the spell at the cell.
  void StartCast(int32_t spellId, int32_t casterId, int32_t x, int32_t y, int32_t castAt);

private:
  std::vector<cSpellDefinition> m_spells;
};
