// The level loader: turns a scenario into a running level (a game or the editor), and tears the
// previous level down first. It reads the scenario file through cScenarioFile and brings the
// per-level managers up and down in a fixed order around it: the level's own state is one cLevel,
// which it makes and lets go; the rest are singletons of their own subsystems.
#pragma once

#include <cstdint>
#include <memory>

#include "Framework/Base/Singleton.h"
#include "Framework/Base/cString.h"
#include "Game/Scenario/StoredFields.h"

// The load's diagnostic time-stamp files (cScenarioLoader.cpp).
class cLoadTimeStamps;
class cLevel;

class cScenarioLoader : public SingletonBase<cScenarioLoader> {
public:
  // 0, -1 when the file cannot be opened, another status when a section of it is damaged.
  // A failed load leaves no level state behind.
  int16_t LoadScenario(const char* name);
  // Saved games (bodies in cScenarioLoaderSaveGame.cpp; the file's layout in SavedGameFile.h).
  // LoadGame: 0, -1 when the file cannot be opened, another status when it is damaged. A file
  // cut short or not ended by its end mark is refused before anything of the running game
  // changes. SaveGame: 0, -1 when the file cannot be made, another status when a block could
  // not be written; the earlier file of that name stays whole until the new one is complete.
  int16_t LoadGame(const char* path);
  int16_t SaveGame(const char* path);
  struct SaveHeader {
    uint8_t valid = 0;  // 1 when the header was read whole; the texts are empty otherwise
    char scenarioName[260] = {};
    char date[128] = {};
  };
  static SaveHeader ReadSaveHeader(const char* path);
  // The campaign scripts' own values, while a saved game is written or read. Outside that
  // nothing is written and every read gives 0. A read past the values the save holds gives 0
  // and is logged: the blocks after them are read from where they stand all the same.
  bool WriteScriptInt(double value);
  bool WriteScriptFloat(double value);
  int32_t ReadScriptInt();
  float ReadScriptFloat();
  const cString& GetLastSavePath() const { return m_lastSavePath; }
  cString m_lastSavePath;
  // Everything of the previous level, in the order its managers depend on each other. The game
  // data definitions stay while a game loads (mode 3), and when the closing game makes way for a
  // saved game: their display models are then marked, and the end of the load frees those the
  // loaded level did not ask for.
  void UnloadAll();
  void UnloadAll(bool keepDefinitions);
  // The previous level unloaded, the scene and view cleared, and the clock and statistics of the
  // next one begun: how a scenario's load and a saved game's load both start.
  void BeginLevel();
  // The managers, scripts and game data a level needs before its file is read; 0.
  int16_t PreLoadSetup();
  // The level's state and the managers every level has, made in this one place before anything
  // of the level is read, so that the level's code calls them without asking whether they exist.
  // Tests that build a level of their own make it here too, and let it go when they are done.
  static std::unique_ptr<cLevel> MakeLevel();
  // The level being loaded or played; null between levels.
  cLevel* GetLevel() const { return m_level.get(); }
  // The set-up of map objects after the map part is read: buildings (made from the scenario's
  // option records unless the file is a saved game, which holds its live buildings), cover,
  // transparency. Its time-stamp lines follow those of the map part's reading when that wrote
  // any (`read`), else they start a file of their own.
  int16_t LoadMap(bool withFile, const StoredContext& at, cLoadTimeStamps* read = nullptr);
  // The finishing steps after the file is read; 0.
  // The file's kind tells a new game from a saved one.
  int16_t PostLoadSetup(const char* name, const StoredContext& at);
  // Resets the main scene to the world bounds of every map.
  void SetupScene();
  // A transferred scenario's scripts: every ".lua" file of the temp folder (what the host sent)
  // run in the scripting engine's sandbox, then their "OnLevelLoad". A script that fails or is
  // stopped leaves its line in the script log and the level goes on.
  static void RunTransferredScripts();

  // The information part of a scenario file into the editor scenario data: 0, -1 when the
  // file cannot be opened or is too new, another error when its information is damaged.
  int ReadScenarioInfo(const char* path);
  // The in-game panels give up their screen resources before a display mode change and take
  // them again after it.
  static void HidePanels();
  static void ShowPanels();
  // The loading screen's bar and text; a level loaded by a tool or a test has no application
  // object, and so no loading screen.
  static void ShowProgress(int16_t percent, const char* tag);

  // A scenario stem (a name or a transfer's file name without ".qsc") that stays inside its
  // folder: not empty, no "..", no separator of either kind, no drive or absolute start. Names
  // that come from a peer go nowhere else.
  static bool IsSafeScenarioStem(const char* stem);

  // The scene of a loaded level (bodies in Game/Session/cScenarioLoaderScene.cpp): the main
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

  // Set at the start of every scenario load; a script may clear it to keep the random
  // demonstones and chests off the map.
  uint8_t m_activateDemonstones = 0;
  // 1 after a saved game loaded, 0 after a scenario.
  uint8_t m_loadedFromSave = 0;
  // The game data file whose definitions are in memory; empty when none are.
  cString m_gameDataPath;

  cScenarioLoader();
  // A loader that goes with a level still up ends it.
  ~cScenarioLoader();

private:
  std::unique_ptr<cLevel> m_level;
};
