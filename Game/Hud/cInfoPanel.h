// The info panel of the selected object; it gives up its screen resources around a resolution change.
#pragma once

struct cInfoPanel {
  static void Show();
  static void Hide();
  // Shows no object and hides the object's buttons.
  static void ClearObject();
};
