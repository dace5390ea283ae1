/*
 * Brackets a screen's time on display: opening saves the timer's speed in m_speed and sets 0,
 * closing undoes these steps through the same singletons.
 */
#include "Game/InGame/ModalScreenClock.h"

#include "Game/InGame/cPauseMenu.h"
#include "Game/Input/cGameInputHandler.h"
#include "Game/Scenario/cGameTimer.h"

void cClockStoppingMenu::OpenStopped() {
  if (m_Open) return;
  cGameTimer* timer = cGameTimer::GetInstance();
  // The speed is read before SetSpeed(0), or closing would bring back 0.
  m_speed = timer->m_speed;
  timer->SetSpeed(0);
  if (cGameInputHandler::HasInstance()) ++cGameInputHandler::GetInstance()->m_openScreens;
  cVorlMenu::Open(-1, -1);
}

int16_t cClockStoppingMenu::Close() {
  if (!m_Open) return 0;
  cGameTimer::GetInstance()->SetSpeed(m_speed);
  if (cPauseMenu* pause = cPauseMenu::GetInstance()) pause->ResumeGame();
  if (cGameInputHandler::HasInstance()) {
    int32_t& open = cGameInputHandler::GetInstance()->m_openScreens;
    if (open > 0) --open;
  }
  return cVorlMenu::Close();
}
