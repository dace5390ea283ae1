// The host functions for player tests, saved values, extended combat, missiles, damage numbers,
// objectives and notices.
#include <cmath>
#include <string>

#include "Game/Map/cMapSystem.h"
#include "Game/Rules/cCombat.h"
#include "Game/Rules/cMissile.h"
#include "Game/Rules/cMissileInstance.h"
#include "Game/Rules/cMissileInstanceManager.h"
#include "Game/Rules/cObjectivesManager.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/Scripting/HostAPI.h"
#include "Game/Scripting/HostArgs.h"
#include "Game/ScriptingSim/HostObjectArgs.h"

namespace {

// Used for primary and secondary objectives only; loss conditions carry no value.
constexpr int32_t kDefaultObjectiveValue = 50;

// The record can be null, so both callers test it before they read m_controller.
const cGameSide* PlayerSideRecord(int16_t side) { return cGameScenarioData::GetInstance()->GetGameSide(side); }

// --- Player tests ---

// The neutral side counts as a computer player; a side not in the game is neither.
int IsAI(lua_State* L) {
  const HostArgs args(L, "HOST_IS_AI");
  int16_t side = 0;
  if (!args.Side(1, true, &side)) return args.Nil();
  // The neutral side passes the argument check but is never looked up: its record stays null and
  // the return below answers 1 for it by its number alone.
  const cGameSide* record = side == cScenarioData::kNeutralSide ? nullptr : PlayerSideRecord(side);
  return side == cScenarioData::kNeutralSide || (record && record->m_controller == cSide::kComputer) ? args.Number(1)
                                                                                                     : args.Nil();
}

// Unlike IsAI, this looks up whatever side the argument check accepts, the neutral one included,
// so the answer rests on the record alone: 1 when there is one and its controller is human,
// otherwise nil.
int IsHumanPlayer(lua_State* L) {
  const HostArgs args(L, "HOST_IS_HUMANPLAYER");
  int16_t side = 0;
  const cGameSide* record = args.Side(1, true, &side) ? PlayerSideRecord(side) : nullptr;
  return record && record->m_controller == cSide::kHuman ? args.Number(1) : args.Nil();
}

// --- Objectives ---

cObjectivesManager* Objectives() { return cObjectivesManager::GetInstance(); }

// The side (0..7) and the 16-bit id every objective call starts with.
bool SideAndId(const HostArgs& args, int16_t* side, int16_t* id) {
  int32_t value = 0;
  // The id is read as 32 bits and checked before it is narrowed, since 40000 would otherwise turn
  // into -25536 and name a different objective. On failure the side may already have been written,
  // so callers must not use either output after a false result.
  if (!args.Side(1, false, side) || !args.Int(2, &value) || value < -0x8000 || value > 0x7FFF) return false;
  *id = static_cast<int16_t>(value);
  return true;
}

// Chooses the objective list at compile time, so one template body can serve three host functions.
enum class List { kPrimary, kSecondary, kLoss };

// Reads side, id, text and, except for a loss condition, a value, and calls the manager only once
// the first three are good. The list is a template argument, so exactly one of the three calls at
// the end runs in each instance.
template <List list>
int AddObjective(lua_State* L, const char* name) {
  const HostArgs args(L, name);
  int16_t side = 0, id = 0;
  std::string text;
  int32_t value = kDefaultObjectiveValue;
  if (!SideAndId(args, &side, &id) || !args.Text(3, &text)) return args.None();
  // The value is optional: anything but a number in its place leaves the default.
  if (list != List::kLoss && !args.Int(4, &value)) value = kDefaultObjectiveValue;
  const cString stored(text.c_str());
  if (list == List::kPrimary) Objectives()->AddPrimaryObjective(side, id, stored, OBJECTIVE_SCRIPT, value);
  if (list == List::kSecondary) Objectives()->AddSecondaryObjective(side, id, stored, OBJECTIVE_SCRIPT, value);
  if (list == List::kLoss) Objectives()->AddLossCondition(side, id, stored, OBJECTIVE_SCRIPT);
  // The script gets no result either way, so a refused call looks the same to it as one that added
  // the objective.
  return args.None();
}

// Needs only the side and the id, which go to the one list the template argument names. Whether
// that list holds the id is not tested here but left to the manager.
template <List list>
int RemoveObjective(lua_State* L, const char* name) {
  const HostArgs args(L, name);
  int16_t side = 0, id = 0;
  if (!SideAndId(args, &side, &id)) return args.None();
  if (list == List::kPrimary) Objectives()->RemovePrimaryObjective(side, id);
  if (list == List::kSecondary) Objectives()->RemoveSecondaryObjective(side, id);
  if (list == List::kLoss) Objectives()->RemoveLossCondition(side, id);
  return args.None();
}

// The state is handed on as the script gave it, with no range check here. A missing or non-numeric
// state ends the call before the manager is reached, so the objective keeps the state it had.
template <List list>
int SetObjectiveState(lua_State* L, const char* name) {
  const HostArgs args(L, name);
  int16_t side = 0, id = 0;
  int32_t state = 0;
  if (!SideAndId(args, &side, &id) || !args.Int(3, &state)) return args.None();
  if (list == List::kPrimary) Objectives()->SetPrimaryObjectiveState(side, id, state);
  if (list == List::kSecondary) Objectives()->SetSecondaryObjectiveState(side, id, state);
  if (list == List::kLoss) Objectives()->SetLossConditionState(side, id, state);
  return args.None();
}

// --- Extended combat ---

// The five adjustments from the position on: attack, defence and armour bonus, extra damage, and
// the damage factor.
struct CombatAdjustments {
  // These starting values never reach a fight: both callers drop the whole struct unless
  // AdjustmentsAt has read all five fields.
  int32_t attack = 0, defence = 0, armour = 0, extra = 0;
  float factor = 1.0f;
};

// Reads from left to right and stops at the first bad argument, so a false result can leave the
// earlier fields filled. With index 3, positions 3 to 6 are the whole numbers and position 7 is
// the factor.
bool AdjustmentsAt(const HostArgs& args, int index, CombatAdjustments* out) {
  return args.Int(index, &out->attack) && args.Int(index + 1, &out->defence) && args.Int(index + 2, &out->armour) &&
         args.Int(index + 3, &out->extra) && args.Float(index + 4, &out->factor);
}

// All seven arguments are required; if one is missing, no combat takes place and nothing is
// reported back as a result. The two ids are not looked up here but passed to the combat rules as
// they are.
int DoCombatExtended(lua_State* L) {
  const HostArgs args(L, "HOST_DO_COMBAT_EXTENDED");
  int32_t attacker = -1, target = -1;
  CombatAdjustments a;
  if (args.Int(1, &attacker) && args.Int(2, &target) && AdjustmentsAt(args, 3, &a))
    cCombat::GetInstance()->DoCombat(attacker, target, a.attack, a.defence, a.armour, a.extra, a.factor);
  return args.None();
}

// The script names a missile in place of an attacker: the owner and the combat stats come from the
// missile itself, and the siege flag from its type. The handle is resolved first, and the target
// and adjustments are not read if it designates no live missile.
int DoMissileCombatExtended(lua_State* L) {
  const HostArgs args(L, "HOST_DO_MISSILE_COMBAT_EXTENDED");
  const cMissileInstance* missile = HostMissileAt(args, 1);
  int32_t target = -1;
  CombatAdjustments a;
  if (missile && args.Int(2, &target) && AdjustmentsAt(args, 3, &a))
    cCombat::GetInstance()->DoMissileCombat(missile->m_owner, missile->m_stats, missile->GetType()->m_siege != 0,
                                            target, a.attack, a.defence, a.armour, a.extra, a.factor);
  return args.None();
}

// --- Missiles ---

int MissileName(lua_State* L) {
  const HostArgs args(L, "HOST_GET_MISSILE_NAME");
  const cMissileInstance* missile = HostMissileAt(args, 1);
  return missile ? args.String(missile->GetType()->GetName().GetText()) : args.Nil();
}

// A number of the live missile at position 1; nil for a stale handle or anything else.
template <class Get>
int MissileNumber(lua_State* L, const char* name, Get get) {
  // The getter runs only after the handle has resolved, which is why the lambdas in the table
  // below can take a reference and need no null test.
  const HostArgs args(L, name);
  const cMissileInstance* missile = HostMissileAt(args, 1);
  return missile ? args.Number(get(*missile)) : args.Nil();
}

int MissileWorldPos(lua_State* L) {
  const HostArgs args(L, "HOST_GET_MISSILE_WORLD_POS");
  const cMissileInstance* missile = HostMissileAt(args, 1);
  // Each push returns 1, so the sum is the number of results handed to Lua. Three nils keep that
  // count the same as for a live missile.
  if (!missile) return args.Nil() + args.Nil() + args.Nil();
  const D3DVECTOR at = missile->GetPosition();
  return args.Number(at.x) + args.Number(at.y) + args.Number(at.z);
}

// The cell under the missile; a point off the map (or past what a cell index holds) is no cell.
int MissileLocation(lua_State* L) {
  const HostArgs args(L, "HOST_GET_MISSILE_LOCATION");
  const cMissileInstance* missile = HostMissileAt(args, 1);
  // Without a missile the point becomes (-1, -1), which fails the range test below, so a stale
  // handle and a point off the map share one nil path.
  const D3DVECTOR at = missile ? missile->GetPosition() : D3DVECTOR{-1.0f, -1.0f, 0.0f};
  const cMapSystem* map = cMapSystem::GetInstance();
  // This must come before the casts: converting a float that int16_t cannot hold is undefined, and
  // 32768 is the first whole number too large for it. Negatives are refused as floats because -0.5
  // would be cut to 0 and pass for a point on the map.
  const bool inside =
      std::isfinite(at.x) && std::isfinite(at.y) && at.x >= 0.0f && at.y >= 0.0f && at.x < 32768.0f && at.y < 32768.0f;
  if (!inside) return args.Nil() + args.Nil();
  const int16_t wx = static_cast<int16_t>(at.x), wy = static_cast<int16_t>(at.y);
  // The range test only proves that the numbers fit; the map itself decides whether a cell lies
  // there.
  if (!map->GetGridAtWorldPos(wx, wy)) return args.Nil() + args.Nil();
  return args.Number(wx / kCellSize) + args.Number(wy / kCellSize);
}

// Builds one table entry from a host name, a template and a list. The name is written once and
// used both for registration and for HostArgs, so the two cannot differ. The lambda captures
// nothing, which lets it convert to the plain function pointer Lua needs.
#define OBJECTIVE(NAME, DO, LIST)                                 \
  {                                                               \
#NAME, [](lua_State * L) { return DO<List::LIST>(L, #NAME); } \
  }

}  // namespace

// Handlers outside the OBJECTIVE macro repeat their script name in their own HostArgs, so a rename
// has to be made in both places. The four save and load functions are members of
// ScriptingEngine::HostAPI, defined apart from the handlers above.
void RegisterPlayersFunctions(HostRegistrar& r) {
  r.Family({
      {"HOST_IS_AI", &IsAI},
      {"HOST_IS_HUMANPLAYER", &IsHumanPlayer},
      {"HOST_SAVE_INT", &ScriptingEngine::HostAPI::HOST_SAVE_INT},
      {"HOST_LOAD_INT", &ScriptingEngine::HostAPI::HOST_LOAD_INT},
      {"HOST_SAVE_FLOAT", &ScriptingEngine::HostAPI::HOST_SAVE_FLOAT},
      {"HOST_LOAD_FLOAT", &ScriptingEngine::HostAPI::HOST_LOAD_FLOAT},
      {"HOST_DO_COMBAT_EXTENDED", &DoCombatExtended},
      {"HOST_DO_MISSILE_COMBAT_EXTENDED", &DoMissileCombatExtended},
      {"HOST_GET_MISSILE_NAME", &MissileName},
      {"HOST_GET_MISSILE_SIDE",
       [](lua_State* L) {
         return MissileNumber(L, "HOST_GET_MISSILE_SIDE", [](const cMissileInstance& m) { return m.m_side; });
       }},
      {"HOST_GET_MISSILE_OWNER",
       [](lua_State* L) {
         // The same owner that DoMissileCombatExtended passes on as the attacking party.
         return MissileNumber(L, "HOST_GET_MISSILE_OWNER", [](const cMissileInstance& m) { return m.m_owner; });
       }},
      {"HOST_GET_MISSILE_LOCATION", &MissileLocation},
      {"HOST_GET_MISSILE_WORLD_POS", &MissileWorldPos},
      {"HOST_GET_MISSILE_SPLASH_RADIUS",
       [](lua_State* L) {
         // The radius belongs to the missile's type, so all missiles of one type give the same
         // number.
         return MissileNumber(L, "HOST_GET_MISSILE_SPLASH_RADIUS",
                              [](const cMissileInstance& m) { return m.GetType()->m_splashRadius; });
       }},
      OBJECTIVE(HOST_ADD_PRIMARY_OBJECTIVE, AddObjective, kPrimary),
      OBJECTIVE(HOST_ADD_SECONDARY_OBJECTIVE, AddObjective, kSecondary),
      OBJECTIVE(HOST_ADD_LOSS_CONDITION, AddObjective, kLoss),
      OBJECTIVE(HOST_REMOVE_PRIMARY_OBJECTIVE, RemoveObjective, kPrimary),
      OBJECTIVE(HOST_REMOVE_SECONDARY_OBJECTIVE, RemoveObjective, kSecondary),
      OBJECTIVE(HOST_REMOVE_LOSS_CONDITION, RemoveObjective, kLoss),
      OBJECTIVE(HOST_SET_PRIMARY_OBJECTIVE_STATE, SetObjectiveState, kPrimary),
      OBJECTIVE(HOST_SET_SECONDARY_OBJECTIVE_STATE, SetObjectiveState, kSecondary),
      OBJECTIVE(HOST_SET_LOSS_CONDITION_STATE, SetObjectiveState, kLoss),
  });
}
