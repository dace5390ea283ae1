/*
 * Each showing drops the loaded screen and loads the one for the local side, so a side that has
 * changed since the last showing is picked up.
 */
#include "Game/InGame/cRepInfoMenu.h"

#include "Game/InGame/InGameWidgets.h"

cRepInfoMenu::cRepInfoMenu() = default;
cRepInfoMenu::~cRepInfoMenu() = default;

const char* cRepInfoMenu::ScreenFile() {
  return ingame::LocalSideIsDemon() ? "Assets\\Screens\\FearInfoMenu.xml" : "Assets\\Screens\\RepInfoMenu.xml";
}

void cRepInfoMenu::Show() {
  Unload();
  // A failed load leaves the box unopened.
  if (Load(ScreenFile()) != 0) return;
  Open(-1, -1);
}

int16_t cRepInfoMenu::Close() { return cVorlMenu::Close(); }

int16_t cRepInfoMenu::OnClick(int32_t source, int16_t, int16_t) {
  if (source == 1) Close();
  return 0;
}

int16_t cRepInfoMenu::OnOpen() { return 0; }
