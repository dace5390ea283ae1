// The command panel; it gives up its screen resources around a resolution change.
#pragma once

struct cCommandPanel {
  static void Show();
  static void Hide();
  // The game keys: repair of the selected own building, promotion of the selection, and the
  // attack-mode button after the selection's mode changed.
  static void ToggleRepair();
  static void PromoteSelection(int flag);
  static void RefreshAttackModeButton();
};
