/*
 * Turns each check into the army's next step towards a building: out of another one, across the
 * map, or inside. Setting the garrison task does not end the order; a later check does, once it
 * finds the army off the map and in the target building.
 */
#include "Game/Armies/cGarrisonOrder.h"

#include "Game/Armies/cArmyInstance.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cBuildingInstance.h"

bool cGarrisonOrder::CheckState() {
  if (m_buildingId == -1) return true;
  cBuildingInstance* building = dynamic_cast<cBuildingInstance*>(PresentTarget(m_buildingId));
  // Checked anew each time, because the building may be lost or change sides while the army walks.
  if (!building || building->m_side != m_owner->m_side) return true;
  const bool adjacent = building->IsUnitAdjacent(m_owner->m_id);
  // An army that cannot enter still walks up to the building before the order ends.
  if ((m_owner->HasFlag(UF_CANT_GARRISON) || !building->CanGarrison(m_owner)) && adjacent) {
    DeveloperLine("DEBUG: cGarrisonOrder::CheckState unit%d cannot garrisoning. removing order\n", m_owner->m_id);
    return true;
  }
  if (!m_owner->IsOnMap()) {
    if (m_owner->m_garrisonBuildingId == m_buildingId) {
      DeveloperLine("DEBUG: cGarrisonOrder::CheckState unit%d is garrisoning. removing order\n", m_owner->m_id);
      return true;
    }
    // Off the map but in no building, the army has nothing to leave, so the order ends.
    if (m_owner->m_garrisonBuildingId == kNoInstance) return true;
    // The order stays, and the walk starts from a later check when the army is back on the map.
    m_owner->SetAction(ACTION_LEAVE_BUILDING, -1, -1, nullptr);
    return false;
  }
  if (adjacent) {
    if (!building->m_alive || !building->CanGarrison(m_owner)) return true;
    m_owner->SetAction(ACTION_GARRISON, -1, -1, building);
    DeveloperLine("DEBUG: cGarrisonOrder::CheckState unit%d is adjacent to building%d. garrisoning...\n", m_owner->m_id,
                  building->m_id);
    return false;
  }
  m_owner->SetAction(ACTION_MOVE, building->m_gridPos.x, building->m_gridPos.y, nullptr);
  return false;
}
