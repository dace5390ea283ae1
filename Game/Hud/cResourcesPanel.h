// The HUD's resource bar. Its saved-game block is written in its empty form by the saved game
// until the bar keeps state of its own.
#pragma once

struct cResourcesPanel {
  // Around a resolution change.
  static void Show();
  static void Hide();
};
