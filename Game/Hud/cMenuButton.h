// The HUD's menu button; it gives up its screen resources around a resolution change.
#pragma once

struct cMenuButton {
  static void Show();
  static void Hide();
};
