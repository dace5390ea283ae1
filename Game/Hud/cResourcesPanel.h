// The HUD's resource bar. Its saved-game block is written in its empty form by the saved game
// until the bar keeps state of its own.
#pragma once

#include <cstdint>

struct cResourcesPanel {
  // Around a resolution change.
  static void Show();
  static void Hide();

  // The bar's five quick-spell slots: the spell id each holds, -1 for none. A slot outside 0..4
  // is ignored and reads -1.
  enum { kQuickSpellSlots = 5 };
  static void SetQuickSpell(int slot, int32_t spell);
  static int32_t GetQuickSpell(int slot);
  // The slot's button pressed as a click would, when it is shown.
  static void PressQuickSpell(int slot);
  // The demonstone the bar has chosen for the local side's powers; -1 for none.
  static int32_t GetCurrentDemonstone();
  static void UpdateSpellButtons();
};
