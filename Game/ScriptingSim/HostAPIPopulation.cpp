// The host functions for population, agents, garrisons and attached buildings: what the
// diplomatic-action and scenario scripts read and change inside cities, villages and other
// buildings.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Game/Armies/UnitGroup.h"
#include "Game/Armies/UnitGroupManager.h"
#include "Game/Map/cMapGrid.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Objects/cCityInstance.h"
#include "Game/Objects/cVillageInstance.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/Scripting/HostAPI.h"
#include "Game/Scripting/HostArgs.h"
#include "Game/ScriptingSim/HostObjects.h"

namespace {

using host_objects::BuildingArg;

// --- Population and cells --------------------------------------------------------------------

// The population and its maximum of a city or village; null for every other object.
struct Population {
  // Points into the building's own values, so a write through it changes the building. Null marks
  // an object without population, and every reader tests it before using the maximum.
  float* current = nullptr;
  int16_t max = 0;
};
// The kind is checked before each cast, since cities and villages keep their values in different
// structures. The maximum is the FINAL entry of the building's array.
Population PopulationOf(cBuildingInstance* building) {
  if (building && building->m_kind == BK_CITY) {
    CityValues& city = KindCast<cCityInstance>(building)->m_city;
    return {&city.population, city.maxPopulation[CityValues::FINAL]};
  }
  if (building && building->m_kind == BK_VILLAGE) {
    VillageValues& village = KindCast<cVillageInstance>(building)->m_village;
    return {&village.population, village.maxPopulation[VillageValues::FINAL]};
  }
  return {};
}

int HOST_GET_POPULATION(lua_State* L) {
  const HostArgs args(L, "HOST_GET_POPULATION");
  int32_t id = 0;
  // The id is read only to tell an argument that is no number, answered with nil, from a number
  // that designates no city or village, answered with 0.
  if (!args.Int(1, &id)) return args.Nil();
  const Population p = PopulationOf(BuildingArg(args, 1));
  return args.Number(p.current ? *p.current : 0.0);
}
int HOST_GET_POPULATION_MAX(lua_State* L) {
  const HostArgs args(L, "HOST_GET_POPULATION_MAX");
  int32_t id = 0;
  if (!args.Int(1, &id)) return args.Nil();
  // Same distinction as for the current population: nil for an unreadable argument, 0 for a
  // building without population.
  const Population p = PopulationOf(BuildingArg(args, 1));
  return args.Number(p.current ? p.max : 0);
}
// Above the maximum stores the maximum; there is no lower bound. The owner's total follows by
// the difference and stays at 0 or more.
int HOST_SET_POPULATION(lua_State* L) {
  const HostArgs args(L, "HOST_SET_POPULATION");
  cBuildingInstance* building = BuildingArg(args, 1);
  const Population p = PopulationOf(building);
  float amount = 0.0f;
  if (!p.current || !args.Float(2, &amount)) return HostArgs::None();
  // The old value must be saved before the write, because the owner is given the difference. With
  // 80 of at most 100 people, setting 150 stores 100 and adds 20 to the side; setting 50 instead
  // adds -30.
  const float old = *p.current;
  *p.current = std::min(amount, static_cast<float>(p.max));
  // Only the sides 0 to 7 are looked up for a total; a building of any other owner changes alone.
  if (building->m_side >= 0 && building->m_side <= 7)
    if (cGameSide* side = cGameScenarioData::GetInstance()->GetGameSide(building->m_side))
      side->AddPopulation(*p.current - old);
  return HostArgs::None();
}

int HOST_GET_ARMY_AT_GRID(lua_State* L) {
  const HostArgs args(L, "HOST_GET_ARMY_AT_GRID");
  int32_t x = 0, y = 0;
  if (!args.Int(1, &x) || !args.Int(2, &y)) return args.Nil();
  // Cells are 16-bit; GetGrid refuses one off the map.
  const cMapGrid* cell = cMapSystem::GetInstance()->GetGrid(static_cast<int16_t>(x), static_cast<int16_t>(y));
  // A cell off the map and a cell without an army both answer nil.
  return cell && cell->m_army ? args.Number(cell->m_army->m_id) : args.Nil();
}

// --- Agents ------------------------------------------------------------------------------------

int GetAgents(const HostArgs& args, int32_t (cBuildingInstance::*counts)[8]) {
  int32_t id = 0, side = 0;
  if (!args.Int(1, &id) || !args.Int(2, &side)) return args.Nil();
  const cBuildingInstance* building = BuildingArg(args, 1);
  if (!building || side < 0 || side > 7) return args.Number(0);
  return args.Number((building->*counts)[side]);
}
// Counterpart of GetAgents for writing. The count replaces the old one instead of being added to
// it, and if any of the three arguments is refused nothing is stored.
void SetAgents(const HostArgs& args, int32_t (cBuildingInstance::*counts)[8]) {
  cBuildingInstance* building = BuildingArg(args, 1);
  int16_t side = 0;
  int32_t count = 0;
  if (building && args.Side(2, false, &side) && args.Int(3, &count)) (building->*counts)[side] = count;
}

int HOST_GET_SPIES(lua_State* L) { return GetAgents(HostArgs(L, "HOST_GET_SPIES"), &cBuildingInstance::m_spiesInside); }
// What scripts call traders is kept in the building's ambassador counts; the setter below uses the
// same array.
int HOST_GET_TRADERS(lua_State* L) {
  return GetAgents(HostArgs(L, "HOST_GET_TRADERS"), &cBuildingInstance::m_ambassadorsInside);
}
int HOST_GET_SUCCUBI(lua_State* L) {
  return GetAgents(HostArgs(L, "HOST_GET_SUCCUBI"), &cBuildingInstance::m_succubiInside);
}
// The setters give the script no result, whether or not a count was stored.
int HOST_SET_SPIES(lua_State* L) {
  SetAgents(HostArgs(L, "HOST_SET_SPIES"), &cBuildingInstance::m_spiesInside);
  return HostArgs::None();
}
int HOST_SET_TRADERS(lua_State* L) {
  SetAgents(HostArgs(L, "HOST_SET_TRADERS"), &cBuildingInstance::m_ambassadorsInside);
  return HostArgs::None();
}
int HOST_SET_SUCCUBI(lua_State* L) {
  SetAgents(HostArgs(L, "HOST_SET_SUCCUBI"), &cBuildingInstance::m_succubiInside);
  return HostArgs::None();
}
int HOST_COUNT_ENEMY_SUCCUBI(lua_State* L) {
  const HostArgs args(L, "HOST_COUNT_ENEMY_SUCCUBI");
  int32_t id = 0;
  if (!args.Int(1, &id)) return args.Nil();
  const cBuildingInstance* building = BuildingArg(args, 1);
  // Summed as a double because eight 32-bit counts can exceed 32 bits: eight times 2147483647 is
  // 17179869176, which a double still holds exactly.
  double sum = 0;
  if (building)
    for (int32_t count : building->m_succubiInside) sum += count;
  return args.Number(sum);
}
int HOST_REMOVE_ENEMY_SUCCUBI(lua_State* L) {
  const HostArgs args(L, "HOST_REMOVE_ENEMY_SUCCUBI");
  // Sets all eight counts to 0 in one go, so HOST_COUNT_ENEMY_SUCCUBI answers 0 for this building
  // afterwards.
  if (cBuildingInstance* building = BuildingArg(args, 1))
    std::fill(std::begin(building->m_succubiInside), std::end(building->m_succubiInside), 0);
  return HostArgs::None();
}

// --- Garrisons -----------------------------------------------------------------------------------

UnitGroup* GarrisonOf(const cBuildingInstance* building) {
  // A group number of -1 means that the building has no garrison, and the manager is not asked.
  // Callers get the same null for a missing building.
  return building && building->m_garrisonGroup != -1
             ? UnitGroupManager::GetInstance()->GetGroup(building->m_garrisonGroup)
             : nullptr;
}

int HOST_GET_GARRISON_COUNT(lua_State* L) {
  const HostArgs args(L, "HOST_GET_GARRISON_COUNT");
  const UnitGroup* group = GarrisonOf(BuildingArg(args, 1));
  // No building and no garrison both count as 0, never as nil.
  return args.Number(group ? group->GetCount() : 0);
}
int HOST_GET_GARRISON(lua_State* L) {
  const HostArgs args(L, "HOST_GET_GARRISON");
  const UnitGroup* group = GarrisonOf(BuildingArg(args, 1));
  int32_t at = 0;
  // Places count from 0, so a garrison of 3 answers for 0 to 2. The range is checked before the
  // index is narrowed to 16 bits.
  if (!group || !args.Int(2, &at) || at < 0 || at >= group->GetCount()) return args.Nil();
  const cArmyInstance* army = group->GetUnit(static_cast<int16_t>(at));
  return army ? args.Number(army->m_id) : args.Nil();
}
int HOST_CLEAR_GARRISON(lua_State* L) {
  const HostArgs args(L, "HOST_CLEAR_GARRISON");
  if (cBuildingInstance* building = BuildingArg(args, 1)) building->ClearGarrison();
  return HostArgs::None();
}
// Each garrisoned army keeps a quarter of the whole part of its health; only the members the
// group holds are visited, whatever the building's count says.
int HOST_POISON_ENTIRE_GARRISON(lua_State* L) {
  const HostArgs args(L, "HOST_POISON_ENTIRE_GARRISON");
  const cBuildingInstance* building = BuildingArg(args, 1);
  const UnitGroup* group = GarrisonOf(building);
  if (!group) return HostArgs::None();
  // The smaller of the two counts bounds the loop: if the building says 5 and the group holds 3,
  // three places are visited. The null test above has to come first, as it also guarantees that
  // the building exists.
  const int16_t count = std::min(building->m_garrisonCount, group->GetCount());
  // The fraction is dropped before and after the division: a health of 10.9 becomes 10, then 2.5,
  // then 2. Anything below 4 ends at 0, and this loop does nothing further about an army left
  // there.
  for (int16_t i = 0; i < count; ++i)
    if (cArmyInstance* army = group->GetUnit(i))
      army->m_stats.m_life = std::trunc(std::trunc(army->m_stats.m_life) / 4);
  return HostArgs::None();
}

// --- Attached buildings --------------------------------------------------------------------------

int HOST_GET_ATTACHED_BUILDING_COUNT(lua_State* L) {
  const HostArgs args(L, "HOST_GET_ATTACHED_BUILDING_COUNT");
  const cBuildingInstance* building = BuildingArg(args, 1);
  // The size is turned into a double, the form in which numbers are answered to the script; a
  // missing building counts as 0.
  return args.Number(building ? static_cast<double>(building->m_attached.size()) : 0);
}
int HOST_GET_ATTACHED_BUILDING(lua_State* L) {
  const HostArgs args(L, "HOST_GET_ATTACHED_BUILDING");
  const cBuildingInstance* building = BuildingArg(args, 1);
  int32_t at = 0;
  if (!building || !args.Int(2, &at)) return args.Nil();
  // A position outside the list answers -1, while a missing building or an unreadable position
  // answers nil. The sign is tested before the conversion to an unsigned size.
  if (at < 0 || static_cast<size_t>(at) >= building->m_attached.size()) return args.Number(-1);
  return args.Number(building->m_attached[static_cast<size_t>(at)]);
}
int HOST_GET_ALL_ATTACHED_BUILDING(lua_State* L) {
  const HostArgs args(L, "HOST_GET_ALL_ATTACHED_BUILDING");
  const cBuildingInstance* building = BuildingArg(args, 1);
  if (!building) return args.Nil();
  // Hands out the whole array in its stored order, so positions match those of
  // HOST_GET_ATTACHED_BUILDING. A building with nothing attached gives a count of 0, not the nil
  // of a missing building.
  return host_objects::HandOut(args, building->m_attached.data(), static_cast<int>(building->m_attached.size()));
}

}  // namespace

// Makes the functions above callable from scripts under these names. They sit in an unnamed
// namespace, so this table is their only way out: a new function stays unreachable until it has an
// entry here.
void RegisterPopulationFunctions(HostRegistrar& r) {
  r.Family({
      {"HOST_GET_POPULATION_MAX", &HOST_GET_POPULATION_MAX},
      {"HOST_GET_POPULATION", &HOST_GET_POPULATION},
      {"HOST_SET_POPULATION", &HOST_SET_POPULATION},
      {"HOST_GET_ARMY_AT_GRID", &HOST_GET_ARMY_AT_GRID},
      {"HOST_GET_SPIES", &HOST_GET_SPIES},
      {"HOST_GET_TRADERS", &HOST_GET_TRADERS},
      {"HOST_GET_SUCCUBI", &HOST_GET_SUCCUBI},
      {"HOST_COUNT_ENEMY_SUCCUBI", &HOST_COUNT_ENEMY_SUCCUBI},
      {"HOST_REMOVE_ENEMY_SUCCUBI", &HOST_REMOVE_ENEMY_SUCCUBI},
      {"HOST_SET_SPIES", &HOST_SET_SPIES},
      {"HOST_SET_TRADERS", &HOST_SET_TRADERS},
      {"HOST_SET_SUCCUBI", &HOST_SET_SUCCUBI},
      {"HOST_GET_GARRISON_COUNT", &HOST_GET_GARRISON_COUNT},
      {"HOST_GET_GARRISON", &HOST_GET_GARRISON},
      {"HOST_CLEAR_GARRISON", &HOST_CLEAR_GARRISON},
      {"HOST_POISON_ENTIRE_GARRISON", &HOST_POISON_ENTIRE_GARRISON},
      {"HOST_GET_ATTACHED_BUILDING_COUNT", &HOST_GET_ATTACHED_BUILDING_COUNT},
      {"HOST_GET_ATTACHED_BUILDING", &HOST_GET_ATTACHED_BUILDING},
      {"HOST_GET_ALL_ATTACHED_BUILDING", &HOST_GET_ALL_ATTACHED_BUILDING},
  });
}
