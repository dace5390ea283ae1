// The handlers of the building messages: a building another machine created (311), a client's
// placed building that the host builds (312), research results (315), the destruction on request
// (317) and upgrades (380), and the checks of what they name and who sent them.
#include "Game/Objects/BuildingMessages.h"

#include <cmath>
#include <cstdint>

#include "Engine/ar3d/Actor.h"
#include "Game/GameData/cTech.h"
#include "Game/GameData/cTechManager.h"
#include "Game/Multiplayer/DispatchNetMessage.h"
#include "Game/Multiplayer/NetChecks.h"
#include "Game/Multiplayer/NetMessageHandlers.h"
#include "Game/Multiplayer/NetRefusals.h"
#include "Game/Multiplayer/SendToAll.h"
#include "Game/Multiplayer/cHostOutbox.h"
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
#include "Game/Scenario/cGameTimer.h"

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

void CreateFromWord(const cCreateBuildingMessage& message) {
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
  if (message.time >= 0) building->CountFrom(message.time);
  if (cBuildingInstance* parent =
          message.parent != kNoInstance ? building_lookup::BuildingById(message.parent) : nullptr)
    parent->AttachBuilding(building->m_id);
  // Attached first: a building finished on the way tells its parent.
  building->CatchUpToLastStep();
}

}  // namespace

// A building made ahead of this machine's clock waits for it; one made earlier is built up at
// once to this machine's last step, as the maker built it.
void HandleNetMessage(int16_t, uint32_t sender, const cCreateBuildingMessage& message) {
  if (cGameMode::Get().IsSessionEnded()) {
    Log().Log("Receive create building (%d) but the game has ended, therefore this msg can be ignored",
              message.building);
    return;
  }
  if (message.time > cGameTimer::GameTime() &&
      cNetContext::GetCurrent()->HoldRecord<cCreateBuildingMessage, &CreateFromWord>(message, sender))
    return;
  CreateFromWord(message);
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
  if (cBuildingInstance* parent =
          message.parent != kNoInstance ? building_lookup::BuildingById(message.parent) : nullptr) {
    parent->AttachBuilding(building->m_id);
    building_lookup::RunBuildingScripts(parent, cBuildingEventScripts::ON_BUILDATTACHMENT, parent->m_id, building->m_id,
                                        0, 3);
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
  created.time = cBuildingInstance::StartTime();
  cHostOutbox::Level().Tell(311, created);
}

namespace {

void CompleteTech(const cAddTechMessage& message) {
  cTech* tech = cTechManager::GetInstance()->GetTechById(message.tech);
  if (!tech || message.side < 0 || message.side > 7) return;
  tech->Complete(message.side, -1);
  tech->m_researching[message.side] = 0;
}

}  // namespace

// A side's research came to an end on the machine that ran it. From the host it comes in turn
// with the host's words that still wait here, so that a tech's effect reaches no fight the host
// fought without it.
void HandleNetMessage(int16_t, uint32_t sender, const cAddTechMessage& message) {
  cNetContext::RunInTurn<cAddTechMessage, &CompleteTech>(netcheck::HostToClient(sender), sender, message);
}

namespace {

// The building is the one the message describes: a request made against another state of the
// game destroys nothing.
bool Matches(const cBuildingInstance& b, const cDestroyBuildingMessage& m) {
  return b.m_kind == m.kind && b.m_side == m.side && b.m_gridPos.x == m.cell.x && b.m_gridPos.y == m.cell.y &&
         b.m_parent == m.parent;
}

}  // namespace

// A player's building pulled down at his word: his request reaches the host alone, which checks
// and decides, then the host's word (never heard by the host itself) reaches everyone else.
void HandleNetMessage(int16_t, uint32_t, const cDestroyBuildingMessage& message) {
  if (cGameMode::Get().IsSessionEnded()) {
    Log().Log("Receive destroy building (%d) but the game has ended, therefore this msg can be ignored",
              message.building);
    return;
  }
  cBuildingInstance* building = netcheck::LivingBuilding(message.building);
  if (!building) return;
  const bool request = message.request == 1;
  if (!Matches(*building, message)) {
    Log().Log(request ? "destroy building request information invalid"
                      : "Cannot destroy building, building info is not valid at local machine");
    return;
  }
  // Pulled down, not captured: a death without this mark hands the building on.
  building->m_destroyOnDeath = 1;
  building->Die(nullptr);
  if (!request) {
    // The ruin falls and goes on the host's clock, as on every other machine.
    building->m_deathTime = message.time;
    return;
  }
  cDestroyBuildingMessage confirmation = message;
  confirmation.request = 0;
  confirmation.time = building->m_deathTime;
  cHostOutbox::Level().Tell(317, confirmation);
}

namespace {

// The host's upgrade, its own or a client's it grants: made here, the new building's id told to
// everyone else. The id of the new building, or -1.
int32_t GrantUpgrade(cBuildingInstance& building, int16_t rule, int16_t option) {
  cUpgradeMessage m;
  m.building = building.m_id;
  m.rule = rule;
  m.option = option;
  m.upgraded = building.Upgrade(rule, option, kNoInstance);
  if (m.upgraded == kNoInstance) return -1;
  Log().Log("Server sending Upgrade: bld=%4d", m.upgraded);
  cHostOutbox::Level().Tell(380, m);
  return m.upgraded;
}

}  // namespace

int32_t SendUpgrade(cBuildingInstance& building, int16_t rule, int16_t option) {
  // A client's request brings the new building with the host's answer; the host refuses one for
  // a building that is not the asking player's.
  cUpgradeMessage m;
  m.building = building.m_id;
  m.rule = rule;
  m.option = option;
  if (cHostOutbox::Level().AskHost(380, m)) {
    Log().Log("Client sending Upgrade: bld=%4d", building.m_id);
    return -1;
  }
  return GrantUpgrade(building, rule, option);
}

// The host upgrades at a client's request (no new id yet, and it reaches the host alone) and
// tells everyone the new building's id; each client makes the same upgrade under that id.
void HandleNetMessage(int16_t, uint32_t, const cUpgradeMessage& message) {
  if (cGameMode::Get().IsSessionEnded()) {
    Log().Log("Receive upgrade building (%d) but the game has ended, therefore this msg can be ignored",
              message.building);
    return;
  }
  cBuildingInstance* building = netcheck::LivingBuilding(message.building);
  if (!building) {
    Log().Log("OUTOFSYNC: Got Promote message for non existent building(%d)!", message.building);
    return;
  }
  const int16_t rule = static_cast<int16_t>(message.rule);
  if (message.upgraded == kNoInstance) {
    Log().Log("Server     got Promote: %4d", message.building);
    GrantUpgrade(*building, rule, message.option);
    return;
  }
  Log().Log("Client got Upgrade message: %4d", message.building);
  if (building->Upgrade(rule, message.option, message.upgraded) == kNoInstance)
    Log().Log("OUTOFSYNC: failed to upgrade building (%d) to (%d)!", message.building, message.upgraded);
}

// --- the checks ---------------------------------------------------------------------------------

namespace {

bool IsKind(int32_t kind) { return kind >= BK_LAIR && kind <= BK_DEMONSTONE; }

// The sender's own building, when it exists.
const char* OwnBuildingRefusal(uint32_t sender, int32_t id) {
  const cBuildingInstance* building = netcheck::LivingBuilding(id);
  return building && !netcheck::SpeaksForObject(sender, *building) ? "the building is not the sender's" : nullptr;
}

}  // namespace

const char* RefuseNetMessage(int16_t, uint32_t sender, const cCreateBuildingMessage& m) {
  if (!IsValidInstanceId(m.building)) return "the building's id is out of range";
  if (!netcheck::IsIdOrNone(m.parent)) return "the parent's id is out of range";
  if (!IsKind(m.kind)) return "the kind is unknown";
  if (!netcheck::IsSide(m.side)) return "the side is out of range";
  if (!netcheck::IsBuildingType(m.type, m.kind)) return "the type is no building type of that kind";
  if (!netcheck::OnMap(m.cell)) return "a cell lies off the map";
  if (!std::isfinite(m.heading)) return "the heading is not a number";
  if (m.time < -1) return "the time lies before the level's start";
  if (!netcheck::WithinPeersClock(m.time)) return "the building is dated past any peer's clock";
  // Stones come from the host's scatter alone.
  if (m.kind == BK_DEMONSTONE && !netcheck::FromHost(sender)) return "only the host makes demonstones";
  return netcheck::SpeaksFor(sender, m.side) ? nullptr : "the side is not the sender's";
}

const char* RefuseNetMessage(int16_t, uint32_t sender, const cAddTechMessage& m) {
  if (!netcheck::IsPlayerSide(m.side)) return "the side is out of range";
  if (!cTechManager::GetInstance()->GetTechById(m.tech)) return "the tech is unknown";
  return netcheck::SpeaksFor(sender, m.side) ? nullptr : "the side is not the sender's";
}

const char* RefuseNetMessage(int16_t, uint32_t sender, const cDestroyBuildingMessage& m) {
  if (m.request > 1) return "the request flag is neither on nor off";
  if (m.request == 0 && m.time < 0) return "the host's word carries no game time";
  if (!IsValidInstanceId(m.building)) return "the building's id is out of range";
  if (!netcheck::IsIdOrNone(m.parent)) return "the parent's id is out of range";
  if (!IsKind(m.kind)) return "the kind is unknown";
  if (!netcheck::IsSide(m.side)) return "the side is out of range";
  if (!netcheck::OnMap(m.cell)) return "a cell lies off the map";
  if (m.request == 0 && !netcheck::FromHost(sender)) return "a building is pulled down at the host's word only";
  return OwnBuildingRefusal(sender, m.building);
}

// Chests come from the host's spawner alone.
const char* RefuseNetMessage(int16_t, uint32_t sender, const cCreateChestMessage& m) {
  if (!IsValidInstanceId(m.chest)) return "the chest's id is out of range";
  if (!netcheck::IsSide(m.side)) return "the side is out of range";
  if (!netcheck::OnMap(m.cell)) return "a cell lies off the map";
  return netcheck::FromHost(sender) ? nullptr : "only the host makes chests";
}

const char* RefuseNetMessage(int16_t, uint32_t sender, const cUpgradeMessage& m) {
  if (!IsValidInstanceId(m.building)) return "the building's id is out of range";
  if (m.rule < 0 || m.rule > INT16_MAX) return "the rule is out of range";
  if (m.option < 0) return "the option is below 0";
  if (!netcheck::IsIdOrNone(m.upgraded)) return "the new building's id is out of range";
  if (m.upgraded != kNoInstance && !netcheck::FromHost(sender)) return "a building is upgraded by the host only";
  return OwnBuildingRefusal(sender, m.building);
}
