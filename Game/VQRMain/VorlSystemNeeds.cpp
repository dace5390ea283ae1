#include "Game/VQRMain/VorlSystemNeeds.h"

#include "Framework/Base/Singleton.h"
#include "Game/FrontEnd/GameSetup.h"
#include "Game/VQRMain/GameDataFile.h"
#include "Game/VQRMain/NeedsTrace.h"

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
// Until the screen exists the application object keeps the names of the last start, which a
// new start uses as they are.
void cSideSelection::Start() { needs_call("cSideSelection::Start"); }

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
