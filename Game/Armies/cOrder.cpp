#include "Game/Armies/cOrder.h"

#include "Game/Armies/PathFinder.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Scenario/StartupLogLine.h"

cMapObjectActiveInstance* cOrder::PresentTarget(int32_t id) {
  if (id < 0) return nullptr;
  cMapObjectActiveInstance* target = cActiveObjectInstanceManager::GetInstance()->GetObject(id);
  if (!target || !target->m_alive || target->m_gridPos.IsNone()) return nullptr;
  return target;
}

bool cOrder::LeaveBuildingStep(bool& finished) const {
  if (m_owner->IsOnMap()) return false;
  finished = m_owner->m_garrisonBuildingId == kNoInstance;
  if (!finished) m_owner->SetAction(ACTION_LEAVE_BUILDING, -1, -1, nullptr);
  return true;
}

bool cOrder::DeadPath(GridPos cell) const {
  const GridPath& path = m_owner->m_path;
  return path.request.dst == cell && m_owner->m_waitUntil <= cArmyInstance::Now() && !path.IsValid();
}

void cOrder::LogUncompleteable(const char* order, GridPos cell) const {
  if (PathFinder::HasInstance() && PathFinder::GetInstance()->m_debugLines)
    StartupLogLine("DEBUG: unit%d %s order to %d,%d uncompleteable. stopping order\n", m_owner->m_id, order, cell.x,
                   cell.y);
}
