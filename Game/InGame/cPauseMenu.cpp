#include "Game/InGame/cPauseMenu.h"

#include "Framework/Base/Singleton.h"
#include "Game/Scenario/cGameTimer.h"

cPauseMenu* cPauseMenu::GetInstance() { return Singleton<cPauseMenu>::Get(); }
void cPauseMenu::DestroyInstance() { Singleton<cPauseMenu>::Destroy(); }

// Not built yet: the pause box's screen; without it the box never opens.
void cPauseMenu::Open(int16_t, int16_t) {}
// Not built yet: the pause box's screen; without it the box never opens.
void cPauseMenu::Close() {}

void cPauseMenu::PauseGame() {
  if (!cGameTimer::HasInstance()) return;
  cGameTimer* timer = cGameTimer::GetInstance();
  if (timer->m_speed != 0) m_restoreSpeed = timer->m_speed;
  timer->SetSpeed(0);
}

void cPauseMenu::ResumeGame() {
  if (cGameTimer::HasInstance()) cGameTimer::GetInstance()->SetSpeed(m_restoreSpeed);
}
