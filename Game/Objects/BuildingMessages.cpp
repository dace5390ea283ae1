// The handlers of the building messages: a building another machine created (311), a client's
// placed building that the host builds (312), research results (315), the destruction on request
// (317) and upgrades (380).
#include "Game/Objects/BuildingMessages.h"

#include <cmath>

#include "Engine/ar3d/Actor.h"
#include "Game/Multiplayer/DispatchNetMessage.h"
#include "Game/Multiplayer/NetMessageHandlers.h"
#include "Game/Multiplayer/cMultiplayerManager.h"
#include "Game/Multiplayer/cNetContext.h"
#include "Game/Objects/BuildingLookup.h"
#include "Game/Objects/cCityInstance.h"
#include "Game/Objects/cDemonStoneInstance.h"
#include "Game/Objects/cLairInstance.h"
#include "Game/Objects/cPortalInstance.h"
#include "Game/Objects/cSiteInstance.h"
#include "Game/Objects/cVillageInstance.h"
#include "Game/Scenario/GameMode.h"

using namespace building_lookup;

namespace {

DP8Machine& Log() { return cNetContext::GetCurrent()->Machine(); }

// A building of a kind 0 to 5 for the side under the id (a new one for kNoInstance); null for
// another kind, a taken or invalid id, or a type the registry does not know.
cBuildingInstance* CreateOfKind(int32_t kind, int16_t type, int16_t side, InstanceId id) {
  // A message may arrive in the lobby or after the game closed: it makes nothing then.
  if (!cGameMode::Get().IsGame()) return nullptr;
  cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  // The table would hand a taken id's building a new id: the machines would then disagree.
  if (id != kNoInstance && (!IsValidInstanceId(id) || table->GetObject(id) != nullptr)) return nullptr;
  switch (kind) {
    case BK_LAIR: return table->CreateLair(type, side, 0, id);
    case BK_CITY: return table->CreateCity(type, side, 0, id);
    case BK_VILLAGE: return table->CreateVillage(type, side, 0, id);
    case BK_PORTAL: return table->CreatePortal(type, side, 0, id);
    case BK_SITE: return table->CreateSite(type, side, 0, id);
    case BK_DEMONSTONE: return table->CreateDemonStone(type, side, 1, id);
    default: return nullptr;
  }
}

void SetHeading(cBuildingInstance* building, float heading) {
  building->m_heading = heading;
  if (building->m_actor) building->m_actor->set_heading(heading);
}

}  // namespace

void HandleNetMessage(int16_t, uint32_t, const cCreateBuildingMessage& message) {
  if (cGameMode::Get().IsSessionEnded()) {
    Log().Log("Receive create building (%d) but the game has ended, therefore this msg can be ignored",
              message.building);
    return;
  }
  // A message never names the table's "new id", and a heading that is no number would turn the
  // building's actor into nothing.
  cBuildingInstance* building = message.building == kNoInstance || !std::isfinite(message.heading)
                                    ? nullptr
                                    : CreateOfKind(message.kind, message.type, message.side, message.building);
  if (!building) {
    Log().Log("OUTOFSYNC: failed to create building (%d)!", message.building);
    return;
  }
  if (message.kind == BK_DEMONSTONE) static_cast<cDemonStoneInstance*>(building)->m_charge = message.value;
  SetHeading(building, message.heading);
  if (!building->PlaceAt(message.cell.x, message.cell.y)) {
    Log().Log("OUTOFSYNC: failed to add building (%d) to map at (%d,%d)!", message.building, message.cell.x,
              message.cell.y);
    cActiveObjectInstanceManager::GetInstance()->DeleteObject(building->m_id);
    return;
  }
  if (cBuildingInstance* parent = message.parent != kNoInstance ? BuildingById(message.parent) : nullptr)
    parent->AttachBuilding(building->m_id);
}

// The dispatcher has taken the message on the host only, and checked it against the host's own
// game (RefusePlaceBuilding) before this runs.
void HandleNetMessage(int16_t, uint32_t, const cPlaceBuildingMessage& message) {
  if (cGameMode::Get().IsSessionEnded()) {
    Log().Log("Receive create building (%d) for side (%d) but the game has ended, therefore this msg can be ignored",
              message.type, message.side);
    return;
  }
  // A player places lairs, cities, villages, portals and sites; stones are the host's own.
  cBuildingInstance* building =
      message.kind <= BK_SITE ? CreateOfKind(message.kind, message.type, message.side, kNoInstance) : nullptr;
  if (!building) {
    Log().Log("OUTOFSYNC: failed to create building (%d) for side (%d)!", message.type, message.side);
    return;
  }
  SetHeading(building, message.heading);
  if (!building->PlaceAt(message.cell.x, message.cell.y)) {
    Log().Log("OUTOFSYNC: failed to add building for client side (%d) to map at (%d,%d)!", message.side, message.cell.x,
              message.cell.y);
    cActiveObjectInstanceManager::GetInstance()->DeleteObject(building->m_id);
    return;
  }
  if (cBuildingInstance* parent = message.parent != kNoInstance ? BuildingById(message.parent) : nullptr) {
    parent->AttachBuilding(building->m_id);
    RunBuildingScripts(parent, cBuildingEventScripts::ON_BUILDATTACHMENT, parent->m_id, building->m_id, 0, 3);
  }
  // Every machine, the placing client too, learns of the building under the host's id.
  cCreateBuildingMessage created;
  created.kind = message.kind;
  created.building = building->m_id;
  created.parent = message.parent;
  created.type = message.type;
  created.side = message.side;
  created.cell.x = building->m_gridPos.x;
  created.cell.y = building->m_gridPos.y;
  created.heading = message.heading;
  created.value = 0;
  uint8_t bytes[cCreateBuildingMessage::SIZE];
  EncodeNet(created, bytes);
  cMultiplayerManager::GetInstance()->Send(cMultiplayerManager::TARGET_ALL, 311, bytes, sizeof(bytes),
                                           &DispatchNetMessage, true, false, false);
}

// Not built yet: the research results (the side's tech completed).
void HandleNetMessage(int16_t, uint32_t, const cAddTechMessage&) {}
// Not built yet: the destruction of a building on request.
void HandleNetMessage(int16_t, uint32_t, const cDestroyBuildingMessage&) {}
// Not built yet: the building upgrades over the network.
void HandleNetMessage(int16_t, uint32_t, const cUpgradeMessage&) {}
