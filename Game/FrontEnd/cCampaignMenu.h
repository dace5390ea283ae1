// The campaign screen: one chapter of the loaded campaign at a time, with a button for each
// battle the player may fight, previous and next chapter, and the chapter's backdrop and
// picture; it marks and plays cinematics and starts battles. It also keeps whether the game
// being played is a campaign game (the series screen's flag counts as well). The campaign
// select screen opens it.
#pragma once

#include <cstdint>

#include "Framework/Base/Singleton.h"
#include "Framework/Core/cVorlMenu.h"

struct UserDrawRecord;
template <class T>
class Singleton;

class cCampaignMenu : public cVorlMenu, public SingletonBase<cCampaignMenu> {
public:
  enum { kBackId = 0, kMainMenuId = 1, kScrollId = 22, kPrevId = 40, kNextId = 41 };
  // Group g's cinematic button is 10 + 2g, its battle button 11 + 2g.
  enum { kFirstCinematicId = 10, kFirstBattleId = 11, kGroups = 10 };
  // Developer keys: every episode done, every chapter shown.
  enum { kKeyAllDone = 700, kKeyShowAll = 667 };

  static bool IsCampaignGame();
  // This screen's flag only: the series screen keeps its own, so that the end of a battle can
  // tell which of the two screens it came from.
  static void SetCampaignGame(bool on);
  static bool IsOpen();
  // A cinematic's movie has ended: the screen that played it fills itself again.
  static void ReopenAfterMovie();
  // Loads the campaign and opens the screen; with advance, the episode after (chapter, episode)
  // is marked done and played when it is a cinematic.
  static void OpenCampaign(int32_t id, bool advance, int32_t chapter, int32_t episode);
  // After a campaign or series battle's end-of-game screen: the screen the battle came from
  // opens again, advanced past the battle when it was won.
  static void OpenAfterBattle(bool victory);
  // The running episode of the campaign data as a one-player game; false when it could not be
  // started (the player was told).
  static bool StartCampaignBattle();

  ~cCampaignMenu() override;
  int16_t Close() override;
  int16_t OnKey(int16_t code) override;
  int16_t OnClick(int32_t source, int16_t x, int16_t y) override;
  int16_t OnHover(int32_t source, int16_t x, int16_t y, int16_t value) override;
  int16_t OnScroll(int32_t source, int32_t value) override;
  int16_t OnDropSel(int32_t source, int32_t value) override;
  int16_t OnOpen() override;

  void Refresh();
  // The highest chapter "next" may reach.
  int32_t LastChapter() const;

  int16_t m_shownChapter = 0;
  int32_t m_endedChapter = -1;
  int32_t m_endedEpisode = -1;
  int32_t m_campaignId = 0;
  // Two per group: the cinematic's episode, then the battle's; negative for none.
  int32_t m_buttons[2 * kGroups];
  uint8_t m_showAll = 0;

private:
  friend class Singleton<cCampaignMenu>;
  cCampaignMenu();
};

// The campaign screens' named draw callbacks.
void CampaignMapsCallback(int32_t value, UserDrawRecord* record);
void CampaignSelectionCallback(int32_t value, UserDrawRecord* record);
void DrawCampaignInfoText(int32_t value, UserDrawRecord* record);
void DrawCampaignMedals(int32_t value, UserDrawRecord* record);
