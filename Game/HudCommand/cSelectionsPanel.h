// The selections panel; it gives up its screen resources around a resolution change.
#pragma once

#include <cstdint>

struct cSelectionsPanel {
  static void Show();
  static void Hide();
  // The selection changed: the selections panel shows it anew at its next update.
  static void RequestRebuild();
  // Re-evaluates the selected unit's buttons (spells, promote, commander).
  static void RefreshUnitButtons();
  // The unit the panel is working on, -1 for none.
  static int32_t GetCurrentUnit();
  // The panel's floating id, -1 while there is no panel.
  static int16_t GetFloatingId();
  // The child index the panel keeps for its button of that index; -1 for none.
  static int16_t GetButtonIndex(int32_t button);
  // The script function of the first (0) or second (1) spell button; others are ignored.
  static void SetSpellButtonFunction(int32_t which, const char* function);
};
