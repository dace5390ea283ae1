// The campaign select and campaign screens, and whether the game being played is a campaign
// game.
#pragma once

#include <cstdint>

struct UserDrawRecord;

struct cCampaignMenu {
  static bool IsCampaignGame();
  static void SetCampaignGame(bool on);
  static bool IsOpen();
  static void OnActivate();
};

// The campaign screens' named draw callbacks.
void CampaignMapsCallback(int32_t value, UserDrawRecord* record);
void CampaignSelectionCallback(int32_t value, UserDrawRecord* record);
void DrawCampaignInfoText(int32_t value, UserDrawRecord* record);
void DrawCampaignMedals(int32_t value, UserDrawRecord* record);
