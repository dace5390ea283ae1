// The back panel behind the HUD's panels; it gives up its screen resources around a resolution change.
#pragma once

struct cBackPanel {
  static void Show();
  static void Hide();
};
