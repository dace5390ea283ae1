// The pause box, and the one rule every modal in-game screen follows: the game clock stops
// while the screen is up and runs again, at the speed it had, when the screen goes.
#pragma once

#include <cstdint>

class cPauseMenu {
public:
  static cPauseMenu* GetInstance();
  static void DestroyInstance();
  void Open(int16_t x, int16_t y);
  void Close();
  // Remembers the game timer's speed when it is not 0, then stops the timer.
  void PauseGame();
  // Puts the remembered speed back on the game timer.
  void ResumeGame();

  bool m_Open = false;
  // A cGameTimer speed index; normal speed until a running clock is first paused.
  int32_t m_restoreSpeed = 3;
};
