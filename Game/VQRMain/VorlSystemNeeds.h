// What the framework start-up, its preview callbacks and the game-data path take from
// subsystems that are not built yet, under their owners' names. The bodies in
// VorlSystemNeeds.cpp are minimal stand-ins, each replaced by its owner:
//   the scenario editor (cSelectCustomDataMenu: the game data file check; cLoadMapMenu);
//   the front-end screens (cSideSelection and the ten named draw callbacks they own).
// A stand-in that returns a value says why the value is true while its owner does not exist.
#pragma once

#include <cstdint>

#include "Framework/Base/cString.h"
#include "Framework/Text/cAsset.h"
#include "Game/Session/cScenarioLoader.h"

class cVorlMenu;

class cSelectCustomDataMenu {
public:
  static cSelectCustomDataMenu* GetInstance();
  static void DestroyInstance();
  // The file loads as XML, has the root "GameData" and one child of each required section.
  bool IsValidGameDataFile(cString path);
};

struct GameSetup;
class cFile;

// The screens the preview callbacks draw into; null while a screen does not exist.
struct cSideSelection {
  static cVorlMenu* GetScreen();
  // Keeps the set-up and opens the screen for it.
  static void OpenScreen(int host, const GameSetup& setup, int singlePlayer);
  static void SetHostFlag(uint8_t host);
  // The set-up kept by the last OpenScreen.
  static const GameSetup& GetKeptSetup();
  // The side choices of a saved game (bodies in Game/Session/SaveGameNeeds.cpp).
  static bool Save(cFile& stream, int32_t version);
  static bool Load(cFile& stream, int32_t version);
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
