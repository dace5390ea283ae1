// What the selections panel's unit buttons and their actions ask of the current unit: its attack
// descriptions, its type's spells and whether the side knows and may cast them, its promotion and
// the local side's commanders. Every lookup checks its index and returns null for none.
#pragma once

#include <cstdint>

#include "Game/HudCommand/CommandTooltips.h"

class cArmyInstance;
class cCommanderList;
class cResourceAmounts;
struct cAttackDescription;
struct cTypeSpell;

namespace selections {

cArmyInstance* ArmyById(int32_t id);
const cAttackDescription* Description(const cArmyInstance& army, int index);
// The first entry of the type's spell list with that spell.
const cTypeSpell* TypeSpell(const cArmyInstance& army, int32_t spellId);
// The unit's side knows the spell: the entry's side mask, or the side learned it.
bool Known(const cArmyInstance& army, const cTypeSpell* entry, int32_t spellId);
// Known and castable by the unit now; `result` is the spell manager's answer (-2 cooling down).
bool Castable(const cArmyInstance& army, const cTypeSpell* entry, int32_t spellId, int32_t* result);
// The promotion to the next level; null at the last level.
const cResourceAmounts* PromotionEntry(const cArmyInstance& army);
bool CanPromote(const cArmyInstance& army);
cCommanderList* LocalCommanders();
// A commander to demote, or an eligible unit with room to appoint it.
bool CommanderEnabled(const cArmyInstance& army);

// The lines of the buttons' help; `red` is the line shown in red, -1 none.
command::Tooltip AttackHelp(const cArmyInstance& army, int index, int* red);
command::Tooltip SpellHelp(const cArmyInstance& army, int32_t spellId, int* red);
command::Tooltip PromoteHelp(const cArmyInstance& army, bool enabled);
command::Tooltip CommanderHelp(const cArmyInstance& army);

}  // namespace selections
