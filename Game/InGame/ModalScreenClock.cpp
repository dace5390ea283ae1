#include "Game/InGame/ModalScreenClock.h"

#include "Game/InGame/cPauseMenu.h"
#include "Game/Input/cGameInputHandler.h"
#include "Game/Scenario/cGameTimer.h"

namespace ingame {

int32_t StopClockForScreen() {
  int32_t speed = cGameTimer::SPEED_NORMAL;
  if (cGameTimer::HasInstance()) {
    cGameTimer* timer = cGameTimer::GetInstance();
    speed = timer->m_speed;
    timer->SetSpeed(0);
  }
  if (cGameInputHandler::HasInstance()) ++cGameInputHandler::GetInstance()->m_openScreens;
  return speed;
}

void RestartClockAfterScreen(int32_t speed) {
  if (cGameTimer::HasInstance()) cGameTimer::GetInstance()->SetSpeed(speed);
  if (cPauseMenu* pause = cPauseMenu::GetInstance()) pause->ResumeGame();
  if (cGameInputHandler::HasInstance()) {
    int32_t& open = cGameInputHandler::GetInstance()->m_openScreens;
    if (open > 0) --open;
  }
}

}  // namespace ingame
