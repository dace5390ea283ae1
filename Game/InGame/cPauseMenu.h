// The pause box, and the one rule every modal in-game screen follows: the game clock stops
// while the screen is up and runs again, at the speed it had, when the screen goes. Pauses are
// not counted: the first screen to close restarts the clock.
#pragma once

#include <cstdint>

#include "Framework/Base/Singleton.h"
#include "Framework/Core/cVorlMenu.h"

class cPauseMenu : public cVorlMenu, public SingletonBase<cPauseMenu> {
public:
  enum { kCloseKey = 32 };

  // The pause key's and the in-game menu's pause action: in a single-player game the box closes
  // when open and opens centred otherwise; in a network game the key shows a notice instead.
  // The key does nothing while the end-of-game scene runs.
  static void Toggle(bool fromKey);

  ~cPauseMenu() override;

  // Remembers the game timer's speed when it is not 0, then stops the timer.
  void PauseGame();
  // Puts the remembered speed back on the game timer.
  void ResumeGame();

  int16_t OnKey(int16_t code) override;
  int16_t OnOpen() override;
  int16_t OnClose() override;

  // A cGameTimer speed index; normal speed until a running clock is first paused.
  int32_t m_restoreSpeed = 3;

private:
  friend class Singleton<cPauseMenu>;
  cPauseMenu();
};

// A screen of its own that holds the game paused through the pause box while it is open: the
// saved-game screens. A derived screen's OnOpen calls this one's first.
class cPausingMenu : public cVorlMenu {
public:
  int16_t OnOpen() override;
  // Resumes the game only when the screen was open.
  int16_t Close() override;

protected:
  explicit cPausingMenu(const char* screenFile) : cVorlMenu(screenFile) {}
};
