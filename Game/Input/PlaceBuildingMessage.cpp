/*
 * Copies a placement record into the message sent to the host, replacing the local type index with
 * the type's id.
 */
#include "Game/Input/PlaceBuildingMessage.h"

#include "Game/GameData/cActiveObjectManager.h"
#include "Game/GameData/cBuilding.h"
#include "Game/Input/cBuildingPlacement.h"

cPlaceBuildingMessage MakePlaceBuildingMessage(const cBuildingPlacement& placement, int16_t side) {
  cPlaceBuildingMessage m;
  m.cell = {placement.m_cellX, placement.m_cellY};
  const cMapObject* type = cActiveObjectManager::HasInstance() && placement.m_typeIndex >= 0
                               ? cActiveObjectManager::GetInstance()->GetTypeAt(placement.m_typeIndex)
                               : nullptr;
  // The id is -1 when the index is negative, the type manager does not exist or it returns no
  // type, so the receiver must be ready for that value.
  m.type = type ? type->m_id : -1;
  m.kind = placement.m_buildingKind;
  m.parent = placement.m_reference;
  m.heading = placement.m_heading;
  m.side = side;
  return m;
}
