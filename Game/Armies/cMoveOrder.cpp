/*
 * Walks an army to a map cell: each check first gets it out of a building, then ends on arrival or
 * a dead path, and otherwise sets the move task again.
 */
#include "Game/Armies/cMoveOrder.h"

#include "Game/Armies/cArmyInstance.h"
#include "Game/Map/cMapSystem.h"

namespace {
// With a size of 128, 130 becomes 127 and -5 becomes 0.
int16_t Clamp(int16_t v, int16_t size) { return v < 0 ? int16_t(0) : v >= size ? int16_t(size - 1) : v; }
}  // namespace

cMoveOrder::cMoveOrder(GridPos cell) : cCellOrder(ORDER_MOVE, cell) {
  const cMapSystem* map = cArmyInstance::Map();
  m_cell = GridPos(Clamp(cell.x, map->m_width), Clamp(cell.y, map->m_height));
}

bool cMoveOrder::CheckState() {
  bool finished = false;
  if (LeaveBuildingStep(finished)) return finished;
  if (m_owner->m_gridPos == m_cell) return true;
  if (DeadPath(m_cell)) {
    LogUncompleteable("move", m_cell);
    return true;
  }
  m_owner->SetAction(ACTION_MOVE, m_cell.x, m_cell.y, nullptr);
  return false;
}
