// A game screen of its own that stops the clock while it is up: it remembers the speed, stops
// the clock and counts one more open screen for the game input handler before it opens; on
// close the speed it found comes back, then the pause box's remembered one, and the screen is
// counted off. Opening an open screen and closing a closed one do nothing.
#pragma once

#include <cstdint>

#include "Framework/Core/cVorlMenu.h"

class cClockStoppingMenu : public cVorlMenu {
public:
  int16_t Close() override;

  // The speed in force when the screen was opened.
  int32_t m_speed = 3;

protected:
  explicit cClockStoppingMenu(const char* screenFile) : cVorlMenu(screenFile) {}
  // Opens centred with the clock stopped.
  void OpenStopped();
};
