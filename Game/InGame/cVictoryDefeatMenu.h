// The statistics screen that closes a game: the side's counters, play time, resources
// gained, the scenario score (and in a campaign the total), and the winner line.
#pragma once

#include <cstdint>

#include "Framework/Base/Singleton.h"
#include "Framework/Core/cVorlMenu.h"

class cVictoryDefeatMenu : public cVorlMenu, public SingletonBase<cVictoryDefeatMenu> {
public:
  // The counters a scenario score is made of.
  struct ScoreInputs {
    int32_t produced = 0, lost = 0, killed = 0;
    int32_t built = 0, buildingsLost = 0, razed = 0;
    int32_t reputation = 0, essence = 0;
    int32_t objectivePoints = 0;
    int32_t playMs = 0;
  };

  // Counters plus resources over 100 plus objective points, 0 when not above 0, scaled down by
  // play time beyond half an hour.
  static int32_t ScenarioScore(const ScoreInputs& in);
  static ScoreInputs ScoreInputsOf(int16_t side);
  // Play time as the text library's minutes, hour or hours text, filled by the checked
  // formatter; empty when the text does not take the numbers.
  static void PlayTimeText(int32_t ms, char* out, int size);
  // The winner line of a victory type for a winner side; empty with no winner, a winner
  // outside 0..7, an empty side slot, or a type without a winner line.
  static void WinnerText(int32_t victoryType, int32_t winner, char* out, int size);

  ~cVictoryDefeatMenu() override;
  // The winner line of the notice's winner, while the level is still loaded.
  void SetWinnerText(int32_t victoryType);
  void Open(bool victory);
  int16_t Close() override;
  int16_t Update(uint32_t time) override;
  int16_t OnClick(int32_t source, int16_t x, int16_t y) override;
  int16_t OnOpen() override;

  bool m_victory = false;
  int16_t m_side = 0;
  int32_t m_race = 0;
  // 0 idle; 1 and 2 the two frames before the screen leaves.
  int16_t m_finishCountdown = 0;

private:
  friend class Singleton<cVictoryDefeatMenu>;
  cVictoryDefeatMenu();
  using cVorlMenu::Open;
  void Fill();
  void FillScores();
  void Finish();
};
