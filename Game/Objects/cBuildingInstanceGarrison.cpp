// The armies a building holds off the map, weighed against its capacity, and the diplomatic
// agents that wait inside it per side.
#include <algorithm>
#include <cmath>

#include "Game/GameData/cActiveObjectManager.h"
#include "Game/GameData/cArmy.h"
#include "Game/Map/cMapGrid.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Multiplayer/NetMessageHandlers.h"
#include "Game/Multiplayer/NetMessages.h"
#include "Game/Multiplayer/cDirectPlayPeer.h"
#include "Game/Multiplayer/cHostOutbox.h"
#include "Game/Multiplayer/cNetPlayer.h"
#include "Game/Objects/BuildingMessages.h"
#include "Game/Objects/ObjectsMessages.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/Multiplayer/cMultiplayerManager.h"
#include "Game/Objects/cObjectListener.h"
#include "Game/Objects/BuildingLookup.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Armies/UnitGroupManager.h"
#include "Game/Displays/cMapObjectDisplay.h"
#include "Game/Scenario/StartupLogLine.h"
#include "Game/Scenario/GameMode.h"

namespace {

// Bounds the loop in ClearGarrison, which could otherwise meet the same army at the head of the
// group again and again.
const int kMaxClearAttempts = 1000;
const int16_t kSiteAgentsId = 368;

// A type that cannot be found counts as not large, and so weighs 1.
bool IsLarge(int16_t typeId) {
  const cArmy* type = cActiveObjectManager::GetInstance()->GetArmyType(typeId);
  return type && type->m_large != 0;
}

int32_t ClassOfType(int16_t typeId) {
  const cMapObjectActive* type =
      dynamic_cast<const cMapObjectActive*>(cActiveObjectManager::GetInstance()->GetTypeById(typeId));
  // Only the low byte of the class field is compared with the class constants, here as in
  // CanGarrison. A type that is missing or not an active object gives 0.
  return type ? (type->m_stats.m_class & 0xFF) : 0;
}

}  // namespace

// The building's own bonus is added to the type's figure; without a type the bonus alone counts.
int16_t cBuildingInstance::GetGarrisonCapacity() const {
  const cBuilding* type = GetBuildingType();
  return static_cast<int16_t>(m_garrisonBonus + (type ? type->m_values.garrison : 0));
}

namespace {
// Portals and sites take no siege engines.
bool ClassRefused(int32_t kind, int32_t armyClass) {
  return (kind == BK_PORTAL || kind == BK_SITE) && armyClass == CLASS_SIEGE;
}
// A site counts heads, while elsewhere a large army takes four places. With capacity 10, two large
// armies use 8 and leave room for two small ones. The same weight must come out on entering and on
// leaving, or m_garrisonLoad would drift.
int32_t WeightIn(int32_t kind, int16_t typeId) { return kind == BK_SITE ? 1 : (IsLarge(typeId) ? 4 : 1); }
}  // namespace

// Asks without changing anything. With capacity 10 and load 7, a large army would make 11 and is
// refused, while a small one makes 8 and fits.
bool cBuildingInstance::CanGarrison(const cMapObjectActiveInstance* army) const {
  if (!army || !m_complete) return false;
  if (ClassRefused(m_kind, army->m_stats.m_class & 0xFF)) return false;
  return GetGarrisonCapacity() >= m_garrisonLoad + WeightIn(m_kind, army->m_typeId);
}

// The same question for armies known only by type and number, so that no instance has to exist
// yet. The whole number must fit at once: three large ones need 12 free places outside a site.
bool cBuildingInstance::CanGarrisonType(int16_t typeId, int16_t count) const {
  if (!m_complete || ClassRefused(m_kind, ClassOfType(typeId))) return false;
  const int32_t load = m_kind == BK_SITE ? count : WeightIn(m_kind, typeId) * count;
  return GetGarrisonCapacity() >= m_garrisonLoad + load;
}

// Takes the army off the map and into the building's group. Only capacity is tested here; whether
// the building is complete and the class is accepted is for CanGarrison to answer beforehand.
void cBuildingInstance::GarrisonUnit(int32_t armyId) {
  cArmyInstance* army = dynamic_cast<cArmyInstance*>(building_lookup::ObjectById(armyId));
  if (!army) return;
  const int32_t weight = WeightIn(m_kind, army->m_typeId);
  if (GetGarrisonCapacity() < m_garrisonLoad + weight) return;
  UnitGroupManager* groups = UnitGroupManager::GetInstance();
  // The group is made for the first army and deleted by LeaveGarrison with the last, so -1 means
  // that nobody is inside.
  if (m_garrisonGroup == -1) m_garrisonGroup = groups->NewGroup();
  UnitGroup* group = m_garrisonGroup == -1 ? nullptr : groups->GetGroup(m_garrisonGroup);
  // Without a group to hold it the army stays where it is.
  if (!group) return;
  // This link is what LeaveGarrison checks before it lets an army go, so it is set together with
  // the membership.
  army->m_garrisonBuildingId = m_id;
  // In id order: each machine sees the armies of different senders come in its own order.
  group->AddUnitInIdOrder(armyId);
  ++m_garrisonCount;
  m_garrisonLoad = static_cast<int16_t>(m_garrisonLoad + weight);
  // The scripts run when count and load already include the army, but before it is taken from the
  // map.
  building_lookup::RunBuildingScripts(this, cBuildingEventScripts::ON_GARRISON, m_id, armyId, 0, 2);
  army->RemoveFromMap();
  if (m_selected && cGameMode::Get().IsRunningGame()) cObjectListeners::SelectionChanged();
}

// The army leaves through the door, at a free cell that GetExitCell finds.
void cBuildingInstance::UngarrisonUnit(int32_t armyId) { LeaveGarrison(armyId, true); }

// The army leaves the group and the counts but is not put on the map, so its place is left to the
// caller.
void cBuildingInstance::ReleaseFromGarrison(int32_t armyId) { LeaveGarrison(armyId, false); }

// A given cell is tried first and the door second. An empty cell means that the army leaves
// without being placed, not that the door is used.
void cBuildingInstance::LeaveGarrisonAt(int32_t armyId, GridPos cell) { LeaveGarrison(armyId, !cell.IsNone(), cell); }

// The shared way out for the three methods above. It undoes what GarrisonUnit set up: the link,
// the group membership, the count and the load. An army that is not linked to this building is
// ignored, so a repeated call takes nothing off twice.
void cBuildingInstance::LeaveGarrison(int32_t armyId, bool stepOut, GridPos at) {
  if (m_garrisonGroup == -1) return;
  cArmyInstance* army = dynamic_cast<cArmyInstance*>(building_lookup::ObjectById(armyId));
  if (!army || army->m_garrisonBuildingId != m_id) return;
  army->m_garrisonBuildingId = -1;
  if (UnitGroup* group = UnitGroupManager::GetInstance()->GetGroup(m_garrisonGroup)) group->RemoveUnit(armyId);
  // The host's cell, or one by the door; where this machine holds the host's cell taken, the army
  // stands by the door until the host's next word of it.
  GridPos cell;
  // The door is tried only if no cell was given or the given one refused the army. The added 1
  // makes even an army of radius 0 use the free cell search in GetExitCell. If that finds nothing,
  // the army is still out of the garrison but has no new place.
  if (stepOut && (at.IsNone() || !army->PlaceAtCell(at, 1)) &&
      GetExitCell(static_cast<int16_t>(army->GetRadius() + 1), &cell))
    army->PlaceAtCell(cell, 1);
  --m_garrisonCount;
  m_garrisonLoad = static_cast<int16_t>(m_garrisonLoad - WeightIn(m_kind, army->m_typeId));
  building_lookup::RunBuildingScripts(this, cBuildingEventScripts::ON_UNGARRISON, m_id, armyId, 0, 2);
  // The group goes only after the scripts have run, so they still find it when the last army
  // leaves.
  if (m_garrisonCount == 0) {
    UnitGroupManager::GetInstance()->DeleteGroup(m_garrisonGroup);
    m_garrisonGroup = -1;
  }
  if (m_selected && cGameMode::Get().IsRunningGame()) cObjectListeners::SelectionChanged();
}

// Sends out the armies one by one from the head of the group and tells the other machines where
// each one stands. UngarrisonUnit deletes the group with the last army, which is why the loop
// tests the group id again on every round.
void cBuildingInstance::ClearGarrison() {
  if (m_garrisonGroup == -1) return;
  int attempts = 0;
  while (m_garrisonCount > 0 && m_garrisonGroup != -1) {
    UnitGroup* group = UnitGroupManager::GetInstance()->GetGroup(m_garrisonGroup);
    if (!group || group->GetCount() <= 0) break;
    // UngarrisonUnit does nothing for an army whose link names another building, and the same army
    // would then stay first. The limit ends the loop in that case.
    if (++attempts > kMaxClearAttempts) {
      StartupLogLine("WARNING: couldnt clear garrison.\n");
      return;
    }
    if (cArmyInstance* first = group->GetUnit(0)) {
      UngarrisonUnit(first->m_id);
      // An army that found no room is reported with an empty cell instead of a position it does
      // not have.
      ObjectsMessages::TellLeft(first->m_id, first->IsOnMap() ? first->m_gridPos : GridPos(),
                                building_lookup::GameNow());
    } else
      group->RemoveAt(0);
  }
}

int32_t cBuildingInstance::CountGarrisonedOfType(int16_t typeId) const {
  if (m_garrisonGroup == -1) return 0;
  const UnitGroup* group = UnitGroupManager::GetInstance()->GetGroup(m_garrisonGroup);
  if (!group) return 0;
  int32_t n = 0;
  // The smaller of the two counts bounds the loop, so the group is not read past its end should
  // they differ.
  const int16_t members = std::min<int16_t>(m_garrisonCount, group->GetCount());
  for (int16_t i = 0; i < members; ++i) {
    const cArmyInstance* army = group->GetUnit(i);
    if (army && army->m_typeId == typeId) ++n;
  }
  return n;
}

// Looks for one of this building's cells in a square around the army, so touching at a corner is
// enough. The building's footprint need not be known, as each map cell names the building on it.
bool cBuildingInstance::IsUnitAdjacent(int32_t armyId) const {
  // Ids are whole 32-bit numbers here: only a negative one names no army.
  if (armyId < 0) return false;
  const cMapObjectActiveInstance* army = building_lookup::ObjectById(armyId);
  if (!army) return false;
  const float radius = army->m_display ? army->m_display->GetRadius() : 0.0f;
  // Adding 1.5 before cutting the fraction reaches at least one cell past the army: radius 0 gives
  // 1, a square of three by three cells, and radius 1 gives 2.
  const int32_t d = static_cast<int32_t>(radius + 1.5f);
  cMapSystem* map = cMapSystem::GetInstance();
  // The square is cut at the map's edges, so an army at x 0 with reach 1 looks at columns 0 and 1
  // only.
  const int32_t x0 = std::max(0, army->m_gridPos.x - d),
                x1 = std::min<int32_t>(map->m_width - 1, army->m_gridPos.x + d);
  const int32_t y0 = std::max(0, army->m_gridPos.y - d),
                y1 = std::min<int32_t>(map->m_height - 1, army->m_gridPos.y + d);
  for (int32_t y = y0; y <= y1; ++y)
    for (int32_t x = x0; x <= x1; ++x) {
      const cMapGrid* cell = map->GetGrid(static_cast<int16_t>(x), static_cast<int16_t>(y));
      if (cell && cell->m_building == this) return true;
    }
  return false;
}

namespace {
// Indexed by agent kind, and so in the same order as the counts in AgentsInside.
const char* const kAgentTypeNames[3] = {"ambassador", "spy", "succubus"};

// The agent kind's army type and the area it needs to stand; type -1 when the data lacks it.
int16_t AgentType(int16_t kind, int16_t* radius) {
  const int16_t typeId = cActiveObjectManager::GetInstance()->GetTypeId(kAgentTypeNames[kind]);
  const cMapObjectActive* type =
      typeId >= 0 ? dynamic_cast<const cMapObjectActive*>(cActiveObjectManager::GetInstance()->GetTypeById(typeId))
                  : nullptr;
  // Without a type or display the size counts as 0, and the added 1 still gives a search radius
  // that GetExitCell treats as a search.
  cMapObjectDisplay* display = type ? type->m_display : nullptr;
  *radius = static_cast<int16_t>((display ? static_cast<int32_t>(display->GetRadius()) : 0) + 1);
  return typeId;
}

// Every other machine learns the side's new count of that kind here.
void SendAgentCount(int16_t side, InstanceId site, int16_t kind, int32_t count) {
  cSiteAgentsMessage message;
  message.side = side;
  message.site = site;
  message.kind = kind;
  // The message holds 16 bits, so a larger count is capped instead of wrapping into a negative
  // one.
  message.count = static_cast<int16_t>(std::min<int32_t>(count, INT16_MAX));
  uint8_t payload[cSiteAgentsMessage::SIZE];
  EncodeNet(message, payload);
  cMultiplayerManager::GetInstance()->Send(0, kSiteAgentsId, payload, cSiteAgentsMessage::SIZE, nullptr, true, false,
                                           false);
}
}  // namespace

// Gives the array of counts for one kind, to be indexed by side. A kind outside 0 to 2 gives null;
// the side is not known here, so the caller has to check it.
int32_t* cBuildingInstance::AgentsInside(int16_t kind) {
  int32_t* const counts[3] = {m_ambassadorsInside, m_spiesInside, m_succubiInside};
  return kind >= 0 && kind < 3 ? counts[kind] : nullptr;
}

int32_t cBuildingInstance::ReleaseAgents(int16_t side) {
  // The agents leave as new armies, which the host makes and tells everyone of.
  if (side < 0 || side > 7 || !cHostOutbox::Level().Decides()) return 0;
  int32_t placed = 0;
  for (int16_t kind = 0; kind < 3; ++kind) {
    int32_t& waiting = AgentsInside(kind)[side];
    int16_t radius = 0;
    const int16_t typeId = AgentType(kind, &radius);
    // An agent that cannot get out now waits inside for a later release rather than being
    // tried again and again in this one.
    while (waiting > 0 && typeId >= 0) {
      // A failed search or creation ends only this kind's loop, and the next kind is still tried.
      // The count drops only after the army exists, so a failure loses no agent.
      GridPos cell;
      if (!GetExitCell(radius, &cell)) break;
      if (!cActiveObjectInstanceManager::GetInstance()->CreateArmyAt(typeId, side, cell, 1)) break;
      ++placed;
      --waiting;
    }
    waiting = std::max<int32_t>(0, waiting);
    // Sent for each kind even if nobody left. It carries the count itself and not a difference, so
    // the receiver can simply store it.
    SendAgentCount(side, m_id, kind, waiting);
  }
  return placed;
}

// Takes out one agent and puts it near the building's own cell, not at the exit. Null does not
// always mean that nobody was inside, since the agent may have been spent without finding a place.
cArmyInstance* cBuildingInstance::WithdrawAgent(int16_t side, int16_t kind) {
  int32_t* inside = side >= 0 && side <= 7 ? AgentsInside(kind) : nullptr;
  if (!inside || inside[side] < 1) return nullptr;
  // The count is lowered and sent before a cell is looked for, so the other machines learn of it
  // whatever happens afterwards.
  --inside[side];
  SendAgentCount(side, m_id, kind, inside[side]);
  int16_t radius = 0;
  const int16_t typeId = AgentType(kind, &radius);
  if (typeId < 0 || !cMapSystem::GetInstance()) return nullptr;
  GridPos cell;
  cMapSystem::GetInstance()->GetFreeLocation(&cell, m_gridPos, radius, kAgentSearchRadius);
  // No free cell near the building: the agent is gone from it all the same, as no one waits.
  if (cell.x < 0 || cell.y < 0) return nullptr;
  return cActiveObjectInstanceManager::GetInstance()->CreateArmyAt(typeId, side, cell, 1);
}

// --- The agents' message -----------------------------------------------------------------------

namespace {
const int32_t kMostAgentsInside = 10;

// The host, or the player who plays that side.
bool SpeaksFor(uint32_t sender, int16_t side) {
  const cNetPlayer* host = cDirectPlayPeer::GetInstance()->GetHostPlayer();
  if (host && host->m_Id == sender) return true;
  const cGameSide* record = cGameScenarioData::SideInGame(side);
  // The test for -1 comes before the cast, because -1 would turn into the largest unsigned number
  // and could equal a sender's id.
  return record && record->m_playerId != -1 && static_cast<uint32_t>(record->m_playerId) == sender;
}
}  // namespace

// Null means that the message is accepted; otherwise the text gives the reason. The ranges are
// tested first, so the side keeps its value when it is narrowed for SpeaksFor.
const char* RefuseSiteAgents(uint32_t sender, const cSiteAgentsMessage& message) {
  if (message.side < 0 || message.side > 7 || message.kind < 0 || message.kind > 2) return "no such side or agent";
  if (!building_lookup::BuildingById(message.site)) return "no such building";
  if (!SpeaksFor(sender, static_cast<int16_t>(message.side))) return "the sender does not play that side";
  return nullptr;
}

void HandleNetMessage(int16_t, uint32_t, const cSiteAgentsMessage& message) {
  cBuildingInstance* building = building_lookup::BuildingById(message.site);
  if (!building || message.side < 0 || message.side > 7) return;
  int32_t* counts = building->AgentsInside(message.kind);
  if (!counts) return;
  // The count replaces the old one, so receiving the same message twice changes nothing more. It
  // is held between 0 and 10: 25 is stored as 10 and -3 as 0.
  counts[message.side] = std::max<int32_t>(0, std::min<int32_t>(kMostAgentsInside, message.count));
}
