// The HUD's in-game menu, which the strategic map screen's menu button opens centred over the
// map and closes again.
#pragma once

struct cInGameMenu {
  static bool IsOpen();
  static void OpenCentred();
  static void Close();
};
