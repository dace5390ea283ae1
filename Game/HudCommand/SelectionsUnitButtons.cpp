// The command buttons of the current unit beside the own selection's grid: four attack buttons,
// two spell buttons with their castable flags and recharge bands, promote and commander. The
// buttons are made once per rebuild; the refresh only re-dresses them and changes nothing else.
#include "Game/Armies/cArmyInstance.h"
#include "Game/Armies/cCommanderList.h"
#include "Game/Armies/cMoraleManager.h"
#include "Game/GameData/cActiveObjectManager.h"
#include "Game/GameData/cArmy.h"
#include "Game/GameData/cPromotionSet.h"
#include "Game/HudCommand/CommandActions.h"
#include "Game/HudCommand/SelectionsUnits.h"
#include "Game/HudCommand/cSelectionsPanel.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/GameData/SpellManager.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameSide.h"

#include <algorithm>
#include <cmath>

namespace {

// Dims a button in all four states at once, for buttons that must look unavailable whether or not
// they are enabled.
constexpr int32_t kAllLists = kImageBase | kImageHover | kImagePressed | kImageDisabled;
// The states drawn at full opacity; the disabled state is set separately at 120.
constexpr int32_t kLit = kImageBase | kImageHover | kImagePressed;
constexpr int16_t kSize = 34;

// The buttons are 34 wide with a gap of 2, hence the step of 36. Index 3 lies in the second column
// and second row: x = 238 + 36 = 274, y = 27 + 36 = 63. The spells at 99 and the promote row at
// 135 continue the same spacing.
int16_t AttackX(int i) { return static_cast<int16_t>(238 + 36 * (i % 2)); }
int16_t AttackY(int i) { return static_cast<int16_t>(27 + 36 * (i / 2)); }

// The sheet holds a second cell 39 pixels to the right, used for hover and pressed. The disabled
// state reuses the first cell, dimmed.
void SetIconCell(cFloatingButton* button, int16_t texture, int16_t x, int16_t y) {
  button->SetImage(texture, x, y, 37, 37, kImageBase, 255, 0, 0, kSize, kSize);
  button->SetImage(texture, static_cast<int16_t>(x + 39), y, 37, 37, kImageHover | kImagePressed, 255, 0, 0, kSize,
                   kSize);
  button->SetImage(texture, x, y, 37, 37, kImageDisabled, 120, 0, 0, kSize, kSize);
}

}  // namespace

namespace selections {

// An object of another kind yields null just as a missing one does, so callers must check the
// result.
cArmyInstance* ArmyById(int32_t id) {
  return dynamic_cast<cArmyInstance*>(cActiveObjectInstanceManager::GetInstance()->GetObject(id));
}

// Accepts indexes out of range and answers null. RefreshButtons relies on this when it passes a
// tag of -1. The pointer leads into the type's own list, so it must not be deleted.
const cAttackDescription* Description(const cArmyInstance& army, int index) {
  if (!army.m_type || index < 0) return nullptr;
  const auto& descriptions = army.m_type->m_attacks.descriptions;
  return index < static_cast<int>(descriptions.size()) ? &descriptions[index] : nullptr;
}

const cTypeSpell* TypeSpell(const cArmyInstance& army, int32_t spellId) {
  if (!army.m_type) return nullptr;
  const auto& spells = army.m_type->m_spells;
  for (int i = 0; i < spells.size(); ++i)
    if (spells[i].spellId == spellId) return &spells[i];
  return nullptr;
}

// A spell is known if the type grants it to the side from the start, or if the spell manager says
// the side can cast it. availableAtStart is a bit mask by side: side 3 tests bit 3, value 8. The
// range check keeps the shift within 32 bits.
bool Known(const cArmyInstance& army, const cTypeSpell* entry, int32_t spellId) {
  const int16_t side = army.m_side;
  if (entry && side >= 0 && side < 32 && (static_cast<uint32_t>(entry->availableAtStart) >> side) & 1u) return true;
  SpellManager* spells = SpellManager::GetInstance();
  return spells && spells->SideCanCastSpell(spellId, side);
}

// The manager's code is written to result even when the spell is not known, so that
// DressSpellState can tell recharging from other refusals. Only 1 means castable; a missing
// manager gives 0.
bool Castable(const cArmyInstance& army, const cTypeSpell* entry, int32_t spellId, int32_t* result) {
  SpellManager* spells = SpellManager::GetInstance();
  *result = spells ? spells->UnitCanCastSpell(spellId, army.m_id) : 0;
  return Known(army, entry, spellId) && *result == 1;
}

// The entry for the unit's present level holds the cost that CanPromote checks. Null means there
// is no promotion to offer: not a cArmy, no object manager, no set, or no entry for that level.
const cResourceAmounts* PromotionEntry(const cArmyInstance& army) {
  const auto* type = dynamic_cast<const cArmy*>(army.m_type);
  if (!type || !cActiveObjectManager::HasInstance()) return nullptr;
  const cPromotionSet* set = cActiveObjectManager::GetInstance()->GetPromotionSet(type->m_promotionSet);
  return set ? set->GetLevelEntry(army.m_stats.m_level) : nullptr;
}

bool CanPromote(const cArmyInstance& army) {
  const auto* type = dynamic_cast<const cArmy*>(army.m_type);
  const cResourceAmounts* entry = PromotionEntry(army);
  // The entry is tested before it is dereferenced for the cost, so the order of these conditions
  // matters.
  return type && type->m_canPromote && entry && command::LocalCanAfford(*entry);
}

cCommanderList* LocalCommanders() {
  const int16_t side = command::LocalSide();
  // The side must be 0 to 7 and the manager must exist before the list is fetched. A null result
  // disables the commander button through CommanderEnabled.
  return cMoraleManager::GetInstance() && side >= 0 && side < 8 ? cMoraleManager::GetList(side) : nullptr;
}

bool CommanderEnabled(const cArmyInstance& army) {
  cCommanderList* list = LocalCommanders();
  if (!list) return false;
  // A unit already in the list keeps the button enabled even when the list is full; room and
  // eligibility count just for a newcomer.
  return list->Contains(&army) || (list->HasRoom() && cCommanderList::IsEligible(&army));
}

}  // namespace selections

using namespace selections;

void cSelectionsPanel::SetRaceFrame(cFloatingButton* button) const {
  const int16_t frameX = m_race == 0 ? 724 : 789;
  button->SetImage(m_textures[SKIN1], frameX, 10, 64, 64, kLit, 255, 0, 0, kSize, kSize);
  button->SetImage(m_textures[SKIN1], frameX, 10, 64, 64, kImageDisabled, 120, 0, 0, kSize, kSize);
}

// An attack without icon coordinates gets a stock icon, chosen by flag 4. The number counts from
// zero, and -1 leaves the digit out.
void cSelectionsPanel::DressAttack(cFloatingButton* button, const cAttackDescription& description, int number) const {
  if (description.iconX != -1 && description.iconY != -1)
    SetIconCell(button, m_textures[SKIN2], description.iconX, description.iconY);
  else if (description.flags & 4)
    SetIconCell(button, m_textures[SKIN2], 480, 452);
  else
    SetIconCell(button, m_textures[SKIN2], 402, 452);
  if (number >= 0) {
    // The digits are stacked 22 pixels apart in the skin: number 0 is read at y = 181, number 1 at
    // 203.
    const int16_t y = static_cast<int16_t>(181 + 22 * number);
    button->AddImage(m_textures[SKIN1], 988, y, 26, 18, kLit, 255, 8, 16, 26, 18);
    button->AddImage(m_textures[SKIN1], 988, y, 26, 18, kImageDisabled, 120, 8, 16, 26, 18);
  }
}

// A spell that can't be cast is dimmed in all states, because DressSpellState leaves its button
// enabled and the disabled image alone would not show.
void cSelectionsPanel::DressSpell(cFloatingButton* button, const cSpellDefinition& spell, bool castable) const {
  if (castable) {
    SetRaceFrame(button);
    button->AddImage(spell.Icon, spell.IconX, spell.IconY, 64, 64, kImageBase, 255, 4, 4, 26, 26);
    button->AddImage(spell.Icon, spell.IconX, spell.IconY, 64, 64, kImageHover, 255, 2, 2, 30, 30);
    button->AddImage(spell.Icon, spell.IconX, spell.IconY, 64, 64, kImagePressed, 255, 0, 0, kSize, kSize);
    button->AddImage(spell.Icon, spell.IconX, spell.IconY, 64, 64, kImageDisabled, 120, 4, 4, 26, 26);
  } else {
    button->SetImage(m_textures[SKIN1], m_race == 0 ? 724 : 789, 10, 64, 64, kAllLists, 120, 0, 0, kSize, kSize);
    button->AddImage(spell.Icon, spell.IconX, spell.IconY, 64, 64, kAllLists, 120, 4, 4, 26, 26);
  }
}

// Draws one band per running cooldown of this spell and returns the earliest time at which one of
// them ends, or -1 if none is running. The caller uses that time for m_bandsEnd.
int32_t cSelectionsPanel::AddRechargeBands(cFloatingButton* button, const cArmyInstance& army,
                                           const cSpellDefinition& spell, int32_t spellId) const {
  // Also protects the division below from a zero cooldown.
  if (spell.CoolDown <= 0) return -1;
  const int32_t now = cArmyInstance::Now();
  int32_t firstReady = -1;
  for (const SpellCooldown& cooldown : army.m_spellCooldowns) {
    if (cooldown.spellId != static_cast<int16_t>(spellId) || cooldown.readyTime <= now) continue;
    if (firstReady < 0 || cooldown.readyTime < firstReady) firstReady = cooldown.readyTime;
    float f = static_cast<float>(cooldown.readyTime - now) / static_cast<float>(spell.CoolDown);
    // Keeps the band inside the icon if the remaining time exceeds the spell's full cooldown.
    f = f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
    // A spell that is still recharging keeps at least a sliver of its band: a button without one
    // must take a click.
    const int16_t height = static_cast<int16_t>(std::max(1.0f, std::ceil(26 * f)));
    cFloatingImage band = cFloatingObject::PackImage(m_textures[PIXEL], 0, 0, 1, 1, 128, 4,
                                                     static_cast<int16_t>(30 - height), 26, height);
    band.red = 0;
    band.green = 255;
    band.blue = 0;
    button->AddImage(band, kAllLists);
  }
  return firstReady;
}

// The callbacks are cleared because ShowUnitButtons may reuse a button that held another unit's
// spell. The disabled state also makes RefreshButtons pass over this slot.
void cSelectionsPanel::DressEmptySpell(cFloatingButton* button) const {
  button->SetImage(m_textures[SKIN1], m_race == 0 ? 724 : 789, 10, 64, 64, kAllLists, 120, 0, 0, kSize, kSize);
  button->m_enabled = 0;
  button->m_clickCallback = nullptr;
  button->m_hoverCallback = nullptr;
}

void cSelectionsPanel::DressPromote(cFloatingButton* button) const {
  SetRaceFrame(button);
  const bool mortal = m_race == 0;
  const int16_t texture = m_textures[mortal ? SKIN2 : FUNCTION_BUTTONS];
  const int16_t size = mortal ? 40 : 50, y = mortal ? 434 : 450;
  // Four neighbouring cells in the order base, hover, pressed, disabled. They lie 43 apart for the
  // 40 pixel icons and 50 apart for the 50 pixel ones.
  const int16_t xs[4] = {static_cast<int16_t>(mortal ? 14 : 800), static_cast<int16_t>(mortal ? 57 : 850),
                         static_cast<int16_t>(mortal ? 100 : 900), static_cast<int16_t>(mortal ? 143 : 950)};
  button->AddImage(texture, xs[0], y, size, size, kImageBase, 255, 4, 4, 26, 26);
  button->AddImage(texture, xs[1], y, size, size, kImageHover, 255, 2, 2, 30, 30);
  button->AddImage(texture, xs[2], y, size, size, kImagePressed, 255, 0, 0, kSize, kSize);
  button->AddImage(texture, xs[3], y, size, size, kImageDisabled, 120, 4, 4, 26, 26);
}

// The same cell serves all four states, so just the icon's size and opacity tell them apart.
void cSelectionsPanel::DressCommander(cFloatingButton* button) const {
  SetRaceFrame(button);
  const int16_t texture = m_textures[FUNCTION_BUTTONS];
  button->AddImage(texture, 0, 300, 50, 50, kImageBase, 255, 4, 4, 26, 26);
  button->AddImage(texture, 0, 300, 50, 50, kImageHover, 255, 2, 2, 30, 30);
  button->AddImage(texture, 0, 300, 50, 50, kImagePressed, 255, 0, 0, kSize, kSize);
  button->AddImage(texture, 0, 300, 50, 50, kImageDisabled, 120, 4, 4, 26, 26);
}

// Returns null if the panel did not take the button, with the negative result left in index.
// Otherwise the panel holds the button and the caller just dresses it.
cFloatingButton* cSelectionsPanel::AddButton(int16_t x, int16_t y, int16_t* index) {
  auto* button = new cFloatingButton(PackPosition(x, y), kSize, kSize);
  const int16_t added = AddChild(button);
  if (added < 0) {
    delete button;
    button = nullptr;
  }
  if (index) *index = added;
  return button;
}

// Prefers the previous unit if asked to keep it and it is still selected and alive. Otherwise it
// takes the one with the highest final leadership.
void cSelectionsPanel::ChooseCurrentUnit() {
  const int32_t previous = m_currentUnit;
  m_currentUnit = -1;
  int32_t best = 0;
  bool kept = false;
  command::ForEachSelectedArmy([&](cArmyInstance* army) {
    // The loop can't be left from inside the callback, so once the previous unit is found the
    // remaining armies are skipped here.
    if (kept || !army) return;
    // The first army is the fallback when no leadership is above 0. Ties go to the earlier army:
    // with 0, 5, 5 the choice moves from the first to the second and stays there.
    if (m_currentUnit == -1) m_currentUnit = army->m_id;
    if (m_keepCurrentUnit && previous != -1 && army->m_alive && army->m_id == previous) {
      m_currentUnit = previous;
      kept = true;
    } else if (army->m_stats.m_leadership[cObjectStats::FINAL] > best) {
      m_currentUnit = army->m_id;
      best = army->m_stats.m_leadership[cObjectStats::FINAL];
    }
  });
  // The wish to keep the unit holds for one choice and has to be set again for the next.
  m_keepCurrentUnit = 0;
}

// Expects the indexes and tags as ClearView leaves them, since positions without a button are not
// written here. Without a current unit it adds nothing.
void cSelectionsPanel::BuildUnitButtons() {
  ChooseCurrentUnit();
  cArmyInstance* army = ArmyById(m_currentUnit);
  if (!army) return;
  auto* divider = new cFloatingGraphic(PackPosition(225, 24), 4, 147);
  divider->SetImage(m_textures[SKIN2], 858, 9, 7, 165, 0xff, 255, 0, 0, 4, 147);
  divider->m_mouseEnabled = 0;
  m_buttonRun[RUN_DIVIDER] = AddChild(divider);
  if (m_buttonRun[RUN_DIVIDER] < 0) delete divider;

  // Attacks: a number only where a class has more than one described attack.
  int numbers[4] = {-1, -1, -1, -1};
  // Melee and ranged attacks are counted apart. Flags 2, 2, 4 give the numbers 1, 2, 1; the two
  // melee attacks show theirs, while the single ranged one stays without. An attack with both
  // flags counts as melee.
  int melee = 0, ranged = 0;
  for (int i = 0; i < 4; ++i) {
    const cAttackDescription* description = Description(*army, i);
    if (!description || description->attackIds.empty()) continue;
    if (description->flags & 2)
      numbers[i] = ++melee;
    else if (description->flags & 4)
      numbers[i] = ++ranged;
  }
  // Descriptions without attack ids are counted too. Their cell stays empty, and the placeholders
  // below start after the last description.
  int described = 0;
  for (int i = 0; i < 4; ++i) {
    const cAttackDescription* description = Description(*army, i);
    if (!description) break;
    ++described;
    if (description->attackIds.empty()) continue;
    cFloatingButton* button = AddButton(AttackX(i), AttackY(i), &m_attackButtons[i]);
    if (!button) continue;
    const bool numbered = ((description->flags & 2) && melee > 1) ||
                          (!(description->flags & 2) && (description->flags & 4) && ranged > 1);
    // The counters start at 1 and DressAttack expects a number from 0, hence the subtraction.
    DressAttack(button, *description, numbered ? numbers[i] - 1 : -1);
    button->m_hoverCallback = OnAttackButtonHover;
    // The tag records which description the button stands for; RefreshButtons finds the required
    // level through it.
    m_attackTags[i] = static_cast<int16_t>(i);
    button->m_enabled = army->m_stats.m_level >= description->require_level ? 1 : 0;
  }
  // Fills the remaining cells with dimmed, disabled placeholders. Their tags stay at -1, so a
  // refresh does not enable them.
  for (int i = described; i < 4; ++i) {
    cFloatingButton* button = AddButton(AttackX(i), AttackY(i), &m_attackButtons[i]);
    if (!button) continue;
    button->SetImage(m_textures[SKIN2], 792, 452, 37, 37, kAllLists, 120, 0, 0, kSize, kSize);
    button->m_enabled = 0;
  }

  // Spells: the full id stays with the panel; the button's tag only marks its slot.
  for (int i = 0; i < 2; ++i)
    if (cFloatingButton* button = AddButton(static_cast<int16_t>(238 + 36 * i), 99, &m_buttonRun[RUN_SPELL0 + i]))
      PlaceSpell(button, *army, i, true);

  if (cFloatingButton* promote = AddButton(238, 135, &m_buttonRun[RUN_PROMOTE])) {
    DressPromote(promote);
    promote->m_clickCallback = OnPromoteButtonClick;
    promote->m_hoverCallback = OnPromoteButtonHover;
    promote->m_enabled = CanPromote(*army) ? 1 : 0;
  }
  // Without a morale manager the button isn't made, and its run index stays at -1.
  if (cMoraleManager::GetInstance()) {
    if (cFloatingButton* commander = AddButton(274, 135, &m_buttonRun[RUN_COMMANDER])) {
      DressCommander(commander);
      commander->m_clickCallback = OnCommanderButtonClick;
      commander->m_hoverCallback = OnCommanderButtonHover;
      commander->m_enabled = CommanderEnabled(*army) ? 1 : 0;
    }
  }
}

// Assigns a spell slot its spell and callbacks, and is used both for a new button and for one
// taken over from another unit. The id must be stored before DressSpellState, which reads it from
// m_spellIds.
void cSelectionsPanel::PlaceSpell(cFloatingButton* button, const cArmyInstance& army, int slot, bool bands) {
  const int spellCount = army.m_type ? army.m_type->m_spells.size() : 0;
  if (slot >= spellCount) {
    m_spellIds[slot] = -1;
    DressEmptySpell(button);
    SetCastableFlag(slot, false);
    return;
  }
  m_spellIds[slot] = army.m_type->m_spells[slot].spellId;
  button->m_clickCallback = OnSpellButtonClick;
  button->m_hoverCallback = OnSpellButtonHover;
  DressSpellState(button, army, slot, bands);
}

void cSelectionsPanel::DressSpellState(cFloatingButton* button, const cArmyInstance& army, int slot, bool bands) {
  SpellManager* spells = SpellManager::GetInstance();
  const int32_t spellId = m_spellIds[slot];
  const cSpellDefinition* spell = spells ? spells->GetSpell(spellId) : nullptr;
  // The button stays enabled even if the spell can't be cast, so hover and click still reach their
  // callbacks. Availability is told by the dimmed images and the castable flag.
  button->m_enabled = 1;
  if (!spell) {
    SetCastableFlag(slot, false);
    return;
  }
  const cTypeSpell* entry = TypeSpell(army, spellId);
  int32_t result = 0;
  const bool castable = Castable(army, entry, spellId, &result);
  DressSpell(button, *spell, castable);
  // Bands are drawn for the manager's answer -2 and a spell the unit knows. A call with bands set
  // to false, as from ShowUnitButtons, shows the dimmed icon alone.
  if (!castable && bands && result == -2 && Known(army, entry, spellId)) {
    const int32_t ready = AddRechargeBands(button, army, *spell, spellId);
    // Keeps the earliest end over both slots. If one ends at 900 and the other at 700, m_bandsEnd
    // becomes 700.
    if (ready >= 0 && (m_bandsEnd < 0 || ready < m_bandsEnd)) m_bandsEnd = ready;
  }
  SetCastableFlag(slot, castable);
}

// Re-dresses the existing buttons for m_currentUnit without adding children, so the child indexes
// stay valid. It does nothing while a building is selected or when the unit belongs to another
// side.
void cSelectionsPanel::ShowUnitButtons() {
  if (command::SelectedBuilding()) return;
  cArmyInstance* army = ArmyById(m_currentUnit);
  if (!army || army->m_side != command::LocalSide()) return;
  // Every attack carries the number of its position here.
  for (int i = 0; i < 4; ++i) {
    // A position that has no button gives null and is left as it is.
    cFloatingButton* button = ButtonChild(m_attackButtons[i]);
    if (!button) continue;
    const cAttackDescription* description = Description(*army, i);
    if (description && !description->attackIds.empty()) {
      DressAttack(button, *description, i);
      button->m_hoverCallback = OnAttackButtonHover;
      m_attackTags[i] = static_cast<int16_t>(i);
      button->m_enabled = army->m_stats.m_level >= description->require_level ? 1 : 0;
    } else {
      button->SetImage(m_textures[SKIN2], 792, 452, 37, 37, kAllLists, 120, 0, 0, kSize, kSize);
      // The button may have served another unit's attack, so its callback and tag are withdrawn
      // too. With a tag of -1, RefreshButtons finds no description and leaves it disabled.
      button->m_hoverCallback = nullptr;
      m_attackTags[i] = -1;
      button->m_enabled = 0;
    }
  }
  for (int i = 0; i < 2; ++i)
    if (cFloatingButton* button = ButtonChild(m_buttonRun[RUN_SPELL0 + i])) PlaceSpell(button, *army, i, false);
  if (cFloatingButton* promote = ButtonChild(m_buttonRun[RUN_PROMOTE])) promote->m_enabled = CanPromote(*army) ? 1 : 0;
}

// Brings the enabled states and the spell images up to date for the current unit, using the tags
// and spell ids stored when the buttons were dressed.
void cSelectionsPanel::RefreshButtons() {
  // Must be reset before the spells are dressed, because DressSpellState can only lower a time
  // that is already set. An old, earlier time would otherwise stay.
  m_bandsEnd = -1;
  if (command::SelectedBuilding() || m_currentUnit == -1) return;
  cArmyInstance* army = ArmyById(m_currentUnit);
  if (!army) return;
  for (int i = 0; i < 4; ++i) {
    cFloatingButton* button = ButtonChild(m_attackButtons[i]);
    const cAttackDescription* description = Description(*army, m_attackTags[i]);
    if (button && description) button->m_enabled = army->m_stats.m_level >= description->require_level ? 1 : 0;
  }
  for (int i = 0; i < 2; ++i) {
    cFloatingButton* button = ButtonChild(m_buttonRun[RUN_SPELL0 + i]);
    // Empty slots are disabled and must be skipped, since DressSpellState would enable them. The
    // slot is also skipped if the unit's type does not list the stored spell.
    if (!button || !button->m_enabled || m_spellIds[i] < 0 || !TypeSpell(*army, m_spellIds[i])) continue;
    DressSpellState(button, *army, i, true);
  }
  if (cFloatingButton* promote = ButtonChild(m_buttonRun[RUN_PROMOTE])) promote->m_enabled = CanPromote(*army) ? 1 : 0;
  if (cFloatingButton* commander = ButtonChild(m_buttonRun[RUN_COMMANDER])) {
    commander->m_enabled = CommanderEnabled(*army) ? 1 : 0;
    // A tooltip open over the button follows its new state.
    if (commander->m_mouseState == cFloatingObject::kStateHover && commander->m_hoverCallback)
      commander->m_hoverCallback(m_buttonRun[RUN_COMMANDER], 1);
  }
}
