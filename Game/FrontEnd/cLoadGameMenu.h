// The main menu opens this screen; it returns true when the screen opened, and the main menu
// closes only then.
#pragma once

struct cLoadGameMenu {
  static bool OpenDefault();
};
