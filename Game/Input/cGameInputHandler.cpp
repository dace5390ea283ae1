#include "Game/Input/cGameInputHandler.h"

#include "Framework/Base/Singleton.h"

cGameInputHandler* cGameInputHandler::GetInstance() { return Singleton<cGameInputHandler>::Get(); }
bool cGameInputHandler::HasInstance() { return Singleton<cGameInputHandler>::Has(); }
void cGameInputHandler::DestroyInstance() { Singleton<cGameInputHandler>::Destroy(); }

// Not built yet: the game handler's own step after a camera move.
void cGameInputHandler::OnAfterMove() {}
// Not built yet: the game handler's own frame work; only the base's frame step runs.
void cGameInputHandler::Update() { UpdateFrame(); }
// Not built yet: the selection's orders; nothing is ordered.
void cGameInputHandler::CommandAtCell(int16_t, int16_t) {}

void cGameInputHandler::ForgetGroupShortcut(int32_t groupId) {
  for (int32_t& shortcut : m_groupShortcuts)
    if (shortcut == groupId) shortcut = -1;
}
