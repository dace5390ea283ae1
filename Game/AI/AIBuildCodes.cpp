/*
 * Resolves build codes to building types, counts and costs, and carries out attachments and
 * upgrades for a side. A request by code runs from AIBuildByCode through FindAIBuildingOwner,
 * which picks the owner and the type, to AIPlaceAttachment, which repeats the room check, pays,
 * creates, places and announces. CanAttachType is the shared gate for both steps. Upgrades take a
 * shorter path: the rule and the stock are checked, then the upgrade is sent. The state lives in
 * the instance table and the side records, so buildings are named by id and looked up again
 * wherever they may have gone.
 */
#include "Game/AI/AIBuildCodes.h"

#include <cmath>

#include "Engine/ar3d/Actor.h"
#include "Game/AI/AISideLists.h"
#include "Game/GameData/cActiveObjectManager.h"
#include "Game/GameData/cBuilding.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Multiplayer/SendToAll.h"
#include "Game/Multiplayer/cHostOutbox.h"
#include "Game/Objects/BuildingMessages.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Displays/cBuildingDisplay.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Objects/cListManager.h"
#include "Game/Rules/cStatisticsManager.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameSide.h"
#include "Platform/win32/CRuntime.h"

cBuildingInstance* AIBuildingById(int32_t id) {
  if (!IsValidInstanceId(id)) return nullptr;
  // The cast gives null for a null pointer as well, so callers can't tell a missing object from
  // one of another class.
  return dynamic_cast<cBuildingInstance*>(cActiveObjectInstanceManager::GetInstance()->GetObject(id));
}

const cBuilding* AIBuildingType(int32_t typeId) {
  // The range is tested before narrowing: 67677 would otherwise wrap to 2141 and find an unrelated
  // type.
  if (typeId < 0 || typeId > INT16_MAX) return nullptr;
  return dynamic_cast<const cBuilding*>(cActiveObjectManager::GetInstance()->GetTypeById(static_cast<int16_t>(typeId)));
}

namespace {

// An unknown type, -1 included, gives default amounts instead of an error, so GetAIBuildCodeCost
// can pass on an unresolved code.
cResourceAmounts TypeCost(int32_t typeId) {
  const cBuilding* type = AIBuildingType(typeId);
  return type ? type->m_stats.m_cost : cResourceAmounts();
}

using ailists::ForEachBuildingOf;

cBuildingInstance* FirstOfKind(int32_t side, int32_t kind) {
  cBuildingInstance* first = nullptr;
  ForEachBuildingOf(side, [&](cBuildingInstance& building) {
    // The callback has no way to end the walk, so the test on `first` keeps later matches from
    // replacing the earliest one.
    if (!first && building.m_kind == kind) first = &building;
  });
  return first;
}

// The "AiData" key behind a code that an owner's type names.
int16_t KeyedId(const cBuildingAiIds& ids, int32_t code) {
  switch (code) {
    case AI_CODE_MINE: return ids.mine;
    case AI_CODE_FARM: return ids.farm;
    case AI_CODE_MAIN_PORTAL: return ids.mportal;
    case AI_CODE_BARRACKS: return ids.barracks;
    case AI_CODE_TOWER: return ids.tower;
    case AI_CODE_FORGE: return ids.forge;
    case AI_CODE_STABLE: return ids.stable;
    case AI_CODE_TEMPLE: return ids.temple;
    case AI_CODE_TOMB: return ids.tomb;
    case AI_CODE_GATE1: return ids.gate1;
    // Codes 14 and 15 have no enumerators of their own and are written as offsets from 13.
    case AI_CODE_GATE1 + 1: return ids.gate2;
    case AI_CODE_GATE1 + 2: return ids.gate3;
    case AI_CODE_GATE4: return ids.gate4;
    // The portal codes 3 to 5 end here too; GetAIBuildCodeTypeId answers them before it asks for a
    // key.
    default: return -1;
  }
}

bool IsPortalCode(int32_t code) { return code >= AI_CODE_PORTAL_A && code <= AI_CODE_PORTAL_C; }
// Relies on the codes 7 to 12 staying contiguous; a new code put between them would count as a
// city code.
bool IsCityCode(int32_t code) { return code >= AI_CODE_BARRACKS && code <= AI_CODE_TOMB; }

// Which owners a code counts under, and the kind of attachment.
bool OwnerKindMatches(int32_t code, int32_t kind) {
  if (code == AI_CODE_MINE || code == AI_CODE_FARM) return kind == BK_CITY || kind == BK_VILLAGE;
  if (IsPortalCode(code) || code == AI_CODE_MAIN_PORTAL) return kind == BK_LAIR;
  if (IsCityCode(code)) return kind == BK_CITY;
  // Gate codes match no owner kind, so the side-wide counts give 0 for them. Gates are counted per
  // lair with CountAttachedByCode.
  return false;
}

// The result is the first index into m_productionOptions: 1 for a demon side, 0 otherwise.
int32_t RaceOf(int32_t side) { return cStatisticsManager::IsDemonSide(side) ? 1 : 0; }

bool SideExists(int32_t side) {
  return side >= 0 && side <= INT16_MAX &&
         cGameScenarioData::GetInstance()->GetGameSide(static_cast<int16_t>(side)) != nullptr;
}

// Points into the side's own record, so a change through it changes the side's money at once. Null
// when the side doesn't exist.
cResourceAmounts* SideStock(int32_t side) {
  cGameSide* record =
      SideExists(side) ? cGameScenarioData::GetInstance()->GetGameSide(static_cast<int16_t>(side)) : nullptr;
  return record ? &record->m_resources : nullptr;
}

// The owner's id and the new building's id, then 0, to one attachment script.
void CallAttachScript(const ScriptCall& script, int32_t ownerId, int32_t newId) {
  if (script.IsEmpty()) return;
  // The copy is what runs: the script may destroy the building that holds the referenced slot, and
  // a call object living there would go with it.
  ScriptCall call = script;
  call.Call(ScriptValue(static_cast<double>(ownerId)), ScriptValue(static_cast<double>(newId)), ScriptValue(0.0));
}

}  // namespace

int16_t GetAIBuildCodeTypeId(const cBuildingInstance* building, int32_t code) {
  if (!building) return -1;
  // Portal types are fixed and don't depend on the owner's keys: code 4 gives index 1, type 2142.
  // A building is still required by the test above.
  if (IsPortalCode(code)) return kAIPortalTypes[code - AI_CODE_PORTAL_A];
  const cBuilding* type = building->GetBuildingType();
  return type ? KeyedId(type->m_aiIds, code) : -1;
}

int32_t CountAttachedByCode(int32_t code, int32_t buildingId) {
  const cBuildingInstance* building = AIBuildingById(buildingId);
  // A null building gives -1 here, and that alone keeps the last line from dereferencing it.
  const int16_t type = GetAIBuildCodeTypeId(building, code);
  // A key the owner lacks matches nothing, not the attachments whose type is unknown.
  return type < 0 ? 0 : building->CountAttachedOfType(type);
}

int32_t CountRemovableAttachedByCode(const cBuildingInstance* building, int32_t code) {
  const int16_t type = GetAIBuildCodeTypeId(building, code);
  // This also covers a null building, whose type is -1, before its attachment list is read.
  if (type < 0) return 0;
  int32_t count = 0;
  for (InstanceId id : building->m_attached) {
    const cBuildingInstance* child = AIBuildingById(id);
    // An id in the list may no longer resolve, hence the null test. The rest leaves out dead
    // children, those without a cell on the map and those the owner may not destroy.
    if (child && child->m_typeId == type && child->m_alive && !child->m_gridPos.IsNone() &&
        child->m_destructibleByOwner)
      ++count;
  }
  return count;
}

int32_t CountAIBuildings(int32_t side, int32_t code) {
  // Attachments are looked for by their own kind first: codes 3 to 6 are portals, the others
  // sites.
  const int32_t kind = IsPortalCode(code) || code == AI_CODE_MAIN_PORTAL ? BK_PORTAL : BK_SITE;
  int32_t count = 0;
  ForEachBuildingOf(side, [&](cBuildingInstance& building) {
    if (building.m_kind != kind) return;
    // The type is resolved against each building's own parent, because the same code can mean
    // different type ids under two owners. A building without a parent is not counted.
    const cBuildingInstance* parent = AIBuildingById(building.m_parent);
    if (!parent || !OwnerKindMatches(code, parent->m_kind)) return;
    const int16_t type = GetAIBuildCodeTypeId(parent, code);
    if (type >= 0 && building.m_typeId == type) ++count;
  });
  return count;
}

int32_t CountAIBuildingsInProduction(int32_t side, int32_t code) {
  // A temple or tomb in production is reported as 0, whatever the production lists hold.
  if (code == AI_CODE_TEMPLE || code == AI_CODE_TOMB) return 0;
  int32_t count = 0;
  ForEachBuildingOf(side, [&](cBuildingInstance& building) {
    // Here the walk visits the possible owners and reads their production lists, whereas
    // CountAIBuildings visits the finished attachments and asks for their parents.
    if (!OwnerKindMatches(code, building.m_kind)) return;
    const int16_t type = GetAIBuildCodeTypeId(&building, code);
    if (type < 0) return;
    for (int16_t i = 0; i < building.m_production.GetItemCount(); ++i)
      if (building.m_production.GetItem(i)->id == type) ++count;
  });
  return count;
}

cResourceAmounts GetAIBuildCodeCost(int32_t code, int32_t side, int32_t buildingId) {
  // Portal costs need neither side nor building, so callers may pass -1 for both.
  if (IsPortalCode(code)) return TypeCost(kAIPortalTypes[code - AI_CODE_PORTAL_A]);
  // Stays null for mines, farms and codes outside the ranges below, which then get default
  // amounts. The planners supply their own amounts for mines and farms.
  const cBuildingInstance* owner = nullptr;
  if (code == AI_CODE_MAIN_PORTAL)
    owner = FirstOfKind(side, BK_LAIR);
  else if (IsCityCode(code))
    owner = FirstOfKind(side, BK_CITY);
  else if (code >= AI_CODE_GATE1 && code <= AI_CODE_GATE4)
    owner = IsValidInstanceId(buildingId) ? AIBuildingById(buildingId) : FirstOfKind(side, BK_LAIR);
  // This is the cost held by the type. AIPlaceAttachment charges the cost in the owner's
  // production option, so this figure serves planning and not payment.
  return TypeCost(GetAIBuildCodeTypeId(owner, code));
}

// The order of the tests gives the answer its meaning: -1 comes last, so it says the type is
// offered and under its limit, and only the building's total room is lacking. Pulling down another
// attachment can help then, but not after a 0.
int32_t CanAttachType(cBuildingInstance* building, int32_t typeId, int32_t race) {
  // `race` is used as an array index below, so it has to be checked first.
  if (!building || race < 0 || race >= cBuildingInstance::kRaces || !building->m_attachReady) return 0;
  const ProductionOption* option = nullptr;
  for (const ProductionOption& candidate : building->m_productionOptions[race][1])
    if (candidate.id == typeId) {
      option = &candidate;
      break;
    }
  if (!option) return 0;
  // With a limit of 2 and two attached the answer is 0 even if the building has room for other
  // types.
  if (building->CountAttachedOfType(typeId) >= static_cast<int32_t>(option->limit)) return 0;
  return building->CanAttachMore() ? 1 : -1;
}

cBuildingInstance* FindAIBuildingOwner(int32_t side, int32_t code, int32_t buildingId, int16_t* outType,
                                       bool citiesExcluded) {
  const int32_t race = RaceOf(side);
  // A negative id searches the side's buildings in list order. Otherwise only the named building
  // is considered and `citiesExcluded` plays no part.
  if (buildingId < 0) {
    cBuildingInstance* found = nullptr;
    ForEachBuildingOf(side, [&](cBuildingInstance& building) {
      if (found) return;
      const int32_t kind = building.m_kind;
      const bool qualifies = code == AI_CODE_MAIN_PORTAL
                                 ? kind == BK_LAIR
                                 : kind == BK_VILLAGE || kind == BK_LAIR || (kind == BK_CITY && !citiesExcluded);
      const int16_t type = qualifies ? GetAIBuildCodeTypeId(&building, code) : -1;
      if (type < 0) return;
      // Written before the room check, so it may hold a type even when null is returned. Once a
      // building is found the walk changes nothing more, and the type belongs to that building.
      if (outType) *outType = type;
      // The search accepts only a building with room now; the full ones that could pull something
      // down are considered only when named by id.
      if (CanAttachType(&building, type, race) == 1) found = &building;
    });
    return found;
  }
  cBuildingInstance* building = AIBuildingById(buildingId);
  if (!building || building->m_side != side) return nullptr;
  const int16_t type = GetAIBuildCodeTypeId(building, code);
  if (type < 0) return nullptr;
  if (outType) *outType = type;
  const int32_t room = CanAttachType(building, type, race);
  if (room == 1) return building;
  if (room == 0) return nullptr;
  // A full building may still make room by pulling down a lesser attachment.
  if (code == AI_CODE_FARM) return CountRemovableAttachedByCode(building, AI_CODE_MINE) > 0 ? building : nullptr;
  // Either a farm or a mine will do, but only for a side that isn't a demon side. Nothing is
  // pulled down here: the caller has to free the slot first, since AIPlaceAttachment refuses a
  // full building.
  if (code > AI_CODE_FARM && race == 0 &&
      (CountRemovableAttachedByCode(building, AI_CODE_FARM) > 0 ||
       CountRemovableAttachedByCode(building, AI_CODE_MINE) > 0))
    return building;
  return nullptr;
}

GridPos SearchAttachmentRings(GridPos centre, const cBuilding* type) {
  GridPos found;
  if (!type) return found;
  ForEachRingCell(centre, [&](int32_t x, int32_t y) {
    // Rings reach 30 cells from the centre, so a coordinate can leave the 16-bit range; narrowed,
    // 32768 would become -32768. False skips the cell and goes on.
    if (x < INT16_MIN || x > INT16_MAX || y < INT16_MIN || y > INT16_MAX) return false;
    const int16_t cx = static_cast<int16_t>(x), cy = static_cast<int16_t>(y);
    if (!type->canPlaceBuilding(cx, cy, -1.0f, 0.0f, false)) return false;
    found = GridPos(cx, cy);
    return true;
  });
  return found;
}

GridPos AttachmentCentre(GridPos cell, int32_t radius, int32_t offsetX, int32_t offsetY, double heading, bool front) {
  const cMapSystem* map = cMapSystem::GetInstance();
  // Without an offset there is no direction to normalise: the search stays on the building.
  if ((offsetX == 0 && offsetY == 0) || !map || !std::isfinite(heading)) return cell;
  // Turns the offset by the heading, a plain rotation about the origin.
  const double dx = offsetX * std::cos(heading) - offsetY * std::sin(heading);
  const double dy = offsetX * std::sin(heading) + offsetY * std::cos(heading);
  // Dividing by the offset's length leaves only its direction. With radius 3, offset (0, 40) and
  // heading 0, the target lies 5 cells along y; an offset of (0, 10) gives the same point.
  const double reach = (radius + 2) * static_cast<double>(kCellSize) / std::sqrt(dx * dx + dy * dy);
  const double sign = front ? 1.0 : -1.0;
  const D3DVECTOR at = map->GetCellWorldPosition(cell);
  const double tx = at.x + sign * dx * reach, ty = at.y + sign * dy * reach;
  // Converting a double beyond the integer's range is undefined, so this comes before the casts.
  // The negated form also turns away NaN, for which each comparison is false.
  if (!(std::fabs(tx) < 1e9 && std::fabs(ty) < 1e9)) return cell;
  const int64_t cx = static_cast<int64_t>(tx) / kCellSize, cy = static_cast<int64_t>(ty) / kCellSize;
  // Truncation brings -59..-1 to cell 0: a target left of or above the map is off it all the same.
  if (tx < 0 || ty < 0 || cx >= map->m_width || cy >= map->m_height) return cell;
  return GridPos(static_cast<int16_t>(cx), static_cast<int16_t>(cy));
}

GridPos AttachmentCentreOf(const cBuildingInstance& building, const cBuilding& type) {
  // Without a building display both stay 0, and AttachmentCentre then returns the building's own
  // cell.
  int32_t ox = 0, oy = 0;
  if (const cBuildingDisplay* display = dynamic_cast<const cBuildingDisplay*>(building.m_display))
    display->GetAttachmentOffset(&ox, &oy);
  // The actor's heading wins over the stored one; AIPlaceAttachment makes the same choice for the
  // new building.
  const double heading = building.m_actor ? building.m_actor->get_heading() : building.m_heading;
  return AttachmentCentre(building.m_gridPos, building.GetRadius(), ox, oy, heading, type.IsFrontAttachment());
}

GridPos FindAttachmentPlacement(const cBuildingInstance* building, const cBuilding* type) {
  if (!building || !type) return GridPos();
  return SearchAttachmentRings(AttachmentCentreOf(*building, *type), type);
}

// Everything that can be refused beforehand, the site included, is checked before the money is
// taken. After that only creation or placement can fail, and both lead to the refund.
AIBuildResult AIPlaceAttachment(int32_t side, int32_t typeId, int32_t buildingId) {
  cBuildingInstance* owner = AIBuildingById(buildingId);
  if (!owner) return AI_BUILD_NO_OWNER;
  const cBuilding* type = AIBuildingType(typeId);
  if (!type) return AI_BUILD_NOT_BUILDING;
  // Only portals and sites are attachments: anything else would be paid for and never made.
  if (type->m_buildingKind != BK_PORTAL && type->m_buildingKind != BK_SITE) return AI_BUILD_FAILED;
  const ProductionOption* option = owner->FindProductionOption(1, typeId);
  if (!option) return AI_BUILD_NO_OWNER;
  cResourceAmounts* stock = SideStock(side);
  if (!stock) return AI_BUILD_FAILED;
  // A copy, so the refund equals the charge.
  const cResourceAmounts cost = option->cost;
  if (!stock->CanAfford(cost)) return AI_BUILD_UNAFFORDABLE;
  // A full building (-1) is refused here as well, not only a type that isn't allowed.
  if (CanAttachType(owner, typeId, RaceOf(side)) != 1) return AI_BUILD_NO_OWNER;
  const GridPos site = FindAttachmentPlacement(owner, type);
  if (site.IsNone()) return AI_BUILD_FAILED;
  *stock -= cost;
  cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  const int16_t side16 = static_cast<int16_t>(side), type16 = static_cast<int16_t>(typeId);
  cBuildingInstance* made = type->m_buildingKind == BK_PORTAL
                                ? static_cast<cBuildingInstance*>(table->CreatePortal(type16, side16, 0))
                                : static_cast<cBuildingInstance*>(table->CreateSite(type16, side16, 0));
  const float heading = owner->m_actor ? owner->m_actor->get_heading() : owner->m_heading;
  if (made) {
    // The heading is set before PlaceAt, so the building is already turned when it is placed.
    made->m_heading = heading;
    if (made->m_actor) made->m_actor->set_heading(heading);
  }
  if (!made || !made->PlaceAt(site.x, site.y)) {
    // Nothing was built: the side keeps its money.
    if (made) table->DeleteObject(made->m_id);
    *stock += cost;
    return AI_BUILD_FAILED;
  }
  // The ids and the cell are saved now because the message below needs them after the scripts,
  // when neither pointer can be relied on.
  const int32_t ownerId = owner->m_id, madeId = made->m_id;
  const GridPos cell = made->m_gridPos;
  owner->AttachBuilding(madeId);
  // A script may destroy either building: each is looked up again afterwards.
  CallAttachScript(owner->m_scripts.m_slots[cBuildingEventScripts::ON_BUILDATTACHMENT], ownerId, madeId);
  owner = AIBuildingById(ownerId);
  // The instance's script runs first, then the one of its type, and the second only if the owner
  // outlived the first.
  if (owner && owner->GetBuildingType())
    CallAttachScript(owner->GetBuildingType()->m_values.scripts.m_slots[cBuildingEventScripts::ON_BUILDATTACHMENT],
                     ownerId, madeId);
  owner = AIBuildingById(ownerId);
  // While this is 0, CanAttachType answers 0 and the planners pass the building over.
  if (owner) owner->m_attachReady = 0;
  // A script removed the new building: the money stays spent, the result is still a success, and
  // no creation is announced.
  if (!AIBuildingById(madeId)) return AI_BUILD_DONE;
  cCreateBuildingMessage created;
  created.kind = type->m_buildingKind;
  created.building = madeId;
  created.parent = ownerId;
  created.type = type16;
  created.side = side16;
  created.cell.x = cell.x;
  created.cell.y = cell.y;
  created.heading = heading;
  created.value = 0;
  created.time = cBuildingInstance::StartTime();
  cHostOutbox::Level().Tell(311, created);
  return AI_BUILD_DONE;
}

AIBuildResult AIBuildByCode(int32_t side, int32_t code, int32_t* buildingId) {
  if (!SideExists(side)) return AI_BUILD_FAILED;
  int16_t type = -1;
  // A null pointer or a negative id asks for a search. The chosen id is written back before
  // placement, so the caller gets it even if the placement then fails.
  cBuildingInstance* owner = FindAIBuildingOwner(side, code, buildingId ? *buildingId : -1, &type, false);
  if (!owner) return AI_BUILD_NO_OWNER;
  if (buildingId) *buildingId = owner->m_id;
  return AIPlaceAttachment(side, type, owner->m_id);
}

AIBuildResult AIUpgradeBuilding(int32_t side, int32_t buildingId, int32_t ruleIndex) {
  if (!SideExists(side)) return AI_BUILD_FAILED;
  cBuildingInstance* building = AIBuildingById(buildingId);
  if (!building || building->m_side != side) return AI_BUILD_NO_OWNER;
  const cBuilding* type = building->GetBuildingType();
  // The index is range-checked before narrowing; a building without a type gives no rule.
  const cUpgradeRule* rule = type && ruleIndex >= 0 && ruleIndex <= INT16_MAX
                                 ? type->GetUpgradeRule(static_cast<int16_t>(side), static_cast<int16_t>(ruleIndex))
                                 : nullptr;
  if (!rule || rule->action == 0) return AI_BUILD_FAILED;
  // SideStock can't be null here, since SideExists has already accepted the side.
  if (!SideStock(side)->CanAfford(rule->cost)) return AI_BUILD_UNAFFORDABLE;
  int16_t target = 0;
  // The test also guards the remainder against a zero divisor; without targets the value sent is
  // 0.
  if (rule->targetCount > 0) {
    // The C runtime's sequence, which every machine of a game draws alike.
    target = static_cast<int16_t>(crt::rand() % rule->targetCount);
  }
  // The stock was only tested, not charged, in this function. AI_BUILD_DONE means the upgrade was
  // sent.
  SendUpgrade(*building, static_cast<int16_t>(ruleIndex), target);
  return AI_BUILD_DONE;
}
