#include "Game/FrontEnd/cCampaignMenu.h"

// Not built yet: the campaign screens; without them no campaign game can be set up.
bool cCampaignMenu::IsCampaignGame() { return false; }
// Not built yet: the campaign screens; a campaign game cannot be chosen.
void cCampaignMenu::SetCampaignGame(bool) {}
// Not built yet: the campaign screens; none is ever open.
bool cCampaignMenu::IsOpen() { return false; }
// Not built yet: the campaign screens.
void cCampaignMenu::OnActivate() {}

// Not built yet: the campaign screens' drawing.
void CampaignMapsCallback(int32_t, UserDrawRecord*) {}
// Not built yet: the campaign screens' drawing.
void CampaignSelectionCallback(int32_t, UserDrawRecord*) {}
// Not built yet: the campaign screens' drawing.
void DrawCampaignInfoText(int32_t, UserDrawRecord*) {}
// Not built yet: the campaign screens' drawing.
void DrawCampaignMedals(int32_t, UserDrawRecord*) {}
