/*
 * Sets the leave-building task at each check until the army is on the map or in no building.
 */
#include "Game/Armies/cUngarrisonOrder.h"

#include "Game/Armies/cArmyInstance.h"

bool cUngarrisonOrder::CheckState() {
  if (m_owner->IsOnMap() || m_owner->m_garrisonBuildingId == kNoInstance) return true;
  m_owner->SetAction(ACTION_LEAVE_BUILDING, -1, -1, nullptr);
  return false;
}

int32_t cUngarrisonOrder::GetTargetId() const { return m_owner ? m_owner->m_garrisonBuildingId : -1; }
