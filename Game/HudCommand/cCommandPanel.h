// The command panel; it gives up its screen resources around a resolution change.
#pragma once

#include <cstdint>

struct cCommandPanel {
  static void Show();
  static void Hide();
  // The panel's floating id, -1 while there is no panel.
  static int16_t GetFloatingId();
  // The index among the panel's children of its button for the command kind; -1 for none.
  static int16_t GetButton(int32_t kind);
  // The game keys: repair of the selected own building, promotion of the selection, and the
  // attack-mode button after the selection's mode changed.
  static void ToggleRepair();
  static void PromoteSelection(int flag);
  static void RefreshAttackModeButton();
};
