// The host functions for production availability, resources and costs: scripts lock or allow
// what each side may produce, read and change the sides' and the neutral buildings' stocks and
// price diplomacy. Resource indexes 0..5 and sides 0..7 are checked before any array is read.
#include <string>
#include <utility>

#include "Game/GameData/cActiveObjectManager.h"
#include "Game/GameData/cBuilding.h"
#include "Game/GameData/cMapObjectActive.h"
#include "Game/GameData/cUpgradeRule.h"
#include "Game/GameData/cVillage.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Objects/cCityInstance.h"
#include "Game/Objects/cListManager.h"
#include "Game/Objects/cProductionInfo.h"
#include "Game/Objects/cVillageInstance.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/Scripting/HostAPI.h"
#include "Game/Scripting/HostArgs.h"
#include "Game/ScriptingSim/HostObjectLists.h"

namespace {

// Answers Lua calls that read and change production locks, stocks, prices and dispositions in the
// game's own objects. A handler wraps the Lua state in HostArgs, checks its arguments left to
// right with short-circuit tests, fetches the side record, building or type, and only then reads
// or writes. Setters return nothing whether or not they took effect, and getters mostly fall back
// to 0, or to nil in a few cases. The handlers keep no state of their own, so a value set by one
// call reaches another through the side or building that holds it. RegisterResourcesFunctions at
// the end binds the script names to the handlers.
constexpr int16_t kResourceBuildings = 2;

cActiveObjectManager* Types() { return cActiveObjectManager::GetInstance(); }
cGameSide* ResourceSide(int16_t side) { return cGameScenarioData::GetInstance()->GetGameSide(side); }
// A side without a record counts as not demon, so callers need no null check of their own.
bool IsDemonSide(int16_t side) {
  const cGameSide* record = ResourceSide(side);
  return record && record->m_race == cSide::kDemon;
}
// A building owned by a player is treated like an unknown id. The neutral functions therefore
// answer 0 for it or leave it unchanged.
cBuildingInstance* NeutralAt(int32_t id) {
  cBuildingInstance* b = HostBuildingById(id);
  return b && b->m_side == cScenarioData::kNeutralSide ? b : nullptr;
}
// The value is stored before its range is tested, so *out may hold a bad index when this returns
// false. Use it only after a true result.
bool Resource(const HostArgs& args, int index, int32_t* out) {
  return args.Int(index, out) && *out >= 0 && *out < cResourceAmounts::COUNT;
}

// --- Production availability ---

// The allowed flag keeps its low 8 bits, so 256 forbids.
bool Allowed(const HostArgs& args, int index, uint8_t* out) {
  // Only the low byte survives: 257 becomes 1 and -1 becomes 255, both nonzero. On a missing
  // argument *out keeps the caller's 0, but the callers then skip the change altogether.
  int32_t value = 0;
  if (!args.Int(index, &value)) return false;
  *out = static_cast<uint8_t>(value & 0xFF);
  return true;
}

int SetAll(lua_State* L) {
  const HostArgs args(L, "HOST_SET_PRODUCTION_AVAILABILITY");
  int16_t side = 0;
  uint8_t allowed = 0;
  if (args.Side(1, true, &side) && Allowed(args, 2, &allowed)) Types()->SetAllProductionAvailability(side, allowed);
  return args.None();
}

// The production kind is fixed at compile time by the KIND entries in the table below, so a script
// passes just the side and the flag. The name comes in as a parameter because one body serves
// several host functions.
template <int32_t kind>
int SetKind(lua_State* L, const char* name) {
  const HostArgs args(L, name);
  int16_t side = 0;
  uint8_t allowed = 0;
  if (args.Side(1, true, &side) && Allowed(args, 2, &allowed))
    Types()->SetKindProductionAvailability(side, kind, allowed);
  return args.None();
}

// Like SetKind, but narrowed to one type by its name, which moves the allowed flag to the third
// argument.
template <int32_t kind>
int SetType(lua_State* L, const char* name) {
  const HostArgs args(L, name);
  int16_t side = 0;
  std::string type;
  uint8_t allowed = 0;
  if (args.Side(1, true, &side) && args.Text(2, &type) && Allowed(args, 3, &allowed))
    Types()->SetTypeProductionAvailability(side, kind, type.c_str(), allowed);
  return args.None();
}

int SetUpgradeRule(lua_State* L) {
  const HostArgs args(L, "HOST_SET_UPGRADE_RULE");
  int32_t side = 0;
  std::string type;
  uint8_t allowed = 0;
  // The side is read as a plain integer and tested against -1..8 here, before the cast to 16 bits
  // below. Without that test 65537 would wrap round to side 1.
  if (!args.Int(1, &side) || side < -1 || side > 8 || !args.Text(2, &type) || !Allowed(args, 3, &allowed))
    return args.None();
  Types()->SetUpgradeRuleAvailability(static_cast<int16_t>(side), type.c_str(), allowed);
  return args.None();
}

// --- Resources and costs ---

int SideResource(lua_State* L) {
  const HostArgs args(L, "HOST_GET_RESOURCE");
  int16_t side = 0;
  int32_t resource = 0;
  // Both indexes must pass before the record is fetched; a failed check and a missing side both
  // end as a null record and the answer 0. The resource is read exactly as asked, without the
  // RaceMapped step that the setter applies.
  const cGameSide* record = args.Side(1, false, &side) && Resource(args, 2, &resource) ? ResourceSide(side) : nullptr;
  return args.Number(record ? record->m_resources.m_amount[resource] : 0.0);
}

// A mortal side keeps blood as food and stone as gold; a demon side gold as stone and food as
// blood.
int32_t RaceMapped(int32_t race, int32_t resource) {
  // For a mortal side, 3 (blood) becomes 0 (food) and 5 (stone) becomes 1 (gold); 0, 1, 2 and 4
  // stay. The result is still within 0..5, so the caller needs no second range check.
  if (race == cSide::kMortal) return resource == 3 ? 0 : resource == 5 ? 1 : resource;
  // The reverse direction: 1 (gold) becomes 5 (stone) and 0 (food) becomes 3 (blood). Any other
  // race falls through unmapped.
  if (race == cSide::kDemon) return resource == 1 ? 5 : resource == 0 ? 3 : resource;
  return resource;
}

int SetSideResource(lua_State* L) {
  const HostArgs args(L, "HOST_SET_RESOURCE");
  int16_t side = 0;
  int32_t resource = 0;
  float amount = 0.0f;
  // All three arguments are checked before the record is fetched, so a bad amount cannot leave a
  // half-done change.
  cGameSide* record = args.Side(1, false, &side) && Resource(args, 2, &resource) && args.Float(3, &amount)
                          ? ResourceSide(side)
                          : nullptr;
  // Written straight into the stock: a script's grant is no income or expense of the side.
  if (record) record->m_resources.m_amount[RaceMapped(record->m_race, resource)] = amount;
  return args.None();
}

int ObjectCost(lua_State* L) {
  const HostArgs args(L, "HOST_GET_OBJECT_COST");
  int32_t type = 0, resource = 0;
  // The upper bound protects the 16-bit cast below: 65541 would otherwise wrap to type 5 and
  // return the cost of an unrelated object.
  if (!args.Int(1, &type) || !Resource(args, 2, &resource) || type < 0 || type > 0x7FFF) return args.Number(0);
  // dynamic_cast gives null both for an unknown id and for a type that is not a cMapObjectActive,
  // so one test below covers both and the answer is 0.
  const cMapObjectActive* found =
      dynamic_cast<const cMapObjectActive*>(Types()->GetTypeById(static_cast<int16_t>(type)));
  return args.Number(found ? found->m_stats.m_cost.m_amount[resource] : 0.0);
}

int IncomePerMinute(lua_State* L) {
  const HostArgs args(L, "HOST_GET_BUILDING_RESOURCE_PER_MINUTE");
  int32_t id = 0, resource = 0;
  // Works for a building of any side, since the lookup does not go through NeutralAt.
  const cBuildingInstance* b = args.Int(1, &id) && Resource(args, 2, &resource) ? HostBuildingById(id) : nullptr;
  return args.Number(b ? b->m_incomePerMinute[resource] : 0);
}

// Returns three values in the order blood, stone, reputation. Bad arguments give three nils, while
// a lair that no rule targets gives three zeros, so a script can tell the two apart. Each path
// must push exactly as many values as it returns.
int UpgradeLairCost(lua_State* L) {
  const HostArgs args(L, "HOST_GET_UPGRADE_LAIR_COST");
  int32_t lair = 0;
  int16_t side = 0;
  if (!args.Int(1, &lair) || !args.Side(2, true, &side)) {
    lua_pushnil(L);
    lua_pushnil(L);
    lua_pushnil(L);
    return 3;
  }
  int32_t blood = 0, stone = 0, reputation = 0;
  // The first village of the map that is not a camp prices the upgrade; a later rule for the
  // same lair overrides an earlier one.
  for (int32_t id : HostWalk(cListManager::LIST_ALL, kResourceBuildings, 0)) {
    const cBuildingInstance* b = HostBuildingById(id);
    if (!b || b->m_kind != BK_VILLAGE) continue;
    const cVillage* type = dynamic_cast<const cVillage*>(b->m_type);
    // Camps are passed over and the walk goes on. A village whose type is not a cVillage is not
    // skipped: it reaches the break below and ends the search with zero costs.
    if (type && type->m_own.isCamp) continue;
    if (type)
      for (const cUpgradeRule* rule : type->GetUpgradeRules(side))
        if (rule->targetCount > 0 && rule->targets[0] == lair) {
          // The casts drop the fraction, so a cost of 150.9 is reported as 150.
          blood = static_cast<int32_t>(rule->cost.m_amount[3]);
          stone = static_cast<int32_t>(rule->cost.m_amount[5]);
          reputation = static_cast<int32_t>(rule->cost.m_amount[2]);
        }
    // Stops after the first village that is not a camp, even if none of its rules matched.
    break;
  }
  lua_pushnumber(L, blood);
  lua_pushnumber(L, stone);
  lua_pushnumber(L, reputation);
  return 3;
}

int RepairTime(lua_State* L) {
  const HostArgs args(L, "HOST_GET_REPAIR_TIME");
  int32_t id = 0;
  const cBuildingInstance* b = args.Int(1, &id) ? HostBuildingById(id) : nullptr;
  // An unknown building gives nil rather than 0, which keeps it apart from a repair time of 0.
  if (!b) return args.Nil();
  // Current life is truncated before the subtraction, so a started point counts as missing: with a
  // maximum of 500 and a life of 320.7 the result is 500 - 320 = 180.
  const int32_t missing = b->m_stats.m_maxLife[2] - static_cast<int32_t>(b->m_stats.m_life);
  return args.Number(cProductionInfo::GetRepairTime(*b, static_cast<int16_t>(missing)));
}

// --- Neutral buildings ---

int NeutralGold(lua_State* L) {
  const HostArgs args(L, "HOST_GET_NEUTRAL_GOLD");
  int32_t id = 0;
  const cBuildingInstance* b = args.Int(1, &id) ? NeutralAt(id) : nullptr;
  // The stock holds fractions but the script sees whole units: 99.8 gold reads as 99.
  return args.Number(b ? static_cast<int32_t>(b->m_stock.m_amount[1]) : 0);
}

int NeutralResource(lua_State* L) {
  const HostArgs args(L, "HOST_GET_NEUTRAL_RESOURCE");
  int32_t id = 0, resource = 0;
  const cBuildingInstance* b = args.Int(1, &id) && Resource(args, 2, &resource) ? NeutralAt(id) : nullptr;
  return args.Number(b ? static_cast<int32_t>(b->m_stock.m_amount[resource]) : 0);
}

// One body serves both the add and the set function. The amount stays a float in the stock, so
// small additions build up even though the getters report whole numbers.
template <bool add>
int ChangeNeutralResource(lua_State* L, const char* name) {
  const HostArgs args(L, name);
  int32_t id = 0, resource = 0;
  float amount = 0.0f;
  cBuildingInstance* b =
      args.Int(1, &id) && Resource(args, 2, &resource) && args.Float(3, &amount) ? NeutralAt(id) : nullptr;
  if (!b) return args.None();
  if (add)
    b->m_stock.Add(resource, amount);
  else
    b->m_stock.m_amount[resource] = amount;
  return args.None();
}

// The neutral building and the side (0..7) of its hate index.
cBuildingInstance* HateOf(const HostArgs& args, int16_t* side) {
  int32_t id = 0;
  // The side is limited to 0..7 because callers use it to index m_disposition. Callers must not
  // touch that array when this returns null.
  return args.Int(1, &id) && args.Side(2, false, side) ? NeutralAt(id) : nullptr;
}

int Hate(lua_State* L) {
  const HostArgs args(L, "HOST_GET_NEUTRAL_HATEINDEX");
  int16_t side = 0;
  const cBuildingInstance* b = HateOf(args, &side);
  return args.Number(b ? b->m_disposition[side] : 0);
}

// Saturates at the 32-bit bounds: a script that keeps adding never turns a hatred into love.
int32_t Saturated(int64_t value) {
  // The sum has to arrive as 64 bits, since clamping after a 32-bit overflow would be too late:
  // 2147483647 + 1 comes in as 2147483648 and goes out as 2147483647.
  return static_cast<int32_t>(value < INT32_MIN ? INT32_MIN : value > INT32_MAX ? INT32_MAX : value);
}

template <bool add>
int ChangeHate(lua_State* L, const char* name) {
  const HostArgs args(L, name);
  int16_t side = 0;
  int32_t value = 0;
  cBuildingInstance* b = HateOf(args, &side);
  if (!b || !args.Int(3, &value)) return args.None();
  // The disposition is widened before the addition, so the sum itself cannot overflow. Setting
  // needs no clamp because the value is already 32 bits.
  b->m_disposition[side] = add ? Saturated(int64_t{b->m_disposition[side]} + value) : value;
  return args.None();
}

int DiplomaticActionBonus(lua_State* L) {
  const HostArgs args(L, "HOST_GET_DIPLOMATIC_ACTION_BONUS");
  int16_t side = 0;
  const cBuildingInstance* b = HateOf(args, &side);
  if (!b) return args.Number(0);
  // Held in 64 bits so that multiplying a large negative value by 5 cannot overflow. Negative
  // values count fivefold and positive ones are capped at 10: -4 gives -20, 7 gives 7 and 25 gives
  // 10.
  const int64_t h = b->m_disposition[side];
  return args.Number(static_cast<double>(h < 0 ? h * 5 : h > 10 ? 10 : h));
}

// --- Ambassadors and trading ---

int SetAmbassadorCost(lua_State* L) {
  const HostArgs args(L, "HOST_SET_AMBASSADOR_COST");
  int16_t side = 0, toward = 0;
  int32_t cost = 0;
  cGameSide* record =
      args.Side(1, false, &side) && args.Side(2, false, &toward) && args.Int(3, &cost) ? ResourceSide(side) : nullptr;
  // The price is kept by the side that is asked, indexed by the side that asks. After setting 300
  // for side 2 toward side 5, SideAmbassadorCost for asker 5 and owner 2 reads 300, and
  // AmbassadorCost for a building of side 2 reads 150; both read 0 if side 5 is a demon side.
  if (record) record->m_ambassadorCost[toward] = cost;
  return args.None();
}

// Demons send no paid ambassadors.
int32_t ForAsker(int16_t side, int32_t cost) { return cost > 0 && IsDemonSide(side) ? 0 : cost; }

int AmbassadorCost(lua_State* L) {
  const HostArgs args(L, "HOST_GET_AMBASSADOR_COST");
  int32_t side = 0, id = 0;
  if (!args.Int(1, &side) || !args.Int(2, &id)) return args.Nil();
  const cBuildingInstance* b = HostBuildingById(id);
  // Missing arguments gave nil above, but an unknown building or a side outside 0..7 gives 0. The
  // check must come before side is used as an array index below.
  if (!b || side < 0 || side > 7) return args.Number(0);
  int32_t cost = 0;
  if (b->m_side == cScenarioData::kNeutralSide) {
    // A neutral building has no owner record to consult, so the price comes from the city or
    // village itself, and any other neutral building costs 0. The halving is integer division: 75
    // becomes 37.
    if (const cCityInstance* city = dynamic_cast<const cCityInstance*>(b))
      cost = city->m_city.ambassadorCost[side] / 2;
    else if (const cVillageInstance* village = dynamic_cast<const cVillageInstance*>(b))
      cost = village->m_village.ambassadorCost[side] / 2;
  } else if (const cGameSide* owner = ResourceSide(b->m_side)) {
    cost = owner->m_ambassadorCost[side] / 2;
  }
  return args.Number(ForAsker(static_cast<int16_t>(side), cost));
}

int SideAmbassadorCost(lua_State* L) {
  const HostArgs args(L, "HOST_GET_SIDE_AMBASSADOR_COST");
  int32_t side = 0, owner = 0;
  if (!args.Int(1, &side) || !args.Int(2, &owner)) return args.Nil();
  const cGameSide* record = side >= 0 && side < 8 ? ResourceSide(static_cast<int16_t>(owner)) : nullptr;
  // Reports the full stored price, where AmbassadorCost reports half of it for a building of the
  // same owner.
  return args.Number(record ? ForAsker(static_cast<int16_t>(side), record->m_ambassadorCost[side]) : 0);
}

int TradingPercentage(lua_State* L) {
  const HostArgs args(L, "HOST_GET_TRADING_PERCENTAGE");
  int32_t side = 0, resource = 0;
  if (!args.Int(1, &side) || !args.Int(2, &resource)) return args.Nil();
  // The side is read with Int instead of Side so that a missing argument yields nil while a number
  // out of range yields 0.
  const cGameSide* record = side >= 0 && side < 8 ? ResourceSide(static_cast<int16_t>(side)) : nullptr;
  return args.Number(
      record && resource >= 0 && resource < cResourceAmounts::COUNT ? record->m_tradingPercentage[resource] : 0);
}

// Turns the name into a string twice, for the table entry and for HostArgs, so the two cannot
// drift apart. The lambda supplies the template argument and captures nothing, which lets it
// convert to a plain function pointer.
#define KIND(NAME, KIND_)                                         \
  {                                                               \
#NAME, [](lua_State * L) { return SetKind<KIND_>(L, #NAME); } \
  }
// The same construction for SetType, whose scripts also pass a type name.
#define TYPE(NAME, KIND_)                                         \
  {                                                               \
#NAME, [](lua_State * L) { return SetType<KIND_>(L, #NAME); } \
  }

}  // namespace

void RegisterResourcesFunctions(HostRegistrar& r) {
  // Entries written without the macros repeat the name that their handler gives to HostArgs, so
  // renaming a function means changing both places.
  r.Family({
      {"HOST_GET_OBJECT_COST", &ObjectCost},
      {"HOST_SET_RESOURCE", &SetSideResource},
      {"HOST_GET_RESOURCE", &SideResource},
      {"HOST_GET_NEUTRAL_GOLD", &NeutralGold},
      {"HOST_ADD_NEUTRAL_RESOURCE",
       [](lua_State* L) { return ChangeNeutralResource<true>(L, "HOST_ADD_NEUTRAL_RESOURCE"); }},
      {"HOST_SET_NEUTRAL_RESOURCE",
       [](lua_State* L) { return ChangeNeutralResource<false>(L, "HOST_SET_NEUTRAL_RESOURCE"); }},
      {"HOST_GET_NEUTRAL_RESOURCE", &NeutralResource},
      {"HOST_GET_UPGRADE_LAIR_COST", &UpgradeLairCost},
      {"HOST_GET_REPAIR_TIME", &RepairTime},
      {"HOST_GET_NEUTRAL_HATEINDEX", &Hate},
      {"HOST_SET_NEUTRAL_HATEINDEX", [](lua_State* L) { return ChangeHate<false>(L, "HOST_SET_NEUTRAL_HATEINDEX"); }},
      {"HOST_ADD_NEUTRAL_HATEINDEX", [](lua_State* L) { return ChangeHate<true>(L, "HOST_ADD_NEUTRAL_HATEINDEX"); }},
      {"HOST_SET_AMBASSADOR_COST", &SetAmbassadorCost},
      {"HOST_GET_DIPLOMATIC_ACTION_BONUS", &DiplomaticActionBonus},
      {"HOST_SET_PRODUCTION_AVAILABILITY", &SetAll},
      TYPE(HOST_SET_PRODUCTION_AVAILABILITY_ARMY, PRODUCTION_KIND_ARMY),
      TYPE(HOST_SET_PRODUCTION_AVAILABILITY_BUILDING, PRODUCTION_KIND_BUILDING),
      TYPE(HOST_SET_PRODUCTION_AVAILABILITY_TECH, PRODUCTION_KIND_TECH),
      TYPE(HOST_SET_PRODUCTION_AVAILABILITY_SPELL, PRODUCTION_KIND_SPELL),
      KIND(HOST_SET_PRODUCTION_AVAILABILITY_ALL_ARMIES, PRODUCTION_KIND_ARMY),
      KIND(HOST_SET_PRODUCTION_AVAILABILITY_ALL_BUILDINGS, PRODUCTION_KIND_BUILDING),
      KIND(HOST_SET_PRODUCTION_AVAILABILITY_ALL_TECHS, PRODUCTION_KIND_TECH),
      KIND(HOST_SET_PRODUCTION_AVAILABILITY_ALL_SPELLS, PRODUCTION_KIND_SPELL),
      {"HOST_SET_UPGRADE_RULE", &SetUpgradeRule},
      {"HOST_GET_AMBASSADOR_COST", &AmbassadorCost},
      {"HOST_GET_SIDE_AMBASSADOR_COST", &SideAmbassadorCost},
      {"HOST_GET_BUILDING_RESOURCE_PER_MINUTE", &IncomePerMinute},
      {"HOST_GET_TRADING_PERCENTAGE", &TradingPercentage},
  });
}

#undef KIND
#undef TYPE
