// The point panel: the game's play time and points.
#pragma once

struct cPointPanel {
  static void SetStartTime(float seconds);
  static void Show();
  static void Hide();
  // The side's value in the boss-kill game (the boss's life left); 0 without one.
  static float GetBossValue(int side);
};
