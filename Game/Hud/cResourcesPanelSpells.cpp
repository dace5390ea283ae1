// The resource bar's five quick-spell slots: placing a spell, the cooldown band over its icon,
// whether the selection can cast it, and the click that casts it or starts the targeting.
#include <algorithm>

#include "Game/Armies/cArmyInstance.h"
#include "Game/GameData/cMapObjectActive.h"
#include "Game/Hud/cResourcesPanel.h"
#include "Game/Input/cGameInputHandler.h"
#include "Game/Input/cSelectionManager.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cListManager.h"
#include "Game/Rules/ParticleRandom.h"
#include "Game/GameData/SpellManager.h"
#include "Game/Scenario/GameMode.h"
#include "Game/Scenario/cGameTimer.h"

namespace {

// Runs the quick-spell slots from placement to cast. PlaceQuickSpell stores a spell id and draws
// its icon; UpdateQuickSpells then refreshes the cooldown bands and enables each button against
// the current selection; ClickQuickSpell casts at once or hands the spell to the input handler for
// targeting. These methods share the bar's slot ids, buttons and last drawn band heights.
// SpellManager rules on who can cast what, while the code here gathers casters from the selection
// and chooses the target cell.
constexpr int16_t kButtonSize = 19;
constexpr int kMaxCasters = 32;

// The selection's main object belongs to the local side.
bool OwnSelection() {
  const cMapObjectActiveInstance* main = cSelectionManager::GetSelectedObject();
  return main && main->m_side == LocalSide();
}

bool ListsSpell(const cMapObjectActiveInstance& object, int32_t spellId, int16_t side) {
  return SpellManager::GetInstance()->TypeOffersSpell(object, spellId, side);
}

// The selected objects of the kinds (1 armies, 3 armies and buildings), alive.
template <class Visit>
void ForEachSelected(int16_t kinds, Visit visit) {
  // The visitor returns false to end the walk early; dead objects are skipped without reaching it.
  cListIterator it;
  it.Init(cListManager::LIST_SELECTION, kinds, -1);
  for (cMapObjectActiveInstance* o = it.First(); o; o = it.Next())
    if (o->m_alive && !visit(*o)) return;
}

// Result 1 is the sole yes, so a caster that is still cooling down counts as unable here.
bool AbleCaster(const cMapObjectActiveInstance& object, int32_t spellId) {
  return ListsSpell(object, spellId, LocalSide()) &&
         SpellManager::GetInstance()->UnitCanCastSpell(spellId, object.m_id) == 1;
}

cResourcesPanel* Existing() { return cResourcesPanel::HasInstance() ? cResourcesPanel::GetInstance() : nullptr; }

// Without an input handler both coordinates stay -1, and the cell returned is the packed (-1, -1).
uint32_t CentreCell() {
  int16_t x = -1, y = -1;
  if (cInputHandler* input = cInputHandler::GetCurrent()) input->ScreenToGrid(512, 384, &x, &y);
  return GridPos(x, y).Packed();
}

}  // namespace

void cResourcesPanel::SetQuickSpell(int slot, int32_t spell) {
  if (cResourcesPanel* bar = GetInstance()) bar->PlaceQuickSpell(slot, spell);
}

int32_t cResourcesPanel::GetQuickSpell(int slot) {
  return Existing() && slot >= 0 && slot < kQuickSpellSlots ? Existing()->m_quickSpells[slot] : -1;
}

void cResourcesPanel::PressQuickSpell(int slot) {
  cResourcesPanel* bar = Existing();
  if (!bar || slot < 0 || slot >= kQuickSpellSlots) return;
  cFloatingButton* button = bar->m_quickButtons[slot];
  if (button->m_visible && button->m_enabled) bar->ClickQuickSpell(slot);
}

void cResourcesPanel::PlaceQuickSpell(int slot, int32_t spell) {
  // An id of -1 is refused too, so a slot cannot be emptied through this call.
  if (slot < 0 || slot >= kQuickSpellSlots || spell == -1 || !SpellManager::GetInstance()->GetSpell(spell)) return;
  if (m_quickSpells[slot] == spell) return;
  // Keeps a spell in one slot at most: placing slot 3's spell in slot 0 empties and hides slot 3.
  // A hidden button is also refused by PressQuickSpell.
  for (int other = 0; other < kQuickSpellSlots; ++other) {
    if (m_quickSpells[other] != spell) continue;
    m_quickSpells[other] = -1;
    m_quickButtons[other]->m_visible = 0;
  }
  m_quickSpells[slot] = spell;
  // Forces the draw below. The new spell's band can have the same height as the old one's, such as
  // 0, and DrawQuickSpellButton would then return early and leave the old icon.
  m_bandHeight[slot] = -1;
  DrawQuickSpellButton(slot);
  m_quickButtons[slot]->m_visible = 1;
}

// What is left of the spell's cooldown for the selection, in ms; 0 when a selected caster is
// ready or none is cooling down.
int32_t cResourcesPanel::QuickSpellBand(int slot) const {
  const cSpellDefinition* spell = SpellManager::GetInstance()->GetSpell(m_quickSpells[slot]);
  if (!spell || spell->CoolDown <= 0 || !OwnSelection()) return 0;
  const int32_t id = m_quickSpells[slot];
  const int32_t now = cGameTimer::GameTime();
  // Starts at the full cooldown and takes the smallest time left, so the caster ready first sets
  // the band: armies with 4000 and 7000 ms left give 4000.
  int32_t remaining = spell->CoolDown;
  bool running = false;
  ForEachSelected(1, [&](cMapObjectActiveInstance& object) {
    if (!ListsSpell(object, id, LocalSide())) return true;
    const int32_t can = SpellManager::GetInstance()->UnitCanCastSpell(id, object.m_id);
    // One ready caster makes the slot usable, so the times found so far are dropped and the result
    // is 0.
    if (can == 1) {
      running = false;
      return false;
    }
    // This result stands for range as well as cooldown, so the army's own list decides, and
    // entries whose ready time has passed do not count. The cast relies on the walk visiting
    // armies alone.
    if (can == kCastRangeOrCoolDown) {
      for (const SpellCooldown& cooldown : static_cast<cArmyInstance&>(object).m_spellCooldowns) {
        if (cooldown.spellId != id || cooldown.readyTime <= now) continue;
        running = true;
        remaining = std::min(remaining, cooldown.readyTime - now);
      }
    }
    return remaining > 0;
  });
  return running ? remaining : 0;
}

void cResourcesPanel::DrawQuickSpellButton(int slot) {
  const cSpellDefinition* spell = SpellManager::GetInstance()->GetSpell(m_quickSpells[slot]);
  if (!spell) return;
  const int32_t remaining = QuickSpellBand(slot);
  // A band as high as the part of the cooldown still to run, shrinking toward the bottom.
  const float b = spell->CoolDown > 0 ? kButtonSize * (static_cast<float>(remaining) / spell->CoolDown) : 0.0f;
  // Cut to whole pixels: 4000 of 10000 ms left gives 19 * 0.4 = 7.6, so 7. Later calls that reach
  // the same height return before rebuilding the images.
  const int16_t height = static_cast<int16_t>(b);
  if (height == m_bandHeight[slot]) return;
  m_bandHeight[slot] = height;
  cFloatingButton* button = m_quickButtons[slot];
  const auto icon = [&](int16_t at, int16_t size, int16_t shade, int32_t flags) {
    cFloatingImage image = PackImage(spell->Icon, spell->IconX, spell->IconY, 64, 64, 255, at, at, size, size);
    image.red = image.green = image.blue = shade;
    button->SetImage(image, flags);
  };
  // Hover and pressed icons shrink to 17 and 15 pixels, and their offsets of 1 and 2 keep them
  // centred in the 19 pixel button. The disabled icon keeps full size at a darker shade.
  icon(0, kButtonSize, 255, kImageBase);
  icon(1, 17, 255, kImageHover);
  icon(2, 15, 255, kImagePressed);
  icon(0, kButtonSize, 128, kImageDisabled);
  if (remaining <= 0 || height <= 0) return;
  cFloatingImage band =
      PackImage(m_pixel, 0, 0, 1, 1, 128, 0, static_cast<int16_t>(kButtonSize - b), kButtonSize, height);
  band.red = 0;
  band.green = 255;
  band.blue = 0;
  button->AddImage(band, kImageBase | kImageHover | kImagePressed | kImageDisabled);
}

bool cResourcesPanel::QuickSpellActive(int slot, uint32_t centre) const {
  const int32_t id = m_quickSpells[slot];
  const cSpellDefinition* spell = SpellManager::GetInstance()->GetSpell(id);
  if (!spell) return false;
  if (!(spell->SpellFlags & SpellFlag_Sourced))
    return SpellManager::GetInstance()->CanCastSpellAt(id, LocalSide(), centre) == 1;
  bool able = false;
  // One able caster is enough, so the walk stops at the first.
  ForEachSelected(3, [&](cMapObjectActiveInstance& object) {
    able = AbleCaster(object, id);
    return !able;
  });
  return able;
}

void cResourcesPanel::UpdateQuickSpells() {
  const bool own = OwnSelection();
  bool centreKnown = false;
  uint32_t centre = 0;
  for (int s = 0; s < kQuickSpellSlots; ++s) {
    cFloatingButton* button = m_quickButtons[s];
    const cSpellDefinition* spell = SpellManager::GetInstance()->GetSpell(m_quickSpells[s]);
    if (!own || !spell) {
      button->m_enabled = 0;
      continue;
    }
    // A spell without a cooldown has no band to shrink, so the drawing made when it was placed
    // stays valid.
    if (spell->CoolDown > 0) DrawQuickSpellButton(s);
    // The centre cell is worked out at most once per pass, and only if a slot holds a spell that
    // needs no caster.
    if (!(spell->SpellFlags & SpellFlag_Sourced) && !centreKnown) {
      centre = CentreCell();
      centreKnown = true;
    }
    button->m_enabled = QuickSpellActive(s, centre) ? 1 : 0;
  }
}

void cResourcesPanel::ClickQuickSpell(int slot) {
  const int32_t id = m_quickSpells[slot];
  SpellManager* spells = SpellManager::GetInstance();
  const cSpellDefinition* spell = spells->GetSpell(id);
  if (!spell || !OwnSelection()) return;
  int32_t casters[kMaxCasters];
  int count = 0;
  int32_t caster = LocalSide();
  uint32_t target = 0;
  if (spell->SpellFlags & SpellFlag_Sourced) {
    ForEachSelected(3, [&](cMapObjectActiveInstance& object) {
      if (AbleCaster(object, id)) casters[count++] = object.m_id;
      // Stops the walk once the array is full; a 33rd caster would be written past its end.
      return count < kMaxCasters;
    });
    if (count == 0) return;
    // The pick is this machine's: the cast itself goes out to every player as a message.
    caster = casters[particle_random::Below(count)];
    const cMapObjectActiveInstance* picked = cActiveObjectInstanceManager::GetInstance()->GetObject(caster);
    target = picked ? picked->m_gridPos.Packed() : 0;
  } else {
    target = CentreCell();
  }
  // Nothing is cast yet: the input handler receives the mode, spell and caster.
  if (spell->SpellFlags & SpellFlag_Directed) {
    if (cGameInputHandler::HasInstance()) {
      cGameInputHandler* input = cGameInputHandler::GetInstance();
      input->m_mode = INPUT_SPELL_TARGET;
      input->m_spellId = id;
      input->m_caster = caster;
    }
  } else if (spell->SpellFlags & SpellFlag_Area) {
    // An area spell is cast once, by the single caster picked above.
    if (spells->CanCastSpellAt(id, caster, target) == 1) spells->CastSpell(id, caster, target);
  } else {
    // Here each gathered caster casts for itself, all at the picked caster's cell, and is checked
    // again just before its cast.
    for (int i = 0; i < count; ++i)
      if (spells->CanCastSpellAt(id, casters[i], target) == 1) spells->CastSpell(id, casters[i], target);
  }
}
