#include "Game/VQRMain/VorlSystemNeeds.h"

#include "Framework/Base/Singleton.h"
#include "Game/FrontEnd/GameSetup.h"
#include "Game/Session/cScenarioFile.h"
#include "Game/VQRMain/GameDataFile.h"
#include "Game/VQRMain/NeedsTrace.h"

// The level loader will hold the scenario being loaded or edited; until then no scenario.
cScenarioLoader* cScenarioLoader::GetInstance() { return Singleton<cScenarioLoader>::Get(); }
void cScenarioLoader::DestroyInstance() { Singleton<cScenarioLoader>::Destroy(); }
// The in-game panels will give up and take again their screen resources.
void cScenarioLoader::HidePanels() { needs_call("cScenarioLoader::HidePanels"); }
void cScenarioLoader::ShowPanels() { needs_call("cScenarioLoader::ShowPanels"); }
// The level loader will hold this; the read itself is the scenario file's.
int cScenarioLoader::ReadScenarioInfo(const char* path) { return cScenarioFile::ReadScenarioInfo(path); }

// The scenario editor's custom data screen will own this test; the check itself is the game
// data's own.
cSelectCustomDataMenu* cSelectCustomDataMenu::GetInstance() { return Singleton<cSelectCustomDataMenu>::Get(); }
void cSelectCustomDataMenu::DestroyInstance() { Singleton<cSelectCustomDataMenu>::Destroy(); }
bool cSelectCustomDataMenu::IsValidGameDataFile(cString path) { return ::IsValidGameDataFile(path.GetText()); }

// The front-end screens will exist and draw here; until then there is no screen to draw in,
// which is what null says.
cVorlMenu* cSideSelection::GetScreen() { return nullptr; }
cVorlMenu* cLoadMapMenu::GetScreen() { return nullptr; }

// The side selection will set up its rows from the set-up and open; until then it keeps the
// set-up.
namespace {
GameSetup s_KeptSetup = {};
}
void cSideSelection::OpenScreen(int host, const GameSetup& setup, int singlePlayer) {
  s_KeptSetup = setup;
  needs_call("cSideSelection::OpenScreen %d %d", host, singlePlayer);
}
void cSideSelection::SetHostFlag(uint8_t host) { needs_call("cSideSelection::SetHostFlag %d", host); }
const GameSetup& cSideSelection::GetKeptSetup() { return s_KeptSetup; }

void SideSelectionDrawTeams(int32_t, UserDrawRecord*) {}
void SideSelectionDrawColors(int32_t, UserDrawRecord*) {}
void ProgressScreenDrawBar(int32_t, UserDrawRecord*) {}
void RaceBookPictureCallback(int32_t, UserDrawRecord*) {}
void CampaignMapsCallback(int32_t, UserDrawRecord*) {}
void CampaignSelectionCallback(int32_t, UserDrawRecord*) {}
void IntroSceneCallback(int32_t, UserDrawRecord*) {}
void callback_credits_menu(int32_t, UserDrawRecord*) {}
void DrawCampaignInfoText(int32_t, UserDrawRecord*) {}
void DrawCampaignMedals(int32_t, UserDrawRecord*) {}
