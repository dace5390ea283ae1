// The scenario info screen of the set-up screens, with its map preview.
#pragma once

class cVorlMenu;

struct cScenarioInfoMenu {
  static void RebuildPreview();
  // The screen, null while it does not exist.
  static cVorlMenu* GetScreen();
};
