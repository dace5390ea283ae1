// The editor's map file screen, into which the map preview callback draws.
#pragma once

class cVorlMenu;

struct cLoadMapMenu {
  // Null while the screen does not exist.
  static cVorlMenu* GetScreen();
};
