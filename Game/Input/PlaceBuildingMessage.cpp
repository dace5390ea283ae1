#include "Game/Input/PlaceBuildingMessage.h"

#include <cmath>

#include "Game/GameData/cActiveObjectManager.h"
#include "Game/GameData/cBuilding.h"
#include "Game/Input/cBuildingPlacement.h"
#include "Game/Input/cInputHandler.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cMapObjectActiveInstance.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameSide.h"

cPlaceBuildingMessage MakePlaceBuildingMessage(const cBuildingPlacement& placement, int16_t side) {
  cPlaceBuildingMessage m;
  m.cell = {placement.m_cellX, placement.m_cellY};
  const cMapObject* type = cActiveObjectManager::HasInstance() && placement.m_typeIndex >= 0
                               ? cActiveObjectManager::GetInstance()->GetTypeAt(placement.m_typeIndex)
                               : nullptr;
  m.type = type ? type->m_id : -1;
  m.kind = placement.m_buildingKind;
  m.parent = placement.m_reference;
  m.heading = placement.m_heading;
  m.side = side;
  return m;
}

const char* RefusePlaceBuilding(uint32_t sender, const cPlaceBuildingMessage& m) {
  if (!cGameScenarioData::HasInstance()) return "no game is running";
  if (m.side < 0 || m.side >= 8) return "the side is out of range";
  const cGameSide* side = cGameScenarioData::GetInstance()->GetGameSide(m.side);
  if (!side || side->m_playerId == -1 || static_cast<uint32_t>(side->m_playerId) != sender)
    return "the side is not the sender's";
  if (!cActiveObjectManager::HasInstance()) return "no building types are loaded";
  const cActiveObjectManager* types = cActiveObjectManager::GetInstance();
  const int16_t typeIndex = types->GetTypeIndex(m.type);
  const cBuilding* building = dynamic_cast<const cBuilding*>(types->GetTypeAt(typeIndex));
  if (!building) return "the type is no building type";
  if (building->m_buildingKind != m.kind) return "the type is not of the kind named";
  if (!IsValidInstanceId(m.parent)) return "the producing building is out of range";
  const cMapObjectActiveInstance* parent = cActiveObjectInstanceManager::GetInstance()->GetObject(m.parent);
  if (!parent || !parent->m_alive || parent->m_activeKind != KIND_BUILDING)
    return "the producing building does not exist";
  if (parent->m_side != m.side) return "the producing building is not the sender's";
  if (!std::isfinite(m.heading)) return "the heading is not a number";
  cBuildingPlacement placement;
  placement.m_active = 1;
  placement.m_class = PLACEMENT_BUILDING;
  placement.m_typeIndex = typeIndex;
  placement.m_displayId = building->m_display ? building->m_display->m_id : -1;
  placement.m_buildingKind = m.kind;
  placement.m_reference = m.parent;
  placement.m_heading = m.heading;
  if (!cInputHandler::CanPlace(placement, m.cell.x, m.cell.y, false)) return "the building cannot stand on that cell";
  return nullptr;
}
