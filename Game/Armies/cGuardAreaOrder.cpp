/*
 * Sends the army to its cell and idles it there, returning false so the order stays queued; a dead
 * path ends it with the army idle.
 */
#include "Game/Armies/cGuardAreaOrder.h"

#include "Game/Armies/cArmyInstance.h"

bool cGuardAreaOrder::CheckState() {
  bool finished = false;
  if (LeaveBuildingStep(finished)) return finished;
  if (m_owner->m_gridPos == m_cell) {
    m_owner->SetAction(ACTION_IDLE, -1, -1, nullptr);
    return false;
  }
  if (DeadPath(m_cell)) {
    LogUncompleteable("guardarea", m_cell);
    m_owner->SetAction(ACTION_IDLE, -1, -1, nullptr);
    return true;
  }
  m_owner->SetAction(ACTION_MOVE, m_cell.x, m_cell.y, nullptr);
  return false;
}
