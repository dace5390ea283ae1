// The game's clock: the system's millisecond counter turned into game time that runs at one
// of seven speeds, stands still while the game is paused, and leaves out the time the program
// spends inactive or loading. The main loop advances it once per frame.
#pragma once

#include <cstdint>

#include "Framework/Base/Singleton.h"
#include "Platform/win32/Win32Types.h"

class cGameTimer : public SingletonBase<cGameTimer> {
public:
  enum { SPEED_PAUSED = 0, SPEED_NORMAL = 3, SPEED_COUNT = 7 };
  static const float kSpeedMultipliers[SPEED_COUNT];

  // The level's game time in ms: the clock is one of the level's owners.
  static int32_t GameTime() { return cGameTimer::GetInstance()->m_total; }
  // Where the clock reads the system time; null restores timeGetTime. Tests move time by hand.
  static void SetClock(DWORD (*clock)());

  cGameTimer();
  virtual ~cGameTimer();

  // The per-frame update.
  void HouseKeep();
  // Clamped to 0..6; pauses and resumes do their bookkeeping only while a game runs. A network
  // game's clock keeps its speed.
  void SetSpeed(int32_t speed);
  // The next update covers only the time from now.
  void Resync();

  int32_t m_total;        // game ms, scaled by the speed; -1 before the first update
  int32_t m_speed;        // 0..6
  int32_t m_lastTime;     // system time of the last update; -1 none
  int32_t m_pauseStart;   // system time at which a pause began in a running game; -1 none
  int32_t m_scaledDelta;  // game ms added by the last update
  int32_t m_realDelta;    // system ms covered by the last update

private:
  static int32_t Now();
};
