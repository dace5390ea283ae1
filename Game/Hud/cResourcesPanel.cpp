#include "Game/Hud/cResourcesPanel.h"

namespace {
int32_t s_QuickSpells[cResourcesPanel::kQuickSpellSlots] = {-1, -1, -1, -1, -1};
}  // namespace

// Not built yet: the resource bar; there is no bar to show.
void cResourcesPanel::Show() {}
// Not built yet: the resource bar.
void cResourcesPanel::Hide() {}

void cResourcesPanel::SetQuickSpell(int slot, int32_t spell) {
  if (slot >= 0 && slot < kQuickSpellSlots) s_QuickSpells[slot] = spell;
}
int32_t cResourcesPanel::GetQuickSpell(int slot) {
  return slot >= 0 && slot < kQuickSpellSlots ? s_QuickSpells[slot] : -1;
}
// Not built yet: the resource bar's quick-spell buttons; there is no button to press.
void cResourcesPanel::PressQuickSpell(int) {}
// Not built yet: the resource bar's demonstone choice; none is chosen.
int32_t cResourcesPanel::GetCurrentDemonstone() { return -1; }
// Not built yet: the resource bar's spell buttons.
void cResourcesPanel::UpdateSpellButtons() {}
