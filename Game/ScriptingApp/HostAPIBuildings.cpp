// The host functions for buildings, production, sides and unit flags: what a building may do,
// what its queue makes, a side's counts, the selection, kind and relation tests, teams, unit
// flags and the level's demonstones.
#include <cstdint>
#include <vector>

#include "Game/GameData/cBuilding.h"
#include "Game/GameData/cObjectTypeStats.h"
#include "Game/GameData/cUpgradeRule.h"
#include "Game/Map/GlobalVisibilityMap.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Objects/cDemonStoneInstance.h"
#include "Game/Objects/cFeatureInstanceManager.h"
#include "Game/Objects/cListManager.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/Scripting/HostAPI.h"
#include "Game/Scripting/HostArgs.h"
#include "Game/ScriptingSim/HostObjects.h"
#include "Game/Session/cScenarioLoader.h"

namespace {

using host_objects::BuildingArg;
using host_objects::ObjectArg;

// Single bits, 17 and 16, of the flag word that HOST_SET_FLAG and HOST_CLEAR_FLAG change, so a
// script can alter what HOST_IS_HUMAN and HOST_IS_DEMON answer.
constexpr uint32_t kMortalFlag = 131072, kDemonFlag = 65536;

// A flag argument set when its low 8 bits are not zero; false when it is no number.
bool ByteFlag(const HostArgs& args, int index, uint8_t* out) {
  int32_t value = 0;
  // Leaves *out alone, and the setters then skip their write, so a bad argument keeps the old
  // setting. Of the numbers, 256 has a zero low byte and clears the flag, while 257 and -1 set it.
  if (!args.Int(index, &value)) return false;
  *out = (value & 0xFF) != 0 ? 1 : 0;
  return true;
}
// The result may be null, so each caller tests it before using the record.
cGameSide* SideRecord(int16_t side) { return cGameScenarioData::GetInstance()->GetGameSide(side); }

// --- Upgrades, repair and destructibility ------------------------------------------------------

int HOST_CAN_BUILDING_UPGRADE(lua_State* L) {
  const HostArgs args(L, "HOST_CAN_BUILDING_UPGRADE");
  const cBuildingInstance* building = BuildingArg(args, 1);
  // The building's own switch comes first: while it is off or the building is unfinished, neither
  // the neutral side nor any upgrade rule can make the answer 1.
  if (!building || !building->m_complete || building->m_canUpgrade != 1) return args.Number(0);
  // Side 8 is answered here, before the rules are consulted, so it needs no upgrade rule of its
  // own.
  if (building->m_side == 8) return args.Number(1);
  const cBuilding* type = building->GetBuildingType();
  // Asks only whether the owner's side has a rule for this type. Cost or the side's own permission
  // plays no part here; scripts ask for the latter through HOST_CAN_SIDE_UPGRADE_BUILDING.
  return args.Number(type && !type->GetUpgradeRules(building->m_side).empty() ? 1 : 0);
}

int HOST_SET_BUILDING_UPGRADE(lua_State* L) {
  const HostArgs args(L, "HOST_SET_BUILDING_UPGRADE");
  cBuildingInstance* building = BuildingArg(args, 1);
  uint8_t flag = 0;
  if (building && ByteFlag(args, 2, &flag)) building->m_canUpgrade = flag;
  return HostArgs::None();
}

// A demon village becomes the lair the first of its side's rules names first.
int HOST_VILLAGE_UPGRADE_LAIR(lua_State* L) {
  const HostArgs args(L, "HOST_VILLAGE_UPGRADE_LAIR");
  cBuildingInstance* village = BuildingArg(args, 1);
  int32_t target = 0;
  // Each condition must hold before any rule is read: a building, a numeric target, race 1,
  // finished, and of the village kind. Failing one answers 0 and changes nothing.
  if (!village || !args.Int(2, &target) || village->GetRace() != 1 || !village->m_complete ||
      village->m_kind != BK_VILLAGE)
    return args.Number(0);
  const cBuilding* type = village->GetBuildingType();
  if (!type) return args.Number(0);
  // Only the first target of a rule is compared, and the first match decides. If Upgrade then
  // returns -1, the answer is 0 and later rules are not tried.
  for (const cUpgradeRule* rule : type->GetUpgradeRules(village->m_side))
    if (rule->targetCount > 0 && rule->targets[0] == target)
      return args.Number(village->Upgrade(static_cast<int16_t>(rule->index), 0, -1) != -1 ? 1 : 0);
  return args.Number(0);
}

// A side's permission: the neutral side may always, an unknown one never.
int CanSide(const HostArgs& args, uint8_t cGameSide::*permission) {
  // The member pointer chooses which permission is read, so the building and village questions
  // share one body. Side 8 is answered before the lookup and needs no record.
  int16_t side = 0;
  if (!args.Side(1, true, &side)) return args.Number(0);
  if (side == 8) return args.Number(1);
  const cGameSide* record = SideRecord(side);
  return args.Number(record && record->*permission ? 1 : 0);
}
// Unlike the setters built on ByteFlag, this writes whatever the second argument is, because
// IntOrZero has no failure to report. Only the low byte counts: 1 grants the permission and 256
// withdraws it.
void SetSide(const HostArgs& args, uint8_t cGameSide::*permission) {
  int16_t side = 0;
  if (!args.Side(1, false, &side)) return;
  if (cGameSide* record = SideRecord(side)) record->*permission = (args.IntOrZero(2) & 0xFF) != 0 ? 1 : 0;
}

int HOST_CAN_SIDE_UPGRADE_BUILDING(lua_State* L) {
  return CanSide(HostArgs(L, "HOST_CAN_SIDE_UPGRADE_BUILDING"), &cGameSide::m_canUpgradeBuildings);
}
// Must name the same member as HOST_CAN_SIDE_UPGRADE_BUILDING, or scripts would read back a
// different permission from the one they set. The village pair below follows the same rule.
int HOST_SET_SIDE_UPGRADE_BUILDING(lua_State* L) {
  SetSide(HostArgs(L, "HOST_SET_SIDE_UPGRADE_BUILDING"), &cGameSide::m_canUpgradeBuildings);
  return HostArgs::None();
}
int HOST_CAN_SIDE_UPGRADE_VILLAGE(lua_State* L) {
  return CanSide(HostArgs(L, "HOST_CAN_SIDE_UPGRADE_VILLAGE"), &cGameSide::m_canUpgradeVillages);
}
int HOST_SET_SIDE_UPGRADE_VILLAGE(lua_State* L) {
  SetSide(HostArgs(L, "HOST_SET_SIDE_UPGRADE_VILLAGE"), &cGameSide::m_canUpgradeVillages);
  return HostArgs::None();
}

// The flag belongs to cMapObjectActiveInstance, so the argument is looked up with ObjectArg and
// not with BuildingArg. A missing object answers 0, the same as a cleared flag.
int HOST_IS_BUILDING_DESTRUCTIBLE_BY_OWNER(lua_State* L) {
  const HostArgs args(L, "HOST_IS_BUILDING_DESTRUCTIBLE_BY_OWNER");
  const cMapObjectActiveInstance* object = ObjectArg(args, 1);
  return args.Number(object && object->m_destructibleByOwner ? 1 : 0);
}
int HOST_SET_BUILDING_DESTRUCTIBLE_BY_OWNER(lua_State* L) {
  const HostArgs args(L, "HOST_SET_BUILDING_DESTRUCTIBLE_BY_OWNER");
  cMapObjectActiveInstance* object = ObjectArg(args, 1);
  uint8_t flag = 0;
  if (object && ByteFlag(args, 2, &flag)) object->m_destructibleByOwner = flag;
  return HostArgs::None();
}
// A missing building and one that may not be repaired both answer 0, so a script cannot tell them
// apart here.
int HOST_IS_BUILDING_REPAIRABLE(lua_State* L) {
  const HostArgs args(L, "HOST_IS_BUILDING_REPAIRABLE");
  const cBuildingInstance* building = BuildingArg(args, 1);
  return args.Number(building && building->m_repairable ? 1 : 0);
}
int HOST_SET_BUILDING_REPAIRABLE(lua_State* L) {
  const HostArgs args(L, "HOST_SET_BUILDING_REPAIRABLE");
  cBuildingInstance* building = BuildingArg(args, 1);
  uint8_t flag = 0;
  if (building && ByteFlag(args, 2, &flag)) building->m_repairable = flag;
  return HostArgs::None();
}

// --- Production, counts and selection ----------------------------------------------------------

int CountFor(const HostArgs& args, int16_t (cActiveObjectInstanceManager::*count)(int16_t)) {
  // The caller hands in the counting method, so the two army counts differ only in that pointer.
  // An argument that is not accepted as a side counts as 0 armies.
  int16_t side = 0;
  if (!args.Side(1, true, &side)) return args.Number(0);
  return args.Number((cActiveObjectInstanceManager::GetInstance()->*count)(side));
}
int HOST_GET_ARMY_COUNT(lua_State* L) {
  return CountFor(HostArgs(L, "HOST_GET_ARMY_COUNT"), &cActiveObjectInstanceManager::GetArmyCount);
}
// Uses GetLiveArmyCount, where HOST_GET_ARMY_COUNT uses GetArmyCount, so the two numbers need not
// agree.
int HOST_GET_ARMY_HEAD_COUNT(lua_State* L) {
  return CountFor(HostArgs(L, "HOST_GET_ARMY_HEAD_COUNT"), &cActiveObjectInstanceManager::GetLiveArmyCount);
}
int HOST_GET_BUILDING_COUNT(lua_State* L) {
  const HostArgs args(L, "HOST_GET_BUILDING_COUNT");
  int16_t side = 0;
  if (!args.Side(1, true, &side)) return args.Number(0);
  return args.Number(cActiveObjectInstanceManager::GetInstance()->CountBuildingsOfSide(side));
}

int HOST_IS_BUILDING_UNDER_CONSTRUCTION(lua_State* L) {
  const HostArgs args(L, "HOST_IS_BUILDING_UNDER_CONSTRUCTION");
  const cBuildingInstance* building = BuildingArg(args, 1);
  // Nil for a missing building keeps it apart from a finished one, which answers 0.
  return building ? args.Number(building->m_complete ? 0 : 1) : args.Nil();
}

int HOST_GET_PRODUCTION_ARMY(lua_State* L) {
  const HostArgs args(L, "HOST_GET_PRODUCTION_ARMY");
  const cBuildingInstance* building = BuildingArg(args, 1);
  // Looks only at the front of the queue. An inactive queue, an empty one, or one whose front item
  // is a tech or a spell gives 0, even if a unit waits further back.
  const cProductionInfo::Item* first =
      building && building->m_production.m_active ? building->m_production.GetItem(0) : nullptr;
  return args.Number(first && first->kind == cProductionInfo::ITEM_UNIT ? first->id : 0);
}

// The ids of the active queue's items of the kind, in queue order, as a new list.
int ProductionList(const HostArgs& args, int32_t kind) {
  const cBuildingInstance* building = BuildingArg(args, 1);
  // No building gives nil, while a building with an inactive queue gives an empty list, so scripts
  // can tell the two apart.
  if (!building) return args.Nil();
  std::vector<int32_t> ids;
  const cProductionInfo& queue = building->m_production;
  // With unit 12, tech 5 and unit 14 queued, ITEM_UNIT collects 12 and 14, and ITEM_TECH collects
  // 5.
  if (queue.m_active)
    for (int16_t i = 0; i < queue.GetItemCount(); ++i)
      if (queue.GetItem(i)->kind == kind) ids.push_back(queue.GetItem(i)->id);
  return host_objects::HandOut(args, ids.data(), static_cast<int>(ids.size()));
}
int HOST_GET_ALL_PRODUCTION_ARMY(lua_State* L) {
  return ProductionList(HostArgs(L, "HOST_GET_ALL_PRODUCTION_ARMY"), cProductionInfo::ITEM_UNIT);
}
int HOST_GET_ALL_PRODUCTION_TECH(lua_State* L) {
  return ProductionList(HostArgs(L, "HOST_GET_ALL_PRODUCTION_TECH"), cProductionInfo::ITEM_TECH);
}
int HOST_GET_ALL_PRODUCTION_SPELL(lua_State* L) {
  return ProductionList(HostArgs(L, "HOST_GET_ALL_PRODUCTION_SPELL"), cProductionInfo::ITEM_SPELL);
}
int HOST_CANCEL_PRODUCTION_ARMY(lua_State* L) {
  const HostArgs args(L, "HOST_CANCEL_PRODUCTION_ARMY");
  cBuildingInstance* building = BuildingArg(args, 1);
  // Position 0 is the item that HOST_GET_PRODUCTION_ARMY looks at. An inactive queue is left as it
  // is.
  if (building && building->m_production.m_active) building->m_production.Cancel(0);
  return HostArgs::None();
}

// The selected object at the index: the selected building alone, else the selected armies in
// the selection list's order; -1 past the end.
int32_t SelectedAt(int32_t index, int32_t* count) {
  // A negative id means that no building is selected. A selected building hides the army list
  // completely: the count is 1 and only index 0 finds anything.
  const int16_t building = cMapSystem::GetInstance()->m_selectedBuilding;
  if (building >= 0) {
    *count = 1;
    return index == 0 ? building : -1;
  }
  int32_t at = 0, found = -1;
  cListIterator it;
  it.Init(cListManager::LIST_SELECTION, 1, -1);
  // Runs to the end even after the index is found, because the caller also needs the total. With
  // armies 31, 40 and 52 selected, index 1 finds 40 and the count is 3.
  for (cMapObjectActiveInstance* o = it.First(); o; o = it.Next(), ++at)
    if (at == index) found = o->m_id;
  *count = at;
  return found;
}
int HOST_GET_SELECTION_COUNT(lua_State* L) {
  int32_t count = 0;
  // Index -1 matches no position, so this call serves only for its count.
  SelectedAt(-1, &count);
  return HostArgs(L, "HOST_GET_SELECTION_COUNT").Number(count);
}
int HOST_GET_SELECTION_OBJECT(lua_State* L) {
  const HostArgs args(L, "HOST_GET_SELECTION_OBJECT");
  int32_t index = 0, count = 0;
  // The index starts at 0. One that is no number answers -1, just like one past the end, so a
  // script can count upwards until it gets -1.
  if (!args.Int(1, &index)) return args.Number(-1);
  return args.Number(SelectedAt(index, &count));
}

// --- Kind, team and flag tests; demonstones ------------------------------------------------------

int HOST_IS_HUMAN(lua_State* L) {
  const HostArgs args(L, "HOST_IS_HUMAN");
  const cMapObjectActiveInstance* object = ObjectArg(args, 1);
  // A missing object is neither human nor demon: both tests answer false for it.
  return args.Truth(object && object->HasFlag(kMortalFlag));
}
int HOST_IS_DEMON(lua_State* L) {
  const HostArgs args(L, "HOST_IS_DEMON");
  const cMapObjectActiveInstance* object = ObjectArg(args, 1);
  return args.Truth(object && object->HasFlag(kDemonFlag));
}
int HOST_IS_GOD_OR_LORD(lua_State* L) {
  const HostArgs args(L, "HOST_IS_GOD_OR_LORD");
  const cMapObjectActiveInstance* object = ObjectArg(args, 1);
  // Only the low 8 bits of m_class are compared with the class constants; anything above them is
  // ignored.
  const int kind = object ? object->m_stats.m_class & 0xFF : 0;
  return args.Truth(kind == CLASS_GOD || kind == CLASS_LORD || kind == CLASS_DIABLO);
}

// Two sides as whole numbers: a side outside 0..7 is allied only with itself.
bool SidePair(const HostArgs& args, int32_t* a, int32_t* b) { return args.Int(1, a) && args.Int(2, b); }
int HOST_IS_ENEMY_OF_SIDE(lua_State* L) {
  const HostArgs args(L, "HOST_IS_ENEMY_OF_SIDE");
  int32_t a = 0, b = 0;
  // Not simply the opposite of HOST_IS_ALLY_OF_SIDE: when either argument is no number, both
  // functions answer false.
  return args.Truth(SidePair(args, &a, &b) && !cGameScenarioData::SidesAllied(a, b));
}
int HOST_IS_ALLY_OF_SIDE(lua_State* L) {
  const HostArgs args(L, "HOST_IS_ALLY_OF_SIDE");
  int32_t a = 0, b = 0;
  return args.Truth(SidePair(args, &a, &b) && cGameScenarioData::SidesAllied(a, b));
}

// A new team changes who sees what: every side of the old or the new team has its masks
// against the changed side made anew, and the fog and the objects follow at once.
int HOST_SET_TEAM(lua_State* L) {
  const HostArgs args(L, "HOST_SET_TEAM");
  int16_t side = 0;
  int32_t team = 0;
  cGameSide* record = args.Side(1, false, &side) && args.Int(2, &team) ? SideRecord(side) : nullptr;
  // Setting the team a side already has ends here and spares the refresh of the whole map.
  if (!record || record->m_team == team) return HostArgs::None();
  // Kept before the overwrite, because the loop has to recognise the members of the team being
  // left as well as those of the team being joined.
  const uint8_t old = record->m_team;
  record->m_team = static_cast<uint8_t>(team);
  // If side 2 moves from team 1 to team 3, the sides of teams 1 and 3 are handled, and side 2 as
  // well, since its record already shows team 3. Sides of other teams keep their masks.
  for (int16_t i = 0; i < 8; ++i) {
    const cGameSide* other = SideRecord(i);
    if (other && (other->m_team == old || other->m_team == record->m_team))
      GlobalVisibilityMap::InvalidateSideMasks(i, side);
  }
  // These refreshes come after the loop, so that none of them works from masks made for the old
  // teams.
  GlobalVisibilityMap::RefreshAllSectors();
  cActiveObjectInstanceManager::GetInstance()->UpdateVisibilityAll();
  cFeatureInstanceManager::GetInstance()->UpdateVisibilityAll();
  return HostArgs::None();
}
int HOST_GET_TEAM(lua_State* L) {
  const HostArgs args(L, "HOST_GET_TEAM");
  int16_t side = 0;
  const cGameSide* record = args.Side(1, false, &side) ? SideRecord(side) : nullptr;
  // Nil marks a side without a record, as any number could be taken for a team.
  return record ? args.Number(record->m_team) : args.Nil();
}

int HOST_HAS_FLAG(lua_State* L) {
  const HostArgs args(L, "HOST_HAS_FLAG");
  const cMapObjectActiveInstance* object = ObjectArg(args, 1);
  int32_t mask = 0;
  // Nil means that the question could not be asked, 0 that the test failed. With a mask of 65536
  // this is the test HOST_IS_DEMON makes.
  if (!object || !args.Int(2, &mask)) return args.Nil();
  return args.Number(object->HasFlag(static_cast<uint32_t>(mask)) ? 1 : 0);
}
// Flags are bits of a 32-bit word: bit 31 arrives as a negative number.
template <bool Set>
int ChangeFlag(const HostArgs& args) {
  cMapObjectActiveInstance* object = ObjectArg(args, 1);
  int32_t mask = 0;
  if (!object || !args.Int(2, &mask)) return HostArgs::None();
  // Set is fixed at compile time, so each host function gets one of the two branches. With flags
  // 5, setting mask 2 gives 7; clearing mask 4 from that gives 3. Bits outside the mask stay as
  // they were.
  if (Set)
    object->m_stats.m_flags |= static_cast<uint32_t>(mask);
  else
    object->m_stats.m_flags &= ~static_cast<uint32_t>(mask);
  return HostArgs::None();
}
int HOST_SET_FLAG(lua_State* L) { return ChangeFlag<true>(HostArgs(L, "HOST_SET_FLAG")); }
int HOST_CLEAR_FLAG(lua_State* L) { return ChangeFlag<false>(HostArgs(L, "HOST_CLEAR_FLAG")); }

// The level loader places its random demonstones after "OnLevelLoad" unless this cleared it.
int HOST_ACTIVATE_DEMONSTONES(lua_State* L) {
  const HostArgs args(L, "HOST_ACTIVATE_DEMONSTONES");
  int32_t flag = 0;
  // The low byte is stored as it is, not reduced to 0 or 1, so 256 switches the stones off. An
  // argument that is no number keeps the present setting.
  if (args.Int(1, &flag)) cScenarioLoader::GetInstance()->m_activateDemonstones = static_cast<uint8_t>(flag & 0xFF);
  return HostArgs::None();
}

int HOST_DEMONSTONE_SET_ESSENCE(lua_State* L) {
  const HostArgs args(L, "HOST_DEMONSTONE_SET_ESSENCE");
  cBuildingInstance* stone = BuildingArg(args, 1);
  int32_t essence = 0;
  // The kind must be tested before KindCast, since m_charge belongs to cDemonStoneInstance and
  // other buildings do not have it. The essence has to fit 16 bits, from -32768 to 32767.
  if (stone && stone->m_kind == BK_DEMONSTONE && args.Int(2, &essence))
    KindCast<cDemonStoneInstance>(stone)->m_charge = static_cast<int16_t>(essence);
  return HostArgs::None();
}

int HOST_SET_SIDES_SPECIALS_HOSTILE(lua_State* L) {
  const HostArgs args(L, "HOST_SET_SIDES_SPECIALS_HOSTILE");
  int16_t a = 0, b = 0;
  // Both sides must be accepted before the write, because b is used as an index into the record's
  // array.
  if (!args.Side(1, false, &a) || !args.Side(2, false, &b)) return HostArgs::None();
  // Works in one direction: only a's attitude towards b is written. Hostility both ways takes a
  // second call with the sides swapped.
  if (cGameSide* record = SideRecord(a)) record->m_specialsHostile[b] = static_cast<int8_t>(args.IntOrZero(3) & 0xFF);
  return HostArgs::None();
}
int HOST_IS_SIDES_SPECIALS_HOSTILE(lua_State* L) {
  const HostArgs args(L, "HOST_IS_SIDES_SPECIALS_HOSTILE");
  int32_t a = 0, b = 0;
  // The range is tested on the full 32-bit numbers, before the casts below: 65536 would otherwise
  // shrink to side 0 and get an answer. Sides outside 0 to 7 give nil.
  if (!SidePair(args, &a, &b) || a < 0 || a > 7 || b < 0 || b > 7) return args.Nil();
  return args.Truth(
      cGameScenarioData::GetInstance()->AreSpecialsHostile(static_cast<int16_t>(a), static_cast<int16_t>(b)));
}

}  // namespace

// Ties each name that scripts call to its function. The functions above are local to their unnamed
// namespace, so this table is their only way out, and a new one stays unreachable until it has a
// row here. Registration belongs to one Lua state and has to be repeated when
// ScriptingEngine::Initialize makes a fresh one.
void RegisterBuildingsFunctions(HostRegistrar& r) {
  r.Family({
      {"HOST_GET_ARMY_COUNT", &HOST_GET_ARMY_COUNT},
      {"HOST_GET_ARMY_HEAD_COUNT", &HOST_GET_ARMY_HEAD_COUNT},
      {"HOST_GET_BUILDING_COUNT", &HOST_GET_BUILDING_COUNT},
      {"HOST_IS_BUILDING_UNDER_CONSTRUCTION", &HOST_IS_BUILDING_UNDER_CONSTRUCTION},
      {"HOST_CAN_BUILDING_UPGRADE", &HOST_CAN_BUILDING_UPGRADE},
      {"HOST_SET_BUILDING_UPGRADE", &HOST_SET_BUILDING_UPGRADE},
      {"HOST_VILLAGE_UPGRADE_LAIR", &HOST_VILLAGE_UPGRADE_LAIR},
      {"HOST_CAN_SIDE_UPGRADE_BUILDING", &HOST_CAN_SIDE_UPGRADE_BUILDING},
      {"HOST_SET_SIDE_UPGRADE_BUILDING", &HOST_SET_SIDE_UPGRADE_BUILDING},
      {"HOST_CAN_SIDE_UPGRADE_VILLAGE", &HOST_CAN_SIDE_UPGRADE_VILLAGE},
      {"HOST_SET_SIDE_UPGRADE_VILLAGE", &HOST_SET_SIDE_UPGRADE_VILLAGE},
      {"HOST_IS_BUILDING_DESTRUCTIBLE_BY_OWNER", &HOST_IS_BUILDING_DESTRUCTIBLE_BY_OWNER},
      {"HOST_SET_BUILDING_DESTRUCTIBLE_BY_OWNER", &HOST_SET_BUILDING_DESTRUCTIBLE_BY_OWNER},
      {"HOST_IS_BUILDING_REPAIRABLE", &HOST_IS_BUILDING_REPAIRABLE},
      {"HOST_SET_BUILDING_REPAIRABLE", &HOST_SET_BUILDING_REPAIRABLE},
      {"HOST_GET_PRODUCTION_ARMY", &HOST_GET_PRODUCTION_ARMY},
      {"HOST_GET_ALL_PRODUCTION_ARMY", &HOST_GET_ALL_PRODUCTION_ARMY},
      {"HOST_CANCEL_PRODUCTION_ARMY", &HOST_CANCEL_PRODUCTION_ARMY},
      {"HOST_GET_ALL_PRODUCTION_TECH", &HOST_GET_ALL_PRODUCTION_TECH},
      {"HOST_GET_ALL_PRODUCTION_SPELL", &HOST_GET_ALL_PRODUCTION_SPELL},
      {"HOST_GET_SELECTION_COUNT", &HOST_GET_SELECTION_COUNT},
      {"HOST_GET_SELECTION_OBJECT", &HOST_GET_SELECTION_OBJECT},
      {"HOST_IS_HUMAN", &HOST_IS_HUMAN},
      {"HOST_IS_DEMON", &HOST_IS_DEMON},
      {"HOST_IS_GOD_OR_LORD", &HOST_IS_GOD_OR_LORD},
      {"HOST_IS_ENEMY_OF_SIDE", &HOST_IS_ENEMY_OF_SIDE},
      {"HOST_IS_ALLY_OF_SIDE", &HOST_IS_ALLY_OF_SIDE},
      {"HOST_SET_TEAM", &HOST_SET_TEAM},
      {"HOST_GET_TEAM", &HOST_GET_TEAM},
      {"HOST_HAS_FLAG", &HOST_HAS_FLAG},
      {"HOST_SET_FLAG", &HOST_SET_FLAG},
      {"HOST_CLEAR_FLAG", &HOST_CLEAR_FLAG},
      {"HOST_ACTIVATE_DEMONSTONES", &HOST_ACTIVATE_DEMONSTONES},
      {"HOST_DEMONSTONE_SET_ESSENCE", &HOST_DEMONSTONE_SET_ESSENCE},
      {"HOST_SET_SIDES_SPECIALS_HOSTILE", &HOST_SET_SIDES_SPECIALS_HOSTILE},
      {"HOST_IS_SIDES_SPECIALS_HOSTILE", &HOST_IS_SIDES_SPECIALS_HOSTILE},
  });
}
