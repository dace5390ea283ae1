// The selections panel; it gives up its screen resources around a resolution change.
#pragma once

struct cSelectionsPanel {
  static void Show();
  static void Hide();
};
