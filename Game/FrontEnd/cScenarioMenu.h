// The scenario series screen: a campaign whose chapters are series of battles the player may
// take in a looser order. One list shows the series, a second the battles of the chosen one
// (the first five unfinished ones always, later ones once the episode before is done), with
// the best score and its medals; the chosen battle is briefed and started by the scenario info
// screen. The campaign select screen leads here.
#pragma once

#include <cstdint>
#include <vector>

#include "Framework/Base/Singleton.h"
#include "Framework/Core/cVorlMenu.h"

struct UserDrawRecord;
template <class T>
class Singleton;

class cScenarioMenu : public cVorlMenu, public SingletonBase<cScenarioMenu> {
public:
  enum { kPlayId = 0, kMainMenuId = 1, kSeriesListId = 301, kScenarioListId = 302 };
  enum { kMaxMedals = 50, kMedalGap = 5, kPointsPerMedal = 100, kPlayableUnfinished = 5 };
  enum { kKeyAllDone = 700, kKeyShowAll = 667 };

  // The campaign select screen's series button: readies the series' progress with the difficulty
  // chosen there (-1 keeps the series' own), closes the main menu when it is open and opens the
  // screen; on the first visit the opening cinematic plays.
  static void StartSeries(int32_t difficulty = -1);
  // As the campaign screen's open, for the series: with advance, a next cinematic is marked
  // done and played when it can be.
  static void Open(int32_t id, bool advance, int32_t chapter, int32_t episode);
  static bool IsSeriesGame();
  static void SetSeriesGame(bool on);
  static void ClearSeriesGame() { SetSeriesGame(false); }
  // The battle the briefing is for, read and set up as its episode says: the local session,
  // the scenario's header and sides with the episode's overrides. False when it could not be
  // (the player was told; the session is closed).
  static bool PrepareScenario();

  // The medals a best score earns, and the space between two of `count` medals of
  // `medalWidth` in `width` pixels (negative: they overlap).
  static int32_t MedalCount(int32_t score);
  static float MedalGap(int32_t count, int32_t medalWidth, int32_t width);

  ~cScenarioMenu() override;
  int16_t Close() override;
  int16_t OnKey(int16_t code) override;
  int16_t OnClick(int32_t source, int16_t x, int16_t y) override;
  int16_t OnListSel(int32_t source, int32_t value) override;
  int16_t OnOpen() override;

  void Refresh();
  void UpdateSelection();
  // The episode of the selected line of "list_scenario"; -1 without one.
  int32_t SelectedEpisode() const;
  void DrawMedals(const UserDrawRecord& record);

  int32_t m_medalWidth = 0;
  int32_t m_medalHeight = 0;
  int16_t m_shownChapter = 0;
  int32_t m_endedChapter = -1;
  int32_t m_endedEpisode = -1;
  int32_t m_chapterCount = 0;
  int32_t m_campaignId = 0;
  uint8_t m_showAll = 0;
  // The episode each line of "list_scenario" stands for.
  std::vector<int32_t> m_lineEpisodes;

private:
  friend class Singleton<cScenarioMenu>;
  cScenarioMenu();
};
