#include "Game/HudCommand/CommandMessages.h"

#include "Game/Multiplayer/SendToAll.h"
#include "Game/Multiplayer/cHostOutbox.h"
#include "Game/Objects/BuildingMessages.h"
#include "Game/Objects/cBuildingInstance.h"

namespace command {

cDestroyBuildingMessage MakeDestroyBuildingRequest(const cBuildingInstance& building) {
  cDestroyBuildingMessage m;
  m.request = 1;
  m.kind = building.m_kind;
  m.building = building.m_id;
  m.parent = building.m_parent;
  m.type = building.m_typeId;
  m.side = building.m_side;
  m.cell.x = building.m_gridPos.x;
  m.cell.y = building.m_gridPos.y;
  return m;
}

cRepairMessage MakeRepairRequest(const cBuildingInstance& building, uint8_t start) {
  cRepairMessage m;
  m.building = building.m_id;
  m.amount = 0.0f;
  m.repairing = start ? 1 : 0;
  return m;
}

void RequestDestroyBuilding(const cBuildingInstance& building) {
  const cDestroyBuildingMessage m = MakeDestroyBuildingRequest(building);
  // Through the checked dispatch to the host; the only machine of a game hears itself.
  if (!SendToMachine(cMultiplayerManager::TARGET_HOST, 317, m)) HandleNetMessage(317, 0, m);
}

void RequestUpgrade(cBuildingInstance& building, int32_t rule) { SendUpgrade(building, static_cast<int16_t>(rule), 0); }

void RequestRepair(cBuildingInstance& building, uint8_t start) {
  const cRepairMessage m = MakeRepairRequest(building, start);
  if (cHostOutbox::Level().AskHost(316, m)) return;
  // The host decides its own requests at once and tells the others each step.
  building.ApplyRepair(true, m.amount, m.repairing);
}

}  // namespace command
