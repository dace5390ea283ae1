// The spells' registering scripts, the can-cast tests and the casts: what the running game asks
// of the spell table.
#include "Game/GameData/SpellManager.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "Game/Armies/cArmyInstance.h"
#include "Game/GameData/cMapObjectActive.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Multiplayer/DispatchNetMessage.h"
#include "Game/Multiplayer/NetMessages.h"
#include "Game/Multiplayer/cMultiplayerManager.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Rules/RegistrationScripts.h"
#include "Game/Rules/cStatisticsManager.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/Scenario/cGameTimer.h"
#include "Game/Scripting/ScriptingEngine.h"

namespace {
cMapObjectActiveInstance* ObjectForSpell(int32_t id) {
  return cActiveObjectInstanceManager::GetInstance()->GetObject(id);
}

void Log(const std::string& line) { ScriptingEngine::GetInstance()->Log(line.c_str()); }

// The spell's effect function exists in the level's scripts; the log says which is missing.
bool HasEffect(const cSpellDefinition& spell) {
  // A null name and an empty one both count as a missing function.
  const char* name = spell.OnActivateFunc.GetFunction().GetText();
  if (name && *name && ScriptingEngine::GetInstance()->IsFunctionDefined(name)) return true;
  Log(std::string("Spell Function does not exist!: ") + spell.Name + "  func: " + (name ? name : ""));
  return false;
}

// The spell and its caster for the can-cast tests; null when either is missing. A caster that
// names nothing has no power or cell to test, and no script is asked about it.
const cSpellDefinition* Known(const cSpellDefinition* spell, int32_t casterId,
                              const cMapObjectActiveInstance** caster) {
  if (!spell) {
    Log("Spell not in system!");
    return nullptr;
  }
  *caster = ObjectForSpell(casterId);
  // A caller gets the spell only together with a non-null caster, so testing the returned pointer
  // covers both.
  return *caster ? spell : nullptr;
}

// Exact power is enough: a cost of 50 passes with power 50 and fails with 49.5. A cost of 0 or
// less needs no power.
bool LacksPower(const cSpellDefinition& spell, const cMapObjectActiveInstance& caster) {
  return spell.PowerCost > 0 && static_cast<float>(spell.PowerCost) > caster.m_stats.m_power;
}

// A script's answer: yes only for a first result above 0.
int32_t Answer(ScriptCall call, const ScriptValue& a, const ScriptValue& b, const ScriptValue* c) {
  // The presence of `c` picks the call: three arguments for a target cell, two for a unit test.
  const ScriptValue& result = c ? call.Call(a, b, *c) : call.Call(a, b);
  return result.GetNumber() > 0.0 ? 1 : 0;
}
}  // namespace

// The folder's own scripts register first and those of its "Campaign" subfolder after them.
void SpellManager::Initialize(const char* folder) {
  RunRegistrationScripts(folder, "RegisterSpells");
  RunRegistrationScripts((std::string(folder) + "/Campaign").c_str(), "RegisterSpells");
}

// Looks the spell up in the side's own list; a side outside 0..7 or without a record has no
// spells.
bool SpellManager::SideCanCastSpell(int32_t spellId, int32_t side) const {
  if (side < 0 || side > 7) return false;
  const cGameSide* record = cGameScenarioData::GetInstance()->GetGameSide(static_cast<int16_t>(side));
  return record && std::find(record->m_spells.begin(), record->m_spells.end(), spellId) != record->m_spells.end();
}

// The spell is offered through the type's side mask or the side's own list. A mask of 5 (binary
// 101) offers it to sides 0 and 2; sides 8 to 31 can pass by mask alone, because SideCanCastSpell
// refuses them. When an entry fails, the search goes on, as a later entry may name the same spell
// with another mask.
bool SpellManager::TypeOffersSpell(const cMapObjectActiveInstance& object, int32_t spellId, int32_t side) const {
  if (!object.m_type) return false;
  const VectorDynArray<cTypeSpell>& spells = object.m_type->m_spells;
  for (int i = 0; i < spells.size(); ++i) {
    if (spells[i].spellId != spellId) continue;
    const bool byMask = side >= 0 && side < 32 && (static_cast<uint32_t>(spells[i].availableAtStart) & (1u << side));
    if (byMask || SideCanCastSpell(spellId, side)) return true;
  }
  return false;
}

// Goes by the type's side mask alone, so spells held only in the side's list do not appear. The
// side must be 0..31, since a shift outside that range is undefined. `out` is emptied even when
// nothing is found.
void SpellManager::GetUnitSpells(std::vector<int32_t>& out, const cMapObjectActiveInstance& unit) const {
  out.clear();
  if (!unit.m_type || unit.m_side < 0 || unit.m_side > 31) return;
  const uint32_t bit = 1u << unit.m_side;
  const VectorDynArray<cTypeSpell>& spells = unit.m_type->m_spells;
  for (int i = 0; i < spells.size(); ++i)
    if (static_cast<uint32_t>(spells[i].availableAtStart) & bit) out.push_back(spells[i].spellId);
}

// Tests run in order and the first failure gives the answer: power, range, effect function, then
// the spell's own script. 1 means yes, and 0 means that script refused.
int32_t SpellManager::CanCastSpellAt(int32_t spellId, int32_t casterId, uint32_t target) {
  const cMapObjectActiveInstance* caster = nullptr;
  const cSpellDefinition* spell = Known(GetSpell(spellId), casterId, &caster);
  if (!spell) return kCastUnknown;
  if (LacksPower(*spell, *caster)) return kCastNoPower;
  const GridPos cell = GridPos::FromPacked(target);
  const int32_t both = SpellFlag_Directed | SpellFlag_Sourced;
  // Range counts only for spells with both flags and a range above 0; others reach any cell.
  if ((spell->SpellFlags & both) == both && spell->Range > 0) {
    // Squared distances avoid a root, and 64 bits keep the products from overflowing. With range
    // 5, an offset of (3, 4) gives 25 and passes, while (4, 4) gives 32 and is refused.
    const int64_t dx = caster->m_gridPos.x - cell.x, dy = caster->m_gridPos.y - cell.y;
    if (dx * dx + dy * dy > static_cast<int64_t>(spell->Range) * spell->Range) return kCastRangeOrCoolDown;
  }
  if (!HasEffect(*spell)) return kCastNoEffect;
  if (spell->CanCastFunc.IsEmpty()) return 1;
  const ScriptValue z(static_cast<int32_t>(cell.y));
  return Answer(spell->CanCastFunc, ScriptValue(casterId), ScriptValue(static_cast<int32_t>(cell.x)), &z);
}

// Asks whether the unit could cast at all, without a target: cool-down, level, power, current
// action, effect function, then the spell's script.
int32_t SpellManager::UnitCanCastSpell(int32_t spellId, int32_t casterId) {
  const cMapObjectActiveInstance* caster = nullptr;
  const cSpellDefinition* spell = Known(GetSpell(spellId), casterId, &caster);
  if (!spell) return kCastUnknown;
  if (spell->CoolDown > 0) {
    // Cool-downs are kept by armies alone, so another kind of caster skips this test. The spell is
    // ready again at exactly readyTime.
    if (const cArmyInstance* army = dynamic_cast<const cArmyInstance*>(caster)) {
      const int32_t now = cGameTimer::GameTime();
      for (const SpellCooldown& entry : army->m_spellCooldowns)
        if (entry.spellId == spellId && entry.readyTime > now) return kCastRangeOrCoolDown;
    }
  }
  bool offered = false;
  if (caster->m_type) {
    const VectorDynArray<cTypeSpell>& spells = caster->m_type->m_spells;
    // One entry with a low enough level suffices, even if another entry for the same spell asks
    // for more.
    for (int i = 0; i < spells.size() && !offered; ++i)
      offered = spells[i].spellId == spellId && spells[i].requireLevel <= caster->m_stats.m_level;
  }
  if (!offered) return kCastNotOffered;
  if (LacksPower(*spell, *caster)) return kCastNoPower;
  if (caster->m_action.action == ACTION_CASTING) return kCastAlreadyCasting;
  if (!HasEffect(*spell)) return kCastNoEffect;
  if (spell->UnitCanCastFunc.IsEmpty()) return 1;
  return Answer(spell->UnitCanCastFunc, ScriptValue(casterId), ScriptValue(spell->EffectiveRadius), nullptr);
}

// Sends the cast but changes nothing itself. Cool-down, level and current action are not tested
// here; UnitCanCastSpell answers those.
void SpellManager::CastSpell(int32_t spellId, int32_t casterId, uint32_t target) {
  if (!GetSpell(spellId) || CanCastSpellAt(spellId, casterId, target) != 1) return;
  const GridPos cell = GridPos::FromPacked(target);
  cCastSpellMessage message;
  message.caster = casterId;
  message.spell = spellId;
  message.x = cell.x;
  message.y = cell.y;
  message.time = cGameTimer::GameTime();
  uint8_t bytes[cCastSpellMessage::SIZE];
  EncodeNet(message, bytes);
  // Every player carries the cast out on receipt, this one too.
  cMultiplayerManager::GetInstance()->Send(cMultiplayerManager::TARGET_ALL, 350, bytes, sizeof(bytes),
                                           &DispatchNetMessage, true, false, true);
}

// Applies a cast without repeating the can-cast tests. Power and cool-down are reckoned from
// castAt, not from the clock at the moment of the call, so a delay in between does not shift the
// ready time.
void SpellManager::CarryOutCast(int32_t casterId, int32_t spellId, int32_t x, int32_t y, int32_t castAt) {
  cSpellDefinition* spell = GetSpell(spellId);
  if (!spell) return;
  // A cell off the map is no target; (-1, -1) stands for none.
  const bool none = x == -1 && y == -1;
  const cMapSystem* map = cMapSystem::GetInstance();
  if (!none && (x < 0 || y < 0 || x >= map->m_width || y >= map->m_height)) return;
  // An animated spell only starts the casting action here; payment, cool-down, effect and
  // statistic below are skipped.
  if (spell->AnimName[0]) return StartCast(spellId, casterId, x, y, castAt);
  // A caster that is gone or is no army pays nothing and gets no cool-down, yet the effect still
  // runs.
  cMapObjectActiveInstance* caster = ObjectForSpell(casterId);
  if (cArmyInstance* army = dynamic_cast<cArmyInstance*>(caster)) {
    if (spell->PowerCost > 0)
      army->PayPower(spell->PowerCost, castAt, cActiveObjectInstanceManager::GetInstance()->m_previousTickTime,
                     cGameTimer::GetInstance()->m_scaledDelta);
    if (spell->CoolDown > 0) {
      // Added in 64 bits and capped, so a late castAt cannot wrap to a negative time. A cast at
      // 10,000 with a cool-down of 3,000 is ready at 13,000.
      const int32_t ready =
          static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(castAt) + spell->CoolDown, INT32_MAX));
      // Each spell keeps one entry, and the later time wins: with 13,000 stored, a cast that works
      // out to 12,500 leaves it unchanged.
      auto entry = std::find_if(army->m_spellCooldowns.begin(), army->m_spellCooldowns.end(),
                                [&](const SpellCooldown& c) { return c.spellId == spellId; });
      if (entry != army->m_spellCooldowns.end())
        entry->readyTime = std::max(entry->readyTime, ready);
      else
        army->m_spellCooldowns.push_back({static_cast<int16_t>(spellId), ready});
    }
  }
  // Read before the script runs, so the caster pointer is not needed after a call that may change
  // the game's objects.
  const int16_t side = caster ? caster->m_side : -1;
  // The effect may register or drop spells: it runs on a copy.
  ScriptCall effect = spell->OnActivateFunc;
  const int32_t radius = spell->EffectiveRadius;
  effect.Call(ScriptValue(casterId), ScriptValue(x), ScriptValue(y), ScriptValue(radius));
  cStatisticsManager::AddStat(STAT_SPELLS_CAST, side, -1, -1, -1, 1);
}

// Only an army can start a cast; any other caster is ignored. The action and the pending spell,
// which carries castAt along, are both set before StartAction sets them going.
void SpellManager::StartCast(int32_t spellId, int32_t casterId, int32_t x, int32_t y, int32_t castAt) {
  if (!GetSpell(spellId)) return;
  cArmyInstance* army = dynamic_cast<cArmyInstance*>(ObjectForSpell(casterId));
  if (!army) return;
  army->SetAction(ACTION_CASTING, static_cast<int16_t>(x), static_cast<int16_t>(y), nullptr);
  army->SetPendingSpell(0, static_cast<int16_t>(spellId), static_cast<int16_t>(x), static_cast<int16_t>(y), castAt);
  army->StartAction();
}
