// The level loader: turns a scenario into a running level (a game or the editor), and tears the
// previous level down first. It reads the scenario file through cScenarioFile and brings the
// per-level managers up and down in a fixed order around it; every manager it touches is a
// singleton of its own subsystem.
#pragma once

#include <cstdint>

#include "Framework/Base/cString.h"

class cScenarioLoader {
public:
  static cScenarioLoader* GetInstance();
  static void DestroyInstance();
  const cString& GetScenarioName() const { return m_scenarioName; }

  // 0, -1 when the file cannot be opened, another status when a section of it is damaged.
  // A failed load leaves no level state behind.
  int16_t LoadScenario(const char* name);
  // A saved game (body in LevelLoaderNeeds.cpp until saved games are read).
  int16_t LoadGame(const char* path);
  // Everything of the previous level, in the order its managers depend on each other.
  void UnloadAll();
  // The managers, scripts and game data a level needs before its file is read; 0.
  int16_t PreLoadSetup();
  // The set-up of map objects after the map part is read: buildings, cover, transparency.
  int16_t LoadMap(bool withFile, int32_t version);
  // The finishing steps after the file is read; 0.
  int16_t PostLoadSetup(const char* name, int32_t version);
  // Resets the main scene to the world bounds of every map.
  void SetupScene();

  // The information part of a scenario file into the editor scenario data: 0, -1 when the
  // file cannot be opened or is too new, another error when its information is damaged.
  int ReadScenarioInfo(const char* path);
  // The in-game panels give up their screen resources before a display mode change and take
  // them again after it.
  static void HidePanels();
  static void ShowPanels();

  // A scenario stem (a name or a transfer's file name without ".qsc") that stays inside its
  // folder: not empty, no "..", no separator of either kind, no drive or absolute start. Names
  // that come from a peer go nowhere else.
  static bool IsSafeScenarioStem(const char* stem);

  // The scene of a loaded level (bodies in Game/VQRMain/cScenarioLoaderScene.cpp): the main
  // view and camera, then for a scenario body older than version 3 the fog, lights and sky from
  // the game data file, else the scenario's own environment.
  void SetupSceneInfo(int32_t version);
  void SetupCamera();
  void SetupFog();
  void SetupLights();
  void SetupSky();
  // The same from a named game data file.
  void SetupFog(const char* gameDataPath);
  void SetupLights(const char* gameDataPath);

  // Seconds the last scenario load spent in each part, for the load benchmark and the
  // time-stamp file.
  enum Step { STEP_PRELOAD, STEP_MAP, STEP_INSTANCES, STEP_SCENE, STEP_SCRIPTS, STEP_COUNT };
  double m_stepSeconds[STEP_COUNT] = {};

  cString m_scenarioName;
  // 1 while a saved game is loaded or written, 0 for a scenario.
  int16_t m_loadKind = 0;
  // Set at the start of every scenario load; a script may clear it to keep the random
  // demonstones and chests off the map.
  uint8_t m_activateDemonstones = 0;
  // 1 after a saved game loaded, 0 after a scenario.
  uint8_t m_loadedFromSave = 0;
  // The game data file whose definitions are in memory; empty when none are.
  cString m_gameDataPath;
};
