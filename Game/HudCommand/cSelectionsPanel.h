// The selections panel; it gives up its screen resources around a resolution change.
#pragma once

struct cSelectionsPanel {
  static void Show();
  static void Hide();
  // The selection changed: the selections and command panels show it anew at their next
  // update.
  static void RequestRebuild();
  // Re-evaluates the selected unit's buttons (spells, promote, commander).
  static void RefreshUnitButtons();
};
