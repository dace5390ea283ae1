/*
 * Passes two events of the rules on to the input: the end of a game and the deletion of a group.
 */
#include "Game/Input/InputRulesListener.h"

#include "Game/Input/cGameInputHandler.h"
#include "Game/Input/cSelectionManager.h"
#include "Game/Rules/cRulesListener.h"

namespace {
class cInputRulesListener final : public cRulesListener {
public:
  void GameEnded(int, int, const char*) override {
    if (cInputHandler* input = cInputHandler::GetCurrent()) input->OnAfterMove();
    // The position -1, -1 stands for no drag start, which ends the box.
    if (cSelectionManager::IsDragSelecting()) cSelectionManager::SetDragStart(-1, -1);
  }
  void GroupDeleted(int32_t groupId) override {
    // Tested first, so a deleted group does not reach for a game handler that does not exist.
    if (cGameInputHandler::HasInstance()) cGameInputHandler::GetInstance()->ClearGroupShortcut(groupId);
  }
};
}  // namespace

cRulesListener* InputRulesListener() {
  static cInputRulesListener listener;
  return &listener;
}
