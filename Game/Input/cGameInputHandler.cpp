#include "Game/Input/cGameInputHandler.h"

#include "Framework/Base/Singleton.h"
#include "Game/InGame/cMultiplayerChat.h"
#include "Game/InGame/cPauseMenu.h"
#include "Game/InGame/cPopupInfo.h"
#include "Game/Scenario/GameMode.h"

cGameInputHandler* cGameInputHandler::GetInstance() { return Singleton<cGameInputHandler>::Get(); }
bool cGameInputHandler::HasInstance() { return Singleton<cGameInputHandler>::Has(); }
void cGameInputHandler::DestroyInstance() { Singleton<cGameInputHandler>::Destroy(); }

// Not built yet: the game handler's own step after a camera move.
void cGameInputHandler::OnAfterMove() {}
// Not built yet: the game handler's own frame work; only the base's frame step and the chat's
// ageing run.
void cGameInputHandler::Update() {
  UpdateFrame();
  if (cGameMode::Get().IsMultiplayer() && cMultiplayerChat::HasInstance()) cMultiplayerChat::GetInstance()->Age();
}
// Not built yet: the selection's orders; nothing is ordered.
void cGameInputHandler::CommandAtCell(int16_t, int16_t) {}

int16_t cGameInputHandler::OnKey(int16_t key) {
  if (key == KEY_SPACE) {
    cPauseMenu::Toggle(true);
    return 1;
  }
  if (key == KEY_CTRL + 'E') {
    cPopupInfo::QuickSave();
    return 1;
  }
  return cInputHandler::OnKey(key);
}

void cGameInputHandler::ForgetGroupShortcut(int32_t groupId) {
  for (int32_t& shortcut : m_groupShortcuts)
    if (shortcut == groupId) shortcut = -1;
}
