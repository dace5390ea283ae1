#include "Game/Armies/cGuardOrder.h"

#include "Game/Armies/cArmyInstance.h"

namespace {
int32_t SquaredDistance(GridPos a, GridPos b) {
  const int32_t dx = a.x - b.x, dy = a.y - b.y;
  return dx * dx + dy * dy;
}
}  // namespace

bool cGuardOrder::CheckState() {
  cMapObjectActiveInstance* target = PresentTarget(m_targetId);
  if (!target) return true;
  bool finished = false;
  if (LeaveBuildingStep(finished)) return finished;
  const int32_t vision = m_owner->m_stats.m_vision[cObjectStats::FINAL];
  const ActionState& task = m_owner->m_action;
  GridPos destination = target->m_gridPos;
  // An army already on its way to a cell near the target keeps its course.
  if (SquaredDistance(m_owner->m_gridPos, target->m_gridPos) > vision * vision && task.action == ACTION_MOVE &&
      SquaredDistance(task.targetCell, target->m_gridPos) < vision * vision)
    destination = task.targetCell;
  const int32_t distance = task.action != ACTION_IDLE ? 4 : vision / 2;
  if (target->IsWithinRange(m_owner->m_id, static_cast<int16_t>(distance)))
    m_owner->SetAction(ACTION_IDLE, -1, -1, nullptr);
  else
    m_owner->SetAction(ACTION_MOVE, destination.x, destination.y, nullptr);
  return false;
}
