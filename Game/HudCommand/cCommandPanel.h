// The command panel; it gives up its screen resources around a resolution change.
#pragma once

struct cCommandPanel {
  static void Show();
  static void Hide();
};
