// What the framework start-up, its preview callbacks and the game-data path take from
// subsystems that are not built yet, under their owners' names. The bodies in
// VorlSystemNeeds.cpp are minimal stand-ins, each replaced by its owner:
//   the level loader (cScenarioLoader: the current scenario's name and load kind; its read of
//   a scenario's information is the scenario file's own, Game/Session/cScenarioFile.h);
//   the scenario editor (cSelectCustomDataMenu: the game data file check; cLoadMapMenu);
//   the front-end screens (cSideSelection and the ten named draw callbacks they own).
// A stand-in that returns a value says why the value is true while its owner does not exist.
#pragma once

#include <cstdint>

#include "Framework/Base/cString.h"
#include "Framework/Text/cAsset.h"

class cVorlMenu;

class cScenarioLoader {
public:
  static cScenarioLoader* GetInstance();
  static void DestroyInstance();
  const cString& GetScenarioName() const { return m_scenarioName; }
  // The information part of a scenario file into the editor scenario data: 0, -1 when the
  // file cannot be opened or is too new, another error when its information is damaged.
  int ReadScenarioInfo(const char* path);
  // The in-game panels give up their screen resources before a display mode change and take
  // them again after it.
  static void HidePanels();
  static void ShowPanels();
  // The scene of a loaded level (bodies in cScenarioLoaderScene.cpp): the main view and camera,
  // then for a scenario body older than version 3 the fog, lights and sky from the game data
  // file, else the scenario's own environment.
  void SetupSceneInfo(int32_t version);
  void SetupCamera();
  void SetupFog();
  void SetupLights();
  void SetupSky();
  // The same from a named game data file.
  void SetupFog(const char* gameDataPath);
  void SetupLights(const char* gameDataPath);
  cString m_scenarioName;
  // 1 while a saved game is loaded or written, 0 for a scenario.
  int16_t m_loadKind = 0;
};

class cSelectCustomDataMenu {
public:
  static cSelectCustomDataMenu* GetInstance();
  static void DestroyInstance();
  // The file loads as XML, has the root "GameData" and one child of each required section.
  bool IsValidGameDataFile(cString path);
};

struct GameSetup;

// The screens the preview callbacks draw into; null while a screen does not exist.
struct cSideSelection {
  static cVorlMenu* GetScreen();
  // Keeps the set-up and opens the screen for it.
  static void OpenScreen(int host, const GameSetup& setup, int singlePlayer);
  static void SetHostFlag(uint8_t host);
  // The set-up kept by the last OpenScreen.
  static const GameSetup& GetKeptSetup();
};
struct cLoadMapMenu {
  static cVorlMenu* GetScreen();
};

// The front-end screens' named draw callbacks.
void SideSelectionDrawTeams(int32_t value, UserDrawRecord* record);
void SideSelectionDrawColors(int32_t value, UserDrawRecord* record);
void ProgressScreenDrawBar(int32_t value, UserDrawRecord* record);
void RaceBookPictureCallback(int32_t value, UserDrawRecord* record);
void CampaignMapsCallback(int32_t value, UserDrawRecord* record);
void CampaignSelectionCallback(int32_t value, UserDrawRecord* record);
void IntroSceneCallback(int32_t value, UserDrawRecord* record);
void callback_credits_menu(int32_t value, UserDrawRecord* record);
void DrawCampaignInfoText(int32_t value, UserDrawRecord* record);
void DrawCampaignMedals(int32_t value, UserDrawRecord* record);
