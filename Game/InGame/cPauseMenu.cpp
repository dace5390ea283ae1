/*
 * Stops and restarts the game clock for the pause box and for other screens that call in. The
 * speed to return to lives in the one cPauseMenu instance, so all of them share it.
 */
#include "Game/InGame/cPauseMenu.h"

#include "Game/FrontEnd/FrontEndWidgets.h"
#include "Game/Hud/cNotificationPanel.h"
#include "Game/InGame/cVictorySceneManager.h"
#include "Game/Scenario/GameMode.h"
#include "Game/Scenario/cGameTimer.h"

cPauseMenu::cPauseMenu() : cVorlMenu("Assets\\Screens\\PauseBox.xml") {}
cPauseMenu::~cPauseMenu() = default;

void cPauseMenu::Toggle(bool fromKey) {
  if (cGameMode::Get().IsMultiplayer()) {
    if (fromKey) cNotificationPanel::AddMessage(frontend::Text("[PAUSEGAMEMSG_MP]"), "");
    return;
  }
  if (fromKey && cVictorySceneManager::IsSceneRunning()) return;
  cPauseMenu* box = GetInstance();
  if (!box) return;
  if (box->m_Open)
    box->Close();
  else
    box->Open(-1, -1);
}

// The saved-game screens pause through this box, and the load screen opens from the main menu
// too, where no level and so no game clock exists.
void cPauseMenu::PauseGame() {
  if (!cGameTimer::HasInstance()) return;
  cGameTimer* timer = cGameTimer::GetInstance();
  // A second screen pausing a stopped clock must not store 0, or resuming would leave the game
  // stopped. At speed 2 the first pause stores 2, and the second finds 0 and keeps the 2.
  if (timer->m_speed != 0) m_restoreSpeed = timer->m_speed;
  timer->SetSpeed(0);
}

void cPauseMenu::ResumeGame() {
  if (cGameTimer::HasInstance()) cGameTimer::GetInstance()->SetSpeed(m_restoreSpeed);
}

int16_t cPauseMenu::OnKey(int16_t code) {
  if (code != kCloseKey) return 0;
  Close();
  return -1;
}

int16_t cPauseMenu::OnOpen() {
  PauseGame();
  return 0;
}

int16_t cPauseMenu::OnClose() {
  ResumeGame();
  return cVorlMenu::OnClose();
}

int16_t cPausingMenu::OnOpen() {
  if (cPauseMenu* pause = cPauseMenu::GetInstance()) pause->PauseGame();
  return 0;
}

int16_t cPausingMenu::Close() {
  // Read before the base call, which may clear it; a screen that was not open must not restart the
  // clock.
  const bool wasOpen = m_Open;
  const int16_t result = cVorlMenu::Close();
  if (wasOpen)
    if (cPauseMenu* pause = cPauseMenu::GetInstance()) pause->ResumeGame();
  return result;
}
