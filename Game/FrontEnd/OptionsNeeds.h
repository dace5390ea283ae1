// What the options screens take from subsystems that are not built yet, and the few helpers
// the options screens share. Each stand-in uses its owner's own names where a type of that
// name does not exist yet; the bodies in OptionsNeeds.cpp note their call (needs_call) and do
// the least that keeps the screens whole. Each owner replaces its part:
//   the pause screen's pause and resume (PauseGame, ResumeGame and the remembered speed, which
//   will be cPauseMenu::PauseGame, cPauseMenu::ResumeGame and its field);
//   the network peer's host flag (IsNetworkHost, for cDirectPlayPeer::IsHost);
//   the editor panel (cEditorPanel), the terrain (cTerrainSystem, RequestTerrainRebuild for
//   the map's sector rebuild), the dynamic grass (cDynGrassManager) and the map's environment
//   sound (cEnvironmentSettings).
#pragma once

#include <cstdint>

class cDropList;
class cScrollbar;
class cVorlMenu;

// --- Shared by the options screens -----------------------------------------------------------
// The named widget of that kind, null when the description lacks it or names another kind.
cScrollbar* FindScrollbar(cVorlMenu* menu, const char* name);
cDropList* FindDropList(cVorlMenu* menu, const char* name);
// Clears the list, adds the texts of the tags and selects one (no event).
void FillDropList(cDropList* list, const char* const* tags, int count, int selected);
// The selected entry, or the fallback without the widget or a selection.
int32_t DropChoice(cVorlMenu* menu, const char* name, int32_t fallback);
// The bar's position, or the fallback without the widget.
int32_t ScrollPosition(cVorlMenu* menu, const char* name, int32_t fallback);
// A bar position from a stored value: truncated toward zero within low to high; a value that
// is no number (a hand-edited store may hold one) gives low.
int32_t BarPosition(float value, int32_t low, int32_t high);
// A label's text: the format (a text of the library) with the value in place of its first
// number conversion (%f, %.2f, %g, %e and the like); "%%" gives "%", and any other
// conversion, %s among them, is kept as it stands, so a text can never read a missing
// argument. Always terminated within size.
void FormatValueLabel(const char* format, float value, char* out, int size);
// The application's run mode, 0 (front end) while there is no application object.
int32_t OptionsRunMode();
// A game (mode 2) or the editor (mode 1) runs under the screen.
bool OptionsOverLevel();

// --- The pause screen -------------------------------------------------------------------------
// Remembers the game timer's speed when it is not 0, then stops the timer.
void PauseGame();
// Puts the remembered speed back on the game timer.
void ResumeGame();
int32_t GetPauseRestoreSpeed();
void SetPauseRestoreSpeed(int32_t speed);

// --- Multiplayer ------------------------------------------------------------------------------
// True on the host of a network game and in a local game.
bool IsNetworkHost();
extern bool g_IsNetworkHostForTesting;

// --- Editor, terrain, grass, environment ------------------------------------------------------
struct cEditorPanel {
  static void SelectPane(int index);
};
struct cTerrainSystem {
  // 0 high, 1 normal, 2 low.
  static void SetTextureDetail(int detail);
};
// The map rebuilds its terrain sectors at its next update.
void RequestTerrainRebuild();
struct cDynGrassManager {
  static bool IsEnabled();
  // Rebuilds the grass with the current density when switched on.
  static void Enable(bool on);
  static bool s_Enabled;
};
struct cEnvironmentSettings {
  // The map's ambient sound starts again at the next environment update.
  static void RestartAmbientSound();
};
