/*
 * Chooses between idling and following by the target's distance, until the target is gone.
 */
#include "Game/Armies/cGuardOrder.h"

#include "Game/Armies/cArmyInstance.h"

bool cGuardOrder::CheckState() {
  cMapObjectActiveInstance* target = PresentTarget(m_targetId);
  if (!target) return true;
  bool finished = false;
  if (LeaveBuildingStep(finished)) return finished;
  bool kept = false;
  const GridPos destination = Destination(*target, &kept);
  // Two distances keep the army from starting and stopping at each step: with vision 12 an idle
  // army sets off beyond 6, and a moving one walks on until within 4.
  const int32_t distance =
      m_owner->m_action.action != ACTION_IDLE ? 4 : m_owner->m_stats.m_vision[cObjectStats::FINAL] / 2;
  if (target->IsWithinRange(m_owner->m_id, static_cast<int16_t>(distance)))
    m_owner->SetAction(ACTION_IDLE, -1, -1, nullptr);
  else
    m_owner->SetAction(ACTION_MOVE, destination.x, destination.y, nullptr);
  return false;
}
