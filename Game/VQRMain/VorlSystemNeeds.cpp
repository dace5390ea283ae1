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
cVorlMenu* cLoadMapMenu::GetScreen() { return nullptr; }

void ProgressScreenDrawBar(int32_t, UserDrawRecord*) {}
void RaceBookPictureCallback(int32_t, UserDrawRecord*) {}
void CampaignMapsCallback(int32_t, UserDrawRecord*) {}
void CampaignSelectionCallback(int32_t, UserDrawRecord*) {}
void IntroSceneCallback(int32_t, UserDrawRecord*) {}
void callback_credits_menu(int32_t, UserDrawRecord*) {}
void DrawCampaignInfoText(int32_t, UserDrawRecord*) {}
void DrawCampaignMedals(int32_t, UserDrawRecord*) {}
