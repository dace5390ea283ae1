// What the in-game screens take from subsystems that are not built yet, under their owners'
// own names. The bodies in InGameNeeds.cpp are minimal stand-ins that do no work they cannot do:
//   the HUD's in-game menu (cInGameMenu), which the strategic map screen's button toggles;
//   the game input handler's orders (cGameInputHandler::CommandAtCell, declared with the
//   handler's other stand-ins in Game/Input/InputNeeds.h).
#pragma once

struct cInGameMenu {
  // Whether the menu is open; it cannot be while it does not exist.
  static bool IsOpen();
  static void OpenCentred();
  static void Close();
};
