// The host functions for unit statistics and levels. Scripts read an object's base and final
// statistics and set the base; the final follows at the object's next recomputation, except for
// the maxima and the regenerations, which are recomputed at once so that a spell that raises a
// maximum and then fills it up sees the new maximum.
#include <cstdint>
#include <utility>

#include "Game/GameData/cActiveObjectManager.h"
#include "Game/GameData/cArmy.h"
#include "Game/GameData/cAttackSet.h"
#include "Game/GameData/cMapObjectActive.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cObjectListener.h"
#include "Game/Scripting/HostAPI.h"
#include "Game/Scripting/HostArgs.h"
#include "Game/ScriptingSim/HostObjectArgs.h"

namespace {

// Positions inside the three-element arrays of cObjectStats. They double as template arguments, so
// one GetStat body can serve both the base getter and the final getter of a row.
constexpr int kBase = cObjectStats::BASE, kFinal = cObjectStats::FINAL;

// A 16-bit member takes the whole number's low 16 bits.
bool ShortAt(const HostArgs& args, int index, int16_t* out) {
  // The output is written only after a successful read, so a caller's variable keeps its starting
  // value on failure. A large number is wrapped, not refused: 65537 is stored as 1, and 40000 as
  // 40000 - 65536 = -25536. The steps through unsigned types pick out the low bits before the sign
  // is applied.
  int32_t value = 0;
  if (!args.Int(index, &value)) return false;
  *out = static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(value)));
  return true;
}

// One statistic: its three functions and its member, a 16-bit or a float triple.
struct StatRow {
  const char* getBase;
  const char* getFinal;
  const char* setBase;
  // Exactly one of the two member pointers is set in a row, and it must agree with the fractional
  // flag below. GetStat and SetStat choose the pointer by that flag without testing it for null.
  int16_t (cObjectStats::*whole)[3];
  float (cObjectStats::*fraction)[3];
  // When set, SetStat recomputes the object before it returns. When clear, the setter only marks
  // the object's statistics as out of date.
  bool atOnce;
  bool fractional;  // the float member serves, not the 16-bit one
};

// The position of a row matters as well as its content. The index selects the functions
// instantiated for it and the order of registration, and vision has to stay last because
// RegisterStatisticsFunctions takes the final row as the vision row.
constexpr StatRow kStats[] = {
    {"HOST_GET_BASE_ARMOR", "HOST_GET_FINAL_ARMOR", "HOST_SET_BASE_ARMOR", &cObjectStats::m_armor, nullptr, false,
     false},
    {"HOST_GET_BASE_COMBAT", "HOST_GET_FINAL_COMBAT", "HOST_SET_BASE_COMBAT", &cObjectStats::m_combat, nullptr, false,
     false},
    {"HOST_GET_BASE_MOVEMENT_SPEED", "HOST_GET_FINAL_MOVEMENT_SPEED", "HOST_SET_BASE_MOVEMENT_SPEED",
     &cObjectStats::m_moveSpeed, nullptr, false, false},
    {"HOST_GET_BASE_ATTACK_SPEED", "HOST_GET_FINAL_ATTACK_SPEED", "HOST_SET_BASE_ATTACK_SPEED",
     &cObjectStats::m_attackSpeed, nullptr, false, false},
    {"HOST_GET_BASE_DAMAGE", "HOST_GET_FINAL_DAMAGE", "HOST_SET_BASE_DAMAGE", &cObjectStats::m_damage, nullptr, false,
     false},
    {"HOST_GET_BASE_LEADERSHIP", "HOST_GET_FINAL_LEADERSHIP", "HOST_SET_BASE_LEADERSHIP", &cObjectStats::m_leadership,
     nullptr, false, false},
    {"HOST_GET_BASE_RANGE", "HOST_GET_FINAL_RANGE", "HOST_SET_BASE_RANGE", &cObjectStats::m_range, nullptr, false,
     false},
    {"HOST_GET_BASE_MAX_LIFE", "HOST_GET_FINAL_MAX_LIFE", "HOST_SET_BASE_MAX_LIFE", &cObjectStats::m_maxLife, nullptr,
     true, false},
    {"HOST_GET_BASE_MAX_POWER", "HOST_GET_FINAL_MAX_POWER", "HOST_SET_BASE_MAX_POWER", &cObjectStats::m_maxPower,
     nullptr, true, false},
    {"HOST_GET_BASE_LIFE_REGEN", "HOST_GET_FINAL_LIFE_REGEN", "HOST_SET_BASE_LIFE_REGEN", nullptr,
     &cObjectStats::m_healthRegen, true, true},
    {"HOST_GET_BASE_POWER_REGEN", "HOST_GET_FINAL_POWER_REGEN", "HOST_SET_BASE_POWER_REGEN", nullptr,
     &cObjectStats::m_powerRegen, true, true},
    {"HOST_GET_BASE_VISION", "HOST_GET_FINAL_VISION", "HOST_SET_BASE_VISION", &cObjectStats::m_vision, nullptr, false,
     false},
};
constexpr size_t kStatCount = sizeof kStats / sizeof *kStats;

// Lua calls a C function with nothing but its state, so the row and the array position are fixed
// at compile time. Each pair of arguments gives a separate function whose address can be
// registered under its own name.
template <size_t I, int Member>
int GetStat(lua_State* L) {
  const StatRow& row = kStats[I];
  const HostArgs args(L, Member == kBase ? row.getBase : row.getFinal);
  const cMapObjectActiveInstance* object = HostObjectAt(args, 1);
  // An argument that leads to no object gives nil, which a script can tell apart from a statistic
  // whose value is 0.
  if (!object) return args.Nil();
  return args.Number(!row.fractional ? static_cast<double>((object->m_stats.*row.whole)[Member])
                                     : static_cast<double>((object->m_stats.*row.fraction)[Member]));
}

template <size_t I>
int SetStat(lua_State* L) {
  const StatRow& row = kStats[I];
  const HostArgs args(L, row.setBase);
  cMapObjectActiveInstance* object = HostObjectAt(args, 1);
  if (!object) return HostArgs::None();
  if (!row.fractional) {
    int16_t value = 0;
    // An unreadable value leaves before the base or the dirty flag is touched, so a failed call
    // causes no recomputation.
    if (!ShortAt(args, 2, &value)) return HostArgs::None();
    (object->m_stats.*row.whole)[kBase] = value;
  } else {
    float value = 0.0f;
    if (!args.Float(2, &value)) return HostArgs::None();
    (object->m_stats.*row.fraction)[kBase] = value;
  }
  // The base is stored and the flag raised before the immediate recomputation, so RecomputeStats
  // works from the new base. For a row without atOnce the flag is the only trace left for the
  // later update.
  object->m_statsDirty = 1;
  if (row.atOnce) object->RecomputeStats();
  return HostArgs::None();
}

int GetCurrentLife(lua_State* L) {
  const HostArgs args(L, "HOST_GET_CURRENT_LIFE");
  int32_t id = -1;
  // The id itself is not used afterwards; the read separates two failures. An argument that is no
  // number gives nil, while a number that designates no object gives 0, so a script can compare
  // the life of a vanished object without a nil test.
  if (!args.Int(1, &id)) return args.Nil();
  const cMapObjectActiveInstance* object = HostObjectAt(args, 1);
  return args.Number(object ? object->m_stats.m_life : 0.0);
}

int GetCurrentPower(lua_State* L) {
  const HostArgs args(L, "HOST_GET_CURRENT_POWER");
  const cMapObjectActiveInstance* object = HostObjectAt(args, 1);
  // A missing object gives nil here, not the 0 that GetCurrentLife answers for a number without an
  // object.
  return object ? args.Number(object->m_stats.m_power) : args.Nil();
}

// The value is lowered to the maximum, never raised: what it does at 0 or below is the object's
// own update's to decide.
void SetCurrent(lua_State* L, const char* function, float cObjectStats::*current, int16_t (cObjectStats::*maximum)[3]) {
  const HostArgs args(L, function);
  cMapObjectActiveInstance* object = HostObjectAt(args, 1);
  int32_t value = 0;
  // Both the object and the number are needed; if either fails, the current value stays and no
  // listener is told.
  if (!object || !args.Int(2, &value)) return;
  // The limit is the final maximum, not the base. With a final maximum of 300, a request for 500
  // stores 300, one for 120 stores 120, and one for -20 stores -20. A base maximum set just before
  // already counts, since the rows for maximum life and power recompute at once.
  const int32_t top = (object->m_stats.*maximum)[kFinal];
  object->m_stats.*current = static_cast<float>(value > top ? top : value);
  // The selections panel redraws the bars of what is selected.
  if (object->m_selected) cObjectListeners::SelectionChanged();
}
int SetCurrentLife(lua_State* L) {
  SetCurrent(L, "HOST_SET_CURRENT_LIFE", &cObjectStats::m_life, &cObjectStats::m_maxLife);
  return HostArgs::None();
}
int SetCurrentPower(lua_State* L) {
  SetCurrent(L, "HOST_SET_CURRENT_POWER", &cObjectStats::m_power, &cObjectStats::m_maxPower);
  return HostArgs::None();
}

int SetLevel(lua_State* L) {
  const HostArgs args(L, "HOST_SET_LEVEL");
  cMapObjectActiveInstance* object = HostObjectAt(args, 1);
  int16_t level = 0;
  // The level goes through the same 16-bit wrapping as the whole statistics. Only the flag is
  // raised, so statistics that depend on the level follow at the next recomputation.
  if (object && ShortAt(args, 2, &level)) {
    object->m_stats.m_level = level;
    object->m_statsDirty = 1;
  }
  return HostArgs::None();
}

int GetLevel(lua_State* L) {
  const HostArgs args(L, "HOST_GET_LEVEL");
  const cMapObjectActiveInstance* object = HostObjectAt(args, 1);
  return object ? args.Number(object->m_stats.m_level) : args.Nil();
}

int Promote(lua_State* L) {
  const HostArgs args(L, "HOST_PROMOTE");
  cMapObjectActiveInstance* object = HostObjectAt(args, 1);
  // An object that is not an army gives nil, which keeps "cannot be asked" apart from the 0 of a
  // promotion that was refused.
  if (!object || object->m_activeKind != KIND_ARMY) return args.Nil();
  int32_t free = 0;
  // The second argument is optional and counts as 0 when it is absent or not a number.
  if (!args.Int(2, &free)) free = 0;
  // Only the low byte is handed on: 257 arrives as 1, 256 as 0 and -1 as 255.
  return args.Number(object->Promote(free & 0xff) ? 1 : 0);
}

int CanPromote(lua_State* L) {
  const HostArgs args(L, "HOST_CAN_PROMOTE");
  const cMapObjectActiveInstance* object = HostObjectAt(args, 1);
  // The kind is checked first, and the cast then gives null if the type is missing or is not a
  // cArmy, so the one test of type below covers all of these cases.
  const cArmy* type =
      object && object->m_activeKind == KIND_ARMY ? dynamic_cast<const cArmy*>(object->m_type) : nullptr;
  // The negative answer is nil rather than 0, because Lua treats 0 as true in a condition.
  return type && type->m_canPromote ? args.Number(1) : args.Nil();
}

int GetUnitIdFromActiveObject(lua_State* L) {
  const HostArgs args(L, "HOST_GET_UNIT_ID_FROM_ACTIVE_OBJECT");
  const cMapObjectActiveInstance* object = HostObjectAt(args, 1);
  // This is the number of the object's type, shared by all objects of that type, not the id of the
  // object that was passed in.
  return object ? args.Number(object->m_typeId) : args.Nil();
}

int GetCurrentAttackRange(lua_State* L) {
  const HostArgs args(L, "HOST_GET_CURRENT_ATTACK_RANGE");
  const cMapObjectActiveInstance* object = HostObjectAt(args, 1);
  if (!object) return args.Nil();
  const cMapObjectActive* type = object->m_type;
  const int16_t current = object->m_currentAttack;
  // The index is checked at both ends before it is used. For a type with two attacks, 0 and 1
  // select an attack, while -1 or 2 falls through to the object's final range statistic, as does
  // an object without a type.
  if (type && current >= 0 && current < static_cast<int>(type->m_attacks.attacks.size()))
    return args.Number(object->GetRangeOf(type->m_attacks.attacks[static_cast<size_t>(current)]));
  return args.Number(object->m_stats.m_range[kFinal]);
}

cMapObjectActive* TypeAt(const HostArgs& args, int index) {
  int32_t id = -1;
  // Type ids are checked against the 16-bit range instead of being wrapped as values are. Without
  // the check, 65537 would become 1 and reach a different type.
  if (!args.Int(index, &id) || id < INT16_MIN || id > INT16_MAX) return nullptr;
  // The cast gives null for an unknown id and also for a type that is not a cMapObjectActive, so
  // callers need a single null test.
  return dynamic_cast<cMapObjectActive*>(cActiveObjectManager::GetInstance()->GetTypeById(static_cast<int16_t>(id)));
}

// A type's base value for the objects made after the change; those on the map keep theirs.
void SetTypeValue(lua_State* L, const char* function, int16_t cObjectTypeStats::*member) {
  const HostArgs args(L, function);
  cMapObjectActive* type = TypeAt(args, 1);
  int16_t value = 0;
  if (type && ShortAt(args, 2, &value)) type->m_stats.*member = value;
}
int SetActiveDamage(lua_State* L) {
  SetTypeValue(L, "HOST_SET_ACTIVE_DAMAGE", &cObjectTypeStats::m_damage);
  return HostArgs::None();
}
int SetActivePower(lua_State* L) {
  SetTypeValue(L, "HOST_SET_ACTIVE_POWER", &cObjectTypeStats::m_power);
  return HostArgs::None();
}

// Reads the shared type record, so changes made through SetTypeValue show up here at once,
// whatever the objects on the map hold.
int GetTypeValue(lua_State* L, const char* function, int16_t cObjectTypeStats::*member) {
  const HostArgs args(L, function);
  const cMapObjectActive* type = TypeAt(args, 1);
  return type ? args.Number(type->m_stats.*member) : args.Nil();
}
int GetActiveLife(lua_State* L) { return GetTypeValue(L, "HOST_GET_ACTIVE_LIFE", &cObjectTypeStats::m_life); }
int GetActiveArmor(lua_State* L) { return GetTypeValue(L, "HOST_GET_ACTIVE_ARMOR", &cObjectTypeStats::m_armor); }

// A statistic's three functions: its base, its final value, then the base's setter.
template <size_t I>
void RegisterStat(HostRegistrar& r) {
  // The addresses come from separate template instantiations, and the names from the same row, so
  // a name cannot be paired with another row's function.
  r.Family({{kStats[I].getBase, &GetStat<I, kBase>},
            {kStats[I].getFinal, &GetStat<I, kFinal>},
            {kStats[I].setBase, &SetStat<I>}});
}

// The index pack unfolds into one RegisterStat call per index, run from left to right. Indices 0,
// 1, 2 register armor, combat and movement speed in that order.
template <size_t... I>
void RegisterStats(HostRegistrar& r, std::index_sequence<I...>) {
  (RegisterStat<I>(r), ...);
}

}  // namespace

// Vision, the last row, follows the current life and power.
void RegisterStatisticsFunctions(HostRegistrar& r) {
  // With the table's twelve rows this is 11, and the sequence below covers rows 0 to 10. A row
  // appended after vision would take its place here, and vision would move into the first group.
  constexpr size_t kVision = kStatCount - 1;
  RegisterStats(r, std::make_index_sequence<kVision>());
  r.Family({
      {"HOST_GET_CURRENT_LIFE", GetCurrentLife},
      {"HOST_SET_CURRENT_LIFE", SetCurrentLife},
      {"HOST_GET_CURRENT_POWER", GetCurrentPower},
      {"HOST_SET_CURRENT_POWER", SetCurrentPower},
  });
  RegisterStat<kVision>(r);
  r.Family({
      {"HOST_SET_LEVEL", SetLevel},
      {"HOST_GET_LEVEL", GetLevel},
      {"HOST_PROMOTE", Promote},
      {"HOST_CAN_PROMOTE", CanPromote},
      {"HOST_GET_UNIT_ID_FROM_ACTIVE_OBJECT", GetUnitIdFromActiveObject},
      {"HOST_GET_CURRENT_ATTACK_RANGE", GetCurrentAttackRange},
      {"HOST_SET_ACTIVE_DAMAGE", SetActiveDamage},
      {"HOST_SET_ACTIVE_POWER", SetActivePower},
      {"HOST_GET_ACTIVE_LIFE", GetActiveLife},
      {"HOST_GET_ACTIVE_ARMOR", GetActiveArmor},
  });
}
