// What the options screens take from subsystems that are not built yet. Each stand-in uses its
// owner's own names where a type of that name does not exist yet; the bodies in
// OptionsNeeds.cpp note their call (needs_call) and do the least that keeps the screens whole.
// Each owner replaces its part:
//   the pause screen's pause and resume (PauseGame, ResumeGame and the remembered speed, which
//   will be cPauseMenu::PauseGame, cPauseMenu::ResumeGame and its field);
//   the editor panel (cEditorPanel), the terrain (RequestTerrainRebuild for the map's sector
//   rebuild).
#pragma once

#include <cstdint>

class cFile;

class cMapSector;

// --- The pause screen -------------------------------------------------------------------------
// Remembers the game timer's speed when it is not 0, then stops the timer.
void PauseGame();
// Puts the remembered speed back on the game timer.
void ResumeGame();
int32_t GetPauseRestoreSpeed();
void SetPauseRestoreSpeed(int32_t speed);

// --- Editor, terrain ------------------------------------------------------
struct cEditorPanel {
  static void Open();
  static void Close();
  static void SetRadioButton(const char* name, int32_t value);
  static void SelectPane(int index);
};
// The map rebuilds its terrain sectors at its next update.
void RequestTerrainRebuild();
