// What the options screens take from subsystems that are not built yet. Each stand-in uses its
// owner's own names where a type of that name does not exist yet; the bodies in
// OptionsNeeds.cpp note their call (needs_call) and do the least that keeps the screens whole.
// Each owner replaces its part:
//   the pause screen's pause and resume (PauseGame, ResumeGame and the remembered speed, which
//   will be cPauseMenu::PauseGame, cPauseMenu::ResumeGame and its field);
//   the editor panel (cEditorPanel), the terrain (RequestTerrainRebuild for the map's sector
//   rebuild), the dynamic grass (cDynGrassManager) and the map's environment
//   sound, its sky name, its apply and its sun direction (cEnvironmentSettings).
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

// --- Editor, terrain, grass, environment ------------------------------------------------------
struct cEditorPanel {
  static void SelectPane(int index);
};
// The map rebuilds its terrain sectors at its next update.
void RequestTerrainRebuild();
struct cDynGrassManager {
  // Switched by the options screens; off until they switch it.
  static bool IsEnabled();
  // Rebuilds the grass with the current density when switched on.
  static void Enable(bool on);
  static bool s_Enabled;
  // Started by the map at every set-up, stepped by its per-frame update (bodies in
  // Game/Map/MapNeeds.cpp).
  static void Init(int radius, bool enabled);
  static void Update();
  // Drops a sector's grass patches so that they grow again on its rebuilt ground (body in
  // Game/Map/MapNeeds.cpp).
  static void RemoveSectorPatches(cMapSector* sector, bool all);
};
struct cEnvironmentSettings {
  static cEnvironmentSettings* GetInstance();
  static void DestroyInstance();
  // The map's ambient sound starts again at the next environment update.
  static void RestartAmbientSound();
  // The scenario's own lights, fog, sky and sound, read from its environment section.
  void Apply();
  void ComputeSunDirection();
  // The environment section of the scenario body (bodies in Game/Session/ScenarioNeeds.cpp).
  bool Save(cFile& stream, int32_t version);
  bool Load(cFile& stream, int32_t version);
  const char* GetSkyName() const { return m_skyName; }
  char m_skyName[64] = "";
};
