// The notice that the game is decided, over the end-of-game scene: victory or defeat, the
// reason, and the player's next step (statistics, load, restart, quit, play on).
#pragma once

#include <cstdint>

#include "Framework/Base/Singleton.h"
#include "Framework/Base/cString.h"
#include "Framework/Core/cVorlMenu.h"

class cVictoryDefeatClickMeMenu : public cVorlMenu, public SingletonBase<cVictoryDefeatClickMeMenu> {
public:
  // The ids the description gives the notice's buttons.
  enum { kStatistics = 0, kLoad = 1, kRestart = 2, kQuit = 3, kPlayOn = 4 };

  // The buttons shown for a kind of game and its result.
  struct Buttons {
    bool continueShown, load, restart, quit, playOn;
  };
  static Buttons ButtonsFor(bool campaign, bool victory);

  // The quit question's answer.
  static void OnQuitAnswer(bool yes);

  ~cVictoryDefeatClickMeMenu() override;
  // Keeps the outcome, winner and reason (null: none) and opens at the stored position.
  void Open(bool victory, int32_t winner, const char* reason);
  int16_t Close() override;
  int16_t OnClick(int32_t source, int16_t x, int16_t y) override;
  int16_t OnOpen() override;

  cString m_reason;
  bool m_victory = false;
  int32_t m_winner = -1;

private:
  friend class Singleton<cVictoryDefeatClickMeMenu>;
  cVictoryDefeatClickMeMenu();
  using cVorlMenu::Open;
  void LayOut();
  // Gives the statistics screen the local side and its race, and asks for the game's end with
  // the result shown.
  static void EndWithResult();
};
