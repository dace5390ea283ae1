// The point panel: the game's play time and points.
#pragma once

struct cPointPanel {
  static void SetStartTime(float seconds);
  static void Show();
  static void Hide();
};
