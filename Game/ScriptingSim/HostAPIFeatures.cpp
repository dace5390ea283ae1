// The host functions for unit effects, features, diplomatic costs and agents.
#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <string>
#include <vector>

#include "Framework/Text/cTextLibrary.h"
#include "Game/AI/cVisibleUnitsPool.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Diplomacy/cDiplomaticActionManager.h"
#include "Game/Multiplayer/SendToAll.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/GameData/cActiveObjectManager.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cFeatureInstanceManager.h"
#include "Game/Objects/cListManager.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/Scripting/HostAPI.h"
#include "Game/Scripting/HostArgs.h"
#include "Game/ScriptingSim/HostObjectLists.h"
#include "Platform/win32/CRuntime.h"

namespace {

// --- Units ---

int SetTransparency(lua_State* L) {
  const HostArgs args(L, "HOST_SET_TRANSPARENCY");
  int32_t id = 0, percent = 0;
  cMapObjectActiveInstance* o = args.Int(1, &id) && args.Int(2, &percent) ? HostObjectById(id) : nullptr;
  // Below 0 is fully transparent, 100 and above opaque: the alpha never wraps.
  if (o) o->SetTransparency(static_cast<int16_t>(std::clamp(percent, 0, 100)), true, true);
  return args.None();
}

// Mode 0 ends any concealment, a pending one with it, and sets the state asked for; mode 1 makes
// the army invisible where it stands and conceals it for the parameter's time (ms). The third
// number is read only to keep the scripts' argument order.
int ActivateArmyEffect(lua_State* L) {
  const HostArgs args(L, "HOST_ACTIVATE_ARMY_EFFECT");
  int32_t id = 0, mode = 0, state = -1, parameter = -1;
  double unused = 0.0;
  if (!args.Int(1, &id) || !args.Int(2, &mode) || !args.Number(3, &unused)) return args.None();
  cArmyInstance* army = HostArmyById(id);
  if (!army) return args.None();
  if (!lua_isnumber(L, 4) || !args.Int(4, &state)) state = -1;
  if (!lua_isnumber(L, 5) || !args.Int(5, &parameter)) parameter = -1;
  // An army knows the states 0 (none), 1 (timed) and 2 (while unseen); any other would be a state
  // its saved record refuses, so it ends the concealment as the default does.
  if (state < 0 || state > 2) state = 0;
  if (mode == 0) {
    army->EndConceal(1);
    army->SetConcealment(static_cast<int8_t>(state), parameter);
  } else if (mode == 1) {
    army->EndConceal(0);
    army->m_status.m_invisible = 1;
    army->m_status.m_invisibleTimeLeft = 0;
    army->m_status.m_invisibleCell = army->m_gridPos;
    army->SetConcealment(1, parameter);
  }
  return args.None();
}

int IsInvisible(lua_State* L) {
  const HostArgs args(L, "HOST_IS_INVISIBLE");
  int32_t id = 0;
  const cArmyInstance* army = args.Int(1, &id) ? HostArmyById(id) : nullptr;
  return army ? args.Number(army->m_status.m_invisible ? 1 : 0) : args.Nil();
}

int IsInvincible(lua_State* L) {
  const HostArgs args(L, "HOST_IS_INVINCIBLE");
  int32_t id = 0;
  const cMapObjectActiveInstance* o = args.Int(1, &id) ? HostObjectById(id) : nullptr;
  return o && o->m_invincible ? args.Number(1) : args.Nil();
}

int SetInvincible(lua_State* L) {
  const HostArgs args(L, "HOST_UNIT_SET_INVINCIBLE");
  int32_t id = 0, flag = 0;
  cMapObjectActiveInstance* o = args.Int(1, &id) && args.Int(2, &flag) ? HostObjectById(id) : nullptr;
  if (!o) return args.None();
  o->m_invincible = static_cast<uint8_t>(flag & 0xFF);
  o->RecomputeStats();
  return args.None();
}

int EnableAttack(lua_State* L) {
  const HostArgs args(L, "HOST_UNIT_ENABLE_ATTACK");
  int32_t id = 0, flag = 0;
  cArmyInstance* army = args.Int(1, &id) && args.Int(2, &flag) ? HostArmyById(id) : nullptr;
  if (army) army->m_status.m_attackDisabled = flag == 0 ? 1 : 0;
  return args.None();
}

int Freeze(lua_State* L) {
  const HostArgs args(L, "HOST_FREEZE_ACTIVE_OBJECT");
  int32_t id = 0, ms = 0;
  if (!args.Int(1, &id) || !args.Int(2, &ms)) return args.Nil();
  cArmyInstance* army = HostArmyById(id);
  return args.Number(army && army->m_alive && army->KnockDown(ms) ? 1 : 0);
}

// The army plays the named animation again each time it ends until the game time reaches the end
// time; the default -1 plays it once.
int SetCustomAnimation(lua_State* L) {
  const HostArgs args(L, "HOST_SET_CUSTOM_ANIMATION");
  int32_t id = 0, until = -1;
  std::string name;
  if (!args.Int(1, &id) || !args.Text(2, &name)) return args.Nil();
  if (!args.Int(3, &until)) until = -1;
  cArmyInstance* army = HostArmyById(id);
  if (!army) return args.Number(0);
  army->m_customAnimationUntil = until;
  army->PlayAnimation(ACTION_CUSTOM, name.c_str());
  return args.Number(1);
}

int SetIdleAnimation(lua_State* L) {
  const HostArgs args(L, "HOST_SET_IDLE_ANIMATION");
  int32_t id = 0;
  if (!args.Int(1, &id)) return args.Nil();
  cArmyInstance* army = HostArmyById(id);
  if (!army) return args.Number(0);
  army->PlayAnimation(ACTION_IDLE, nullptr);
  return args.Number(1);
}

constexpr double kNoDistance = 9999;

int Distance(lua_State* L) {
  const HostArgs args(L, "HOST_CALC_DIST");
  int32_t a = 0, b = 0;
  if (!args.Int(1, &a) || !args.Int(2, &b)) return args.Nil();
  const cMapObjectActiveInstance* from = HostObjectById(a);
  const cMapObjectActiveInstance* to = HostObjectById(b);
  if (!from || !to) return args.Number(kNoDistance);
  const double dx = to->m_gridPos.x - from->m_gridPos.x, dy = to->m_gridPos.y - from->m_gridPos.y;
  return args.Number(std::sqrt(dx * dx + dy * dy));
}

// --- Heroes ---

// One of the greater heroes of the side's race for the scenario's age. The pick takes the
// program's own generator, not the game's dice: only the machine that runs the script asks, and
// the dice must stay in step between the players.
int AgeGreaterHero(lua_State* L) {
  const HostArgs args(L, "HOST_GET_AGE_GREATER_HERO");
  int16_t side = 0;
  if (!args.Side(1, false, &side)) return args.Nil();
  const cGameScenarioData* scenario = cGameScenarioData::GetInstance();
  const cGameSide* record = scenario->GetGameSide(side);
  if (!record || scenario->m_age < 0 || scenario->m_age > 7) return args.Nil();
  const std::vector<int32_t>& heroes =
      cActiveObjectManager::GetInstance()->GetGreaterTypes(record->m_race, scenario->m_age);
  if (heroes.empty()) return args.Nil();
  return args.Number(heroes[static_cast<size_t>(crt::rand()) % heroes.size()]);
}

// --- The selection lock ---

int AllowsSelectionChanges(lua_State* L) {
  const HostArgs args(L, "HOST_GET_ALLOW_SELECTION_CHANGES");
  return cListManager::AllowsSelectionChanges() ? args.Number(1) : args.Nil();
}

// The low 8 bits decide, so 256 locks.
int SetAllowSelectionChanges(lua_State* L) {
  const HostArgs args(L, "HOST_SET_ALLOW_SELECTION_CHANGES");
  int32_t flag = 0;
  if (args.Int(1, &flag)) cListManager::SetAllowsSelectionChanges(static_cast<uint8_t>(flag & 0xFF));
  return args.None();
}

// --- Features ---

cFeatureInstanceManager* Features() { return cFeatureInstanceManager::GetInstance(); }

// A cell and radius in 16 bits: a cell outside them lies off every map, and a radius is cut to
// the widest a map can have, so no search runs past the map's size.
bool Circle(const HostArgs& args, int16_t* x, int16_t* y, int16_t* r) {
  int32_t cx = 0, cy = 0, radius = 0;
  if (!args.Int(1, &cx) || !args.Int(2, &cy) || !args.Int(3, &radius)) return false;
  if (cx < -0x8000 || cx > 0x7FFF || cy < -0x8000 || cy > 0x7FFF || radius < 0) return false;
  *x = static_cast<int16_t>(cx);
  *y = static_cast<int16_t>(cy);
  *r = static_cast<int16_t>(std::min(radius, 0x7FFF));
  return true;
}

int CreateFeature(lua_State* L) {
  const HostArgs args(L, "HOST_CREATE_FEATURE_BY_NAME");
  std::string name;
  int32_t x = 0, y = 0;
  float scale = 1.0f, heading = 0.0f;
  if (!args.Text(1, &name) || !args.Int(2, &x) || !args.Int(3, &y)) return args.Nil();
  if (!args.Float(4, &scale)) scale = 1.0f;
  if (!args.Float(5, &heading)) heading = 0.0f;
  if (x < 0 || x > 0x7FFF || y < 0 || y > 0x7FFF) return args.Number(-1);
  const char* display = cTextLibrary::GetInstance()->GetText(name.c_str());
  return args.Number(
      Features()->CreateFeatureByName(display, static_cast<int16_t>(x), static_cast<int16_t>(y), scale, heading));
}

int DestroyFeature(lua_State* L) {
  const HostArgs args(L, "HOST_DESTROY_FEATURE_BY_ID");
  int32_t id = 0;
  if (args.Int(1, &id)) Features()->DestroyFeature(id);
  return args.None();
}

int DestroyFeaturesAround(lua_State* L) {
  const HostArgs args(L, "HOST_DESTROY_FEATURES_XYR");
  int16_t x = 0, y = 0, r = 0;
  if (Circle(args, &x, &y, &r)) Features()->DestroyFeaturesInCircle(x, y, r);
  return args.None();
}

int FeaturesAround(lua_State* L) {
  const HostArgs args(L, "HOST_GET_FEATURE_BY_XYR");
  int32_t ignored = 0;
  if (!args.Int(1, &ignored) || !args.Int(2, &ignored) || !args.Int(3, &ignored)) return args.Nil();
  std::vector<int32_t> ids;
  int16_t x = 0, y = 0, r = 0;
  if (Circle(args, &x, &y, &r)) Features()->GetFeaturesInCircle(x, y, r, ids);
  return HostHandOut(args, ids);
}

// --- Diplomatic costs and agents ---

// The action with the Id at the position and the side (0..7) after it; false for either unknown.
bool ActionAndSide(const HostArgs& args, int actionAt, int sideAt, cDiplomaticAction** action, int16_t* side) {
  std::string id;
  if (!args.Text(actionAt, &id) || !args.Side(sideAt, false, side)) return false;
  *action = cDiplomaticActionManager::GetInstance()->FindAction(id.c_str());
  return *action != nullptr && cGameScenarioData::GetInstance()->GetGameSide(*side) != nullptr;
}

// The action's cost for the side, which pays by its race.
cResourceAmounts CostFor(const cDiplomaticAction& action, int16_t side, cGameSide** record) {
  *record = cGameScenarioData::GetInstance()->GetGameSide(side);
  return action.GetCost((*record)->m_race == cSide::kMortal);
}

enum class Charge { kCheck, kDeduct, kGain };

template <Charge charge>
int DiplomacyCost(lua_State* L, const char* name) {
  const HostArgs args(L, name);
  cDiplomaticAction* action = nullptr;
  int16_t side = 0;
  if (!ActionAndSide(args, 1, 2, &action, &side)) return args.Nil();
  cGameSide* record = nullptr;
  const cResourceAmounts cost = CostFor(*action, side, &record);
  if (charge == Charge::kGain) {
    record->m_resources += cost;
    return args.Number(1);
  }
  if (!record->m_resources.CanAfford(cost)) return args.Nil();
  if (charge == Charge::kDeduct) record->m_resources -= cost;
  return args.Number(1);
}

// The agents an action took are gone from the building: every machine is told the new count.
int DiplomaticUnitRetire(lua_State* L) {
  const HostArgs args(L, "HOST_DIPLOMATIC_UNIT_RETIRE");
  int32_t buildingId = 0;
  int16_t side = 0;
  cDiplomaticAction* action = nullptr;
  if (!args.Int(1, &buildingId) || !ActionAndSide(args, 3, 2, &action, &side)) return args.None();
  cBuildingInstance* building = HostBuildingById(buildingId);
  const int32_t n = action->NumAmbassadorsRequired;
  const int kind = action->GetClass();
  if (!building || n <= 0 || kind < 0) return args.None();
  int32_t* counts[3] = {building->m_ambassadorsInside, building->m_spiesInside, building->m_succubiInside};
  int32_t& count = counts[kind][side];
  count = std::max<int64_t>(0, static_cast<int64_t>(count) - n);
  cSiteAgentsMessage message;
  message.side = side;
  message.site = buildingId;
  message.kind = static_cast<int16_t>(kind);
  message.count = static_cast<int16_t>(std::min<int32_t>(count, INT16_MAX));
  SendToAll(368, message);
  return args.None();
}

// A trader of this machine's enters the building as one of its side's ambassadors there, at
// most ten, and leaves the game; every other machine does the same from the message.
int AddTraderIntoBuilding(lua_State* L) {
  const HostArgs args(L, "HOST_ADD_TRADER_INTO_BUILDING");
  int32_t buildingId = 0, traderId = 0, resource = 0;
  int16_t side = 0;
  float amount = 0.0f;
  if (!args.Int(1, &buildingId) || !args.Side(2, false, &side) || !args.Int(3, &traderId) || !args.Int(4, &resource) ||
      !args.Float(5, &amount) || resource < 0 || resource >= cResourceAmounts::COUNT)
    return args.None();
  cBuildingInstance* building = HostBuildingById(buildingId);
  cArmyInstance* trader = HostArmyById(traderId);
  if (!building || !trader || !trader->IsLocallyControlled()) return args.None();
  constexpr int32_t kMostAmbassadors = 10;
  int32_t& count = building->m_ambassadorsInside[side];
  count = std::min(count + 1, kMostAmbassadors);
  cAddTraderMessage message;
  message.building = buildingId;
  message.side = side;
  message.trader = traderId;
  message.count = count;
  message.resource = resource;
  message.amount = amount;
  SendToAll(369, message);
  trader->LeaveUnitGroup();
  trader->m_remove = 1;
  return args.None();
}

#define CHARGE(NAME, KIND)                                                     \
  {                                                                            \
#NAME, [](lua_State * L) { return DiplomacyCost<Charge::KIND>(L, #NAME); } \
  }

}  // namespace

// The armies and attacking buildings hostile to the object within its sight, invulnerable ones
// left out; 0 when the id names no object.
int ScriptingEngine::HostAPI::HOST_COUNT_COMBAT_THREATS(lua_State* L) {
  const HostArgs args(L, "HOST_COUNT_COMBAT_THREATS");
  int32_t id = -1;
  if (!args.Int(1, &id)) return args.Nil();
  if (!cActiveObjectInstanceManager::GetInstance()->GetObject(id)) return args.Number(0);
  return args.Number(cVisibleUnitsPool::GetInstance()->CountCombatThreats(id));
}

void RegisterFeaturesFunctions(HostRegistrar& r) {
  r.Family({
      CHARGE(HOST_CHECK_DIPLOMACY_ACTION_COST, kCheck),
      CHARGE(HOST_DEDUCT_DIPLOMACY_ACTION_COST, kDeduct),
      CHARGE(HOST_GAIN_DIPLOMACY_ACTION_COST, kGain),
      {"HOST_DIPLOMATIC_UNIT_RETIRE", &DiplomaticUnitRetire},
      {"HOST_ADD_TRADER_INTO_BUILDING", &AddTraderIntoBuilding},
      {"HOST_SET_TRANSPARENCY", &SetTransparency},
      {"HOST_ACTIVATE_ARMY_EFFECT", &ActivateArmyEffect},
      {"HOST_IS_INVINCIBLE", &IsInvincible},
      {"HOST_IS_INVISIBLE", &IsInvisible},
      {"HOST_CALC_DIST", &Distance},
      {"HOST_COUNT_COMBAT_THREATS", &ScriptingEngine::HostAPI::HOST_COUNT_COMBAT_THREATS},
      {"HOST_DESTROY_FEATURES_XYR", &DestroyFeaturesAround},
      {"HOST_DESTROY_FEATURE_BY_ID", &DestroyFeature},
      {"HOST_CREATE_FEATURE_BY_NAME", &CreateFeature},
      {"HOST_GET_FEATURE_BY_XYR", &FeaturesAround},
      {"HOST_GET_AGE_GREATER_HERO", &AgeGreaterHero},
      {"HOST_SET_CUSTOM_ANIMATION", &SetCustomAnimation},
      {"HOST_SET_IDLE_ANIMATION", &SetIdleAnimation},
      {"HOST_UNIT_ENABLE_ATTACK", &EnableAttack},
      {"HOST_FREEZE_ACTIVE_OBJECT", &Freeze},
      {"HOST_UNIT_SET_INVINCIBLE", &SetInvincible},
      {"HOST_GET_ALLOW_SELECTION_CHANGES", &AllowsSelectionChanges},
      {"HOST_SET_ALLOW_SELECTION_CHANGES", &SetAllowSelectionChanges},
  });
}
