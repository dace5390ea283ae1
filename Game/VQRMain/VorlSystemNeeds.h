// What the framework start-up, its preview callbacks and the game-data path take from
// subsystems that are not built yet, under their owners' names. The bodies in
// VorlSystemNeeds.cpp are minimal stand-ins, each replaced by its owner:
//   the scenario editor (cSelectCustomDataMenu: the game data file check; cLoadMapMenu);
//   the front-end screens (the eight named draw callbacks they own).
// A stand-in that returns a value says why the value is true while its owner does not exist.
#pragma once

#include <cstdint>

#include "Framework/Base/cString.h"
#include "Framework/Text/cAsset.h"
#include "Game/FrontEnd/cSideSelection.h"
#include "Game/Session/cScenarioLoader.h"

class cVorlMenu;

class cSelectCustomDataMenu {
public:
  static cSelectCustomDataMenu* GetInstance();
  static void DestroyInstance();
  // The file loads as XML, has the root "GameData" and one child of each required section.
  bool IsValidGameDataFile(cString path);
};

// The screens the preview callbacks draw into; null while a screen does not exist.
struct cLoadMapMenu {
  static cVorlMenu* GetScreen();
};

// The front-end screens' named draw callbacks.
void ProgressScreenDrawBar(int32_t value, UserDrawRecord* record);
void RaceBookPictureCallback(int32_t value, UserDrawRecord* record);
void CampaignMapsCallback(int32_t value, UserDrawRecord* record);
void CampaignSelectionCallback(int32_t value, UserDrawRecord* record);
void IntroSceneCallback(int32_t value, UserDrawRecord* record);
void callback_credits_menu(int32_t value, UserDrawRecord* record);
void DrawCampaignInfoText(int32_t value, UserDrawRecord* record);
void DrawCampaignMedals(int32_t value, UserDrawRecord* record);
