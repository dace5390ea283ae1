#include "Game/AI/AIBase.h"
#include "Game/AI/cAIPlayer.h"

namespace {

// The frame the four think steps share: the slot's taskforce made when missing, then, unless
// the taskforce was sent out, the next unit ordered while none is awaited.
template <class Dispatch>
void ThinkSlot(cAIPlayer& player, int32_t baseId, AITaskforceSlot& slot, Dispatch dispatch) {
  cAITaskforce* taskforce = EnsureSlotTaskforce(player, baseId, slot);
  if (taskforce && dispatch(player, baseId, slot, *taskforce)) return;
  if (slot.orderedType == -1) RunSlotBuildingStep(player, baseId, slot);
}

// Not built yet: the attack taskforce's dispatch; it stays at its base
bool DispatchAttack(cAIPlayer&, int32_t, AITaskforceSlot&, cAITaskforce&) { return false; }
// Not built yet: the defence taskforce's answer to threats; it stays at its base
bool DispatchDefence(cAIPlayer&, int32_t, AITaskforceSlot&, cAITaskforce&) { return false; }
// Not built yet: the demonstone taskforce's dispatch; it stays at its base
bool DispatchDemonstone(cAIPlayer&, int32_t, AITaskforceSlot&, cAITaskforce&) { return false; }
// Not built yet: the diplomatic taskforce's dispatch; it stays at its base
bool DispatchDiplomatic(cAIPlayer&, int32_t, AITaskforceSlot&, cAITaskforce&) { return false; }

}  // namespace

void ThinkAttackTaskforce(cAIPlayer& player, int32_t baseId, AITaskforceSlot& slot) {
  ThinkSlot(player, baseId, slot, DispatchAttack);
}

void ThinkDefenceTaskforce(cAIPlayer& player, int32_t baseId, AITaskforceSlot& slot) {
  ThinkSlot(player, baseId, slot, DispatchDefence);
}

void ThinkDemonstoneTaskforce(cAIPlayer& player, int32_t baseId, AITaskforceSlot& slot) {
  ThinkSlot(player, baseId, slot, DispatchDemonstone);
}

void ThinkDiplomaticTaskforce(cAIPlayer& player, int32_t baseId, AITaskforceSlot& slot) {
  ThinkSlot(player, baseId, slot, DispatchDiplomatic);
}
