// The host functions for units, damage, sides, kind tests and names: scripts create and remove
// armies, hurt objects, move them between sides, ask what an id designates and name the script
// functions an object calls at its events.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "Framework/Text/cTextLibrary.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Armies/cUnitCapManager.h"
#include "Game/GameData/cActiveObjectManager.h"
#include "Game/GameData/cArmy.h"
#include "Game/GameData/cVillage.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Objects/BuildingLookup.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Objects/cFeatureInstance.h"
#include "Game/Objects/cFeatureInstanceManager.h"
#include "Game/Objects/cListManager.h"
#include "Game/Displays/cMapObjectDisplay.h"
#include "Game/Scenario/GameMode.h"
#include "Game/Scenario/StartupLogLine.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scripting/HostAPI.h"
#include "Game/Scripting/HostArgs.h"
#include "Game/ScriptingSim/HostObjects.h"

namespace {

using host_objects::ObjectArg;

// Truth values are 1 and nil.
// A type id is 16-bit: a number beyond that designates no type rather than another one.
bool TypeIdArg(const HostArgs& args, int index, int16_t* out) {
  int32_t id = 0;
  // The result is written only when the number fits. For example, 65537 is refused here, where a
  // plain cast would turn it into type 1.
  if (!args.Int(index, &id) || id < INT16_MIN || id > INT16_MAX) return false;
  *out = static_cast<int16_t>(id);
  return true;
}

// --- Creating, removing and damaging ---------------------------------------------------------

int HOST_SIDE_CAN_CREATE_UNIT(lua_State* L) {
  const HostArgs args(L, "HOST_SIDE_CAN_CREATE_UNIT");
  int16_t side = 0, type = 0;
  // Arguments that cannot be read give nil, while a readable question gets 1 or 0 from the unit
  // cap manager.
  if (!args.Side(1, true, &side) || !TypeIdArg(args, 2, &type)) return args.Nil();
  return args.Number(cUnitCapManager::GetInstance()->CanCreateUnit(side, type) ? 1 : 0);
}

int HOST_CREATE_UNIT(lua_State* L) {
  const HostArgs args(L, "HOST_CREATE_UNIT");
  int16_t type = 0, side = 0;
  int32_t x = 0, y = 0;
  if (!TypeIdArg(args, 1, &type) || !args.Side(2, true, &side) || !args.Int(3, &x) || !args.Int(4, &y))
    return args.Nil();
  const cMapSystem* map = cMapSystem::GetInstance();
  // Positions from 0 up to and including the map's size pass. A map without width or height is
  // refused, since the step below that pulls an edge back by one would give -1.
  if (x < 0 || y < 0 || x > map->m_width || y > map->m_height || map->m_width <= 0 || map->m_height <= 0)
    return args.Nil();
  const cMapObject* armyType = cActiveObjectManager::GetInstance()->GetTypeById(type);
  // The cast fails for an unknown id as well as for a type that is not an army, and both get the
  // same warning. Past this test armyType is known not to be null, which the radius call below
  // relies on.
  if (!dynamic_cast<const cArmy*>(armyType)) {
    StartupLogLine("WARNING:ScriptingEngine::HostAPI::HOST_CREATE_UNIT got invalid armyid %d", type);
    return args.Nil();
  }
  // The far edges are accepted as the map's size; the search starts from the cell inside.
  const GridPos centre(static_cast<int16_t>(std::min(x, map->m_width - 1)),
                       static_cast<int16_t>(std::min(y, map->m_height - 1)));
  GridPos cell;
  // On a map 100 cells wide, x = 100 has been moved to 99 before this search. The room asked for
  // grows with the type's radius, and the army is placed at the cell found, which need not be the
  // one the script named.
  map->GetFreeLocation(&cell, centre, static_cast<int16_t>(armyType->GetRadius() + 1), 40);
  int32_t flag = 1;
  // The fifth argument is optional and counts as yes. Only a number equal to 0 turns it off.
  const uint8_t announce = args.Int(5, &flag) ? (flag != 0) : 1;
  cArmyInstance* army =
      cell.x < 0 ? nullptr : cActiveObjectInstanceManager::GetInstance()->CreateArmyAt(type, side, cell, announce);
  // Null covers two cases: no free cell was found, shown by a negative x, or the manager made no
  // army. The warning prints the cell the search produced, not the position requested.
  if (!army) {
    StartupLogLine("WARNING:ScriptingEngine::HostAPI::HOST_CREATE_UNIT couldnt create army %d at %d,%d ", type, cell.x,
                   cell.y);
    return args.Nil();
  }
  // The script receives the id rather than a pointer, and passes it back to the other functions,
  // which look the object up anew at each call.
  return args.Number(army->m_id);
}

int HOST_REMOVE_OBJECT(lua_State* L) {
  const HostArgs args(L, "HOST_REMOVE_OBJECT");
  // The object is only marked and still exists when the call returns, so code further up the stack
  // that holds a pointer to it is not left with a deleted object by this function.
  if (cMapObjectActiveInstance* object = ObjectArg(args, 1)) object->m_remove = 1;
  return HostArgs::None();
}

int HOST_CREATE_PROJECTILE(lua_State* L) { return HostArgs(L, "HOST_CREATE_PROJECTILE").Nil(); }

// Damage heals nothing: a negative amount is refused.
bool AmountArg(const HostArgs& args, int index, int32_t* out) { return args.Int(index, out) && *out >= 0; }

int HOST_DAMAGE_ACTIVE_OBJECT(lua_State* L) {
  const HostArgs args(L, "HOST_DAMAGE_ACTIVE_OBJECT");
  int32_t attacker = 0, amount = 0;
  cMapObjectActiveInstance* target = ObjectArg(args, 1);
  // The attacker is passed on as a bare id without a lookup, so damage can still be dealt in the
  // name of an object that no longer exists.
  if (target && args.Int(2, &attacker) && AmountArg(args, 3, &amount)) target->TakeDamage(attacker, amount);
  return HostArgs::None();
}

// Damage to each object of the list in its order, the amount from the object's health. The ids
// are copied first: a damage script may edit or delete the list.
template <class Amount>
void DamageList(const HostArgs& args, Amount amountFor) {
  // The caller's function turns the script's number into the damage for one object. This lets the
  // fixed and the percentage version share the argument checks and the walk over the list.
  const ActiveObjectList* list = args.List(1);
  int32_t attacker = 0, value = 0;
  if (!list) {
    // The warning is kept for a pointer that is not a list; an argument of another kind ends the
    // call quietly.
    if (args.IsPointer(1)) args.WarnInvalid();
    return;
  }
  if (!args.Int(2, &attacker) || !AmountArg(args, 3, &value)) return;
  std::vector<int32_t> ids;
  for (int32_t id : *list) ids.push_back(id);
  // Each id is looked up just before its turn, because the damage to an earlier object may have
  // removed a later one. An id that stands in the list twice is hit twice, and the amount is
  // worked out anew for each hit.
  for (int32_t id : ids)
    if (cMapObjectActiveInstance* object = cActiveObjectInstanceManager::GetInstance()->GetObject(id))
      object->TakeDamage(attacker, amountFor(*object, value));
}

int HOST_DAMAGE_ALL_IN_LIST(lua_State* L) {
  DamageList(HostArgs(L, "HOST_DAMAGE_ALL_IN_LIST"),
             [](const cMapObjectActiveInstance&, int32_t amount) { return amount; });
  return HostArgs::None();
}

// The third argument is a percentage, despite the name: 50 stands for half of the life an object
// has at the moment it is hit, not of its maximum.
int HOST_DAMAGE_ALL_IN_LIST_BY_FRACTION(lua_State* L) {
  DamageList(HostArgs(L, "HOST_DAMAGE_ALL_IN_LIST_BY_FRACTION"),
             [](const cMapObjectActiveInstance& object, int32_t percent) {
               // Worked in double and held to 32 bits: a large percent of a large health stays
               // a whole amount.
               const double amount = std::trunc(percent / 100.0 * object.m_stats.m_life);
               // 25 percent of a life of 130 is 32.5 and deals 32. A negative life gives 0 instead
               // of negative damage, and a product beyond 32 bits is held at the largest integer,
               // because the cast would otherwise be undefined.
               return amount >= 2147483647.0 ? INT32_MAX : static_cast<int32_t>(std::max(0.0, amount));
             });
  return HostArgs::None();
}

// --- Sides -----------------------------------------------------------------------------------

int HOST_GET_LOCAL_SIDE(lua_State* L) {
  return HostArgs(L, "HOST_GET_LOCAL_SIDE").Number(cGameScenarioData::GetInstance()->m_localSide);
}

int HOST_GET_NEUTRAL_SIDE(lua_State* L) { return HostArgs(L, "HOST_GET_NEUTRAL_SIDE").Number(8); }

int HOST_IS_SERVER(lua_State* L) { return HostArgs(L, "HOST_IS_SERVER").Truth(cGameMode::Get().IsHost()); }

int HOST_IS_EQUAL(lua_State* L) {
  const HostArgs args(L, "HOST_IS_EQUAL");
  int32_t a = 0, b = 0;
  if (!args.Int(1, &a) || !args.Int(2, &b)) return args.Nil();
  // Only the low 16 bits are compared, so 65537 equals 1 and -1 equals 65535.
  return args.Truth(static_cast<int16_t>(a) == static_cast<int16_t>(b));
}

int HOST_GET_SIDE(lua_State* L) {
  const HostArgs args(L, "HOST_GET_SIDE");
  const cMapObjectActiveInstance* object = ObjectArg(args, 1);
  if (!object) {
    // A missing object is reported as well as answered with nil, whereas HOST_GET_HEALTH answers
    // nil without a warning.
    args.WarnInvalid();
    return args.Nil();
  }
  return args.Number(object->m_side);
}

// A building changes owner as HOST_CONVERT makes it: its convert script hears of it.
void ConvertBuilding(cBuildingInstance* building, int16_t side) {
  // The owner changes before the script runs, so a convert script started from here finds the
  // building already on its new side.
  building->ChangeSide(side, -1, 1);
  building_lookup::RunSlot(building->m_scripts, cBuildingEventScripts::ON_CONVERT, building->m_id, side, 0, 2);
}

// The first army of the side takes the object over; a side without armies still gets it, with
// no taker, so that a script can hand objects to a side that has lost its armies.
int HOST_SET_SIDE(lua_State* L) {
  const HostArgs args(L, "HOST_SET_SIDE");
  cMapObjectActiveInstance* object = ObjectArg(args, 1);
  int16_t side = 0;
  // Giving an object to the side it already belongs to does nothing, so its convert script does
  // not run again. HOST_CONVERT makes no such test.
  if (!object || !args.Side(2, true, &side) || object->m_side == side) return HostArgs::None();
  cMapObjectActiveInstance* taker = nullptr;
  cListIterator it;
  // Walks the objects of the receiving side and stops at the first army, in the order of the list.
  // Buildings in the list are passed over, since only an army can serve as the taker.
  it.Init(cListManager::LIST_SIDE, 1, side);
  for (cMapObjectActiveInstance* o = it.First(); o && !taker; o = it.Next())
    if (o->m_activeKind == KIND_ARMY) taker = o;
  // Buildings and armies change sides by different routes, and an object of any other kind keeps
  // its side.
  if (object->m_activeKind == KIND_BUILDING) {
    cBuildingInstance* building = KindCast<cBuildingInstance>(object);
    // Without an army there is nobody to carry out a capture, so the building changes owner
    // directly, by the same steps as HOST_CONVERT.
    if (!taker) {
      ConvertBuilding(building, side);
      return HostArgs::None();
    }
    // With a taker the order is the reverse of ConvertBuilding: the script is started first and
    // the capture applied after it. A script that reads the building's side can therefore see a
    // different owner on the two routes.
    building_lookup::RunSlot(building->m_scripts, cBuildingEventScripts::ON_CONVERT, building->m_id, side, 0, 2);
    building->ApplyCapture(side, taker);
  } else if (object->m_activeKind == KIND_ARMY) {
    // Converted as a taking army converts it, with its orders, group and capture effect; that
    // needs no taker, so a side without armies gains it too.
    KindCast<cArmyInstance>(object)->ConvertToSide(side);
  }
  return HostArgs::None();
}

int HOST_CONVERT(lua_State* L) {
  const HostArgs args(L, "HOST_CONVERT");
  cMapObjectActiveInstance* object = ObjectArg(args, 1);
  int16_t side = 0;
  // Only buildings are converted here; an army passed in is left alone. The side is not compared
  // with the present owner, so the convert script also runs for a building that already belongs to
  // it.
  if (object && object->m_activeKind == KIND_BUILDING && args.Side(2, true, &side))
    ConvertBuilding(KindCast<cBuildingInstance>(object), side);
  return HostArgs::None();
}

// The side's race when the side takes part in the scenario; -1 otherwise.
int32_t SideRace(const HostArgs& args) {
  int16_t side = 0;
  if (!args.Side(1, false, &side)) return -1;
  const cGameSide* record = cGameScenarioData::GetInstance()->GetGameSide(side);
  // The value -1 matches neither of the races tested below, so a side that is absent from the
  // scenario is neither human nor demon. The two tests are therefore not opposites of each other.
  return record ? record->m_race : -1;
}

int HOST_IS_SIDE_HUMAN(lua_State* L) {
  const HostArgs args(L, "HOST_IS_SIDE_HUMAN");
  return args.Truth(SideRace(args) == 0);
}

int HOST_IS_SIDE_DEMON(lua_State* L) {
  const HostArgs args(L, "HOST_IS_SIDE_DEMON");
  return args.Truth(SideRace(args) == 1);
}

// --- Kind and state tests ----------------------------------------------------------------------

const cBuildingInstance* BuildingOfKind(const HostArgs& args, int32_t kind) {
  const cBuildingInstance* building = host_objects::BuildingArg(args, 1);
  // One null result covers an id that is not a building and a building of another kind, so the
  // tests below need only compare with null.
  return building && building->m_kind == kind ? building : nullptr;
}

int HOST_IS_UNIT(lua_State* L) {
  const HostArgs args(L, "HOST_IS_UNIT");
  return args.Truth(host_objects::ArmyArg(args, 1) != nullptr);
}
int HOST_IS_BUILDING(lua_State* L) {
  const HostArgs args(L, "HOST_IS_BUILDING");
  return args.Truth(host_objects::BuildingArg(args, 1) != nullptr);
}
int HOST_IS_CITY(lua_State* L) {
  const HostArgs args(L, "HOST_IS_CITY");
  return args.Truth(BuildingOfKind(args, BK_CITY) != nullptr);
}
int HOST_IS_VILLAGE(lua_State* L) {
  const HostArgs args(L, "HOST_IS_VILLAGE");
  return args.Truth(BuildingOfKind(args, BK_VILLAGE) != nullptr);
}
int HOST_IS_LAIR(lua_State* L) {
  const HostArgs args(L, "HOST_IS_LAIR");
  return args.Truth(BuildingOfKind(args, BK_LAIR) != nullptr);
}
int HOST_IS_CAMP(lua_State* L) {
  const HostArgs args(L, "HOST_IS_CAMP");
  const cBuildingInstance* village = BuildingOfKind(args, BK_VILLAGE);
  // A camp is a village whose type record carries the camp flag, so HOST_IS_VILLAGE also holds for
  // it. The flag sits on the type, not on the building, and the cast guards against a type record
  // of another class.
  const cVillage* type = village ? dynamic_cast<const cVillage*>(village->GetBuildingType()) : nullptr;
  return args.Truth(type && type->m_own.isCamp);
}

int HOST_IS_ALIVE(lua_State* L) {
  const HostArgs args(L, "HOST_IS_ALIVE");
  const cMapObjectActiveInstance* object = ObjectArg(args, 1);
  // An object that no longer exists gives nil, the same as one that is dead but still present.
  return args.Truth(object && object->m_alive);
}
int HOST_IS_NOT_ALIVE(lua_State* L) {
  const HostArgs args(L, "HOST_IS_NOT_ALIVE");
  int32_t id = 0;
  // The argument is checked separately so that a faulty call is not taken for a dead object. A
  // number without an object counts as not alive and gives 1, while an argument that is no number
  // gives nil.
  if (!args.Int(1, &id)) return args.Nil();
  const cMapObjectActiveInstance* object = ObjectArg(args, 1);
  return args.Truth(!object || !object->m_alive);
}
int HOST_IS_STONEGUARD(lua_State* L) {
  const HostArgs args(L, "HOST_IS_STONEGUARD");
  const cArmyInstance* army = host_objects::ArmyArg(args, 1);
  // All three conditions are needed: a dead army does not count even while it still holds the id
  // of a stone.
  return args.Truth(army && army->m_alive && army->m_guardedStoneId != kNoInstance);
}
int HOST_GET_HEALTH(lua_State* L) {
  const HostArgs args(L, "HOST_GET_HEALTH");
  const cMapObjectActiveInstance* object = ObjectArg(args, 1);
  // This is the current life, the value that damage by fraction is reckoned from. It is a float,
  // so a script may receive a fraction.
  return object ? args.Number(object->m_stats.m_life) : args.Nil();
}

// --- Names and event functions -------------------------------------------------------------

int Text(const HostArgs& args, const char* text) {
  // Lua's push of a null pointer would give nil, so a missing text is turned into an empty string
  // and the script can join it to other text without a test. Lua makes its own copy, so the source
  // may go away afterwards.
  lua_pushstring(args.State(), text ? text : "");
  return 1;
}

int HOST_GET_OBJECT_NAME(lua_State* L) {
  const HostArgs args(L, "HOST_GET_OBJECT_NAME");
  int32_t id = 0;
  // Separates a faulty call from an unknown object: an argument that is no number gives nil, and a
  // number without an object gives an empty string.
  if (!args.Int(1, &id)) return args.Nil();
  const cMapObjectActiveInstance* object = ObjectArg(args, 1);
  // The name is that of the object's type, so all objects of one type answer alike, unlike
  // HOST_GET_DISPLAY_NAME, which asks the object itself.
  return Text(args, object && object->m_type ? object->m_type->m_name.GetText() : "");
}

int HOST_GET_FEATURE_NAME(lua_State* L) {
  const HostArgs args(L, "HOST_GET_FEATURE_NAME");
  int32_t id = 0;
  if (!args.Int(1, &id)) return args.Nil();
  // Features are kept by a manager of their own, in a linked list, so the id is searched for from
  // the head and the cost grows with the number of features. A feature without a display gives an
  // empty name, as does an id that none has.
  for (const cFeatureInstance* f = cFeatureInstanceManager::GetInstance()->m_head; f; f = f->m_next)
    if (f->m_id == id) return Text(args, f->m_display ? f->m_display->m_name : "");
  return Text(args, "");
}

int HOST_GET_DISPLAY_NAME(lua_State* L) {
  const HostArgs args(L, "HOST_GET_DISPLAY_NAME");
  const cMapObjectActiveInstance* object = ObjectArg(args, 1);
  return object ? Text(args, object->GetName().GetText()) : args.Nil();
}

// Names shown over objects are short; a longer text is cut.
constexpr size_t kMaxDisplayName = 255;

int HOST_SET_DISPLAY_NAME(lua_State* L) {
  const HostArgs args(L, "HOST_SET_DISPLAY_NAME");
  cMapObjectActiveInstance* object = ObjectArg(args, 1);
  std::string tag;
  // The raw type is tested first so that a number is refused even where it could be read as text.
  if (!object || lua_rawtag(L, 2) != LUA_TSTRING || !args.Text(2, &tag)) return HostArgs::None();
  // The script passes a tag, not the finished name, and the text library supplies the words shown.
  // The result is held in a local string, so cutting it leaves the library's entry whole.
  std::string name = cTextLibrary::GetInstance()->GetText(tag.c_str());
  if (name.size() > kMaxDisplayName) name.resize(kMaxDisplayName);
  object->m_name.Assign(name.c_str());
  return HostArgs::None();
}

// The object's slot for the script event: an army has five of the building's twelve.
ScriptCall* EventSlot(cMapObjectActiveInstance* object, int32_t event) {
  if (object->m_activeKind == KIND_BUILDING) {
    // A building's slots are numbered by the event codes themselves, so the code serves as the
    // index once it is known to lie inside the array.
    if (event < 0 || event >= cBuildingEventScripts::SLOT_COUNT) return nullptr;
    return &KindCast<cBuildingInstance>(object)->m_scripts.m_slots[event];
  }
  if (object->m_activeKind != KIND_ARMY) return nullptr;
  // Scripts use the building's event codes for armies too. The army numbers its own slots, so the
  // code is translated and not used as an index.
  int slot = -1;
  switch (event) {
    case cBuildingEventScripts::ON_CREATE: slot = cArmyEventScripts::ON_CREATE; break;
    case cBuildingEventScripts::ON_DESTROY: slot = cArmyEventScripts::ON_DESTROY; break;
    case cBuildingEventScripts::ON_GARRISON: slot = cArmyEventScripts::ON_GARRISON; break;
    case cBuildingEventScripts::ON_UNGARRISON: slot = cArmyEventScripts::ON_UNGARRISON; break;
    case cBuildingEventScripts::ON_TAKEDAMAGE: slot = cArmyEventScripts::ON_TAKEDAMAGE; break;
    // An event that armies do not have gives no slot, which makes the getter answer nil and the
    // setter do nothing.
    default: return nullptr;
  }
  // The pointer leads into the object itself, so it may be used only while the object exists. Both
  // callers use it at once and do not keep it.
  return &KindCast<cArmyInstance>(object)->m_eventScripts.m_slots[slot];
}

int HOST_GET_ACTIVE_OBJECT_CALLBACK(lua_State* L) {
  const HostArgs args(L, "HOST_GET_ACTIVE_OBJECT_CALLBACK");
  cMapObjectActiveInstance* object = ObjectArg(args, 1);
  int32_t event = 0;
  // Nil means that there is no such object or no such event for its kind. An existing slot is
  // answered with the text it holds.
  const ScriptCall* slot = object && args.Int(2, &event) ? EventSlot(object, event) : nullptr;
  return slot ? Text(args, slot->GetFunction().GetText()) : args.Nil();
}

int HOST_SET_ACTIVE_OBJECT_CALLBACK(lua_State* L) {
  const HostArgs args(L, "HOST_SET_ACTIVE_OBJECT_CALLBACK");
  cMapObjectActiveInstance* object = ObjectArg(args, 1);
  int32_t event = 0;
  std::string function;
  // A name over the length limit is refused whole instead of being cut, because a shortened name
  // could designate a different function. A name of exactly the limit is accepted. A refused call
  // leaves the slot's earlier function in place.
  if (!object || !args.Int(2, &event) || lua_rawtag(L, 3) != LUA_TSTRING || !args.Text(3, &function) ||
      function.size() > static_cast<size_t>(kMaxScriptNameLength))
    return HostArgs::None();
  if (ScriptCall* slot = EventSlot(object, event)) slot->SetFunction(function.c_str());
  return HostArgs::None();
}

}  // namespace

// Each script name is the same as the C++ function behind it. The handlers spell it once more for
// their HostArgs, so a new function needs its name in the definition, in that call and in this
// table, and cannot be reached from scripts until it is listed here.
void RegisterUnitsFunctions(HostRegistrar& r) {
  r.Family({
      {"HOST_SIDE_CAN_CREATE_UNIT", &HOST_SIDE_CAN_CREATE_UNIT},
      {"HOST_CREATE_UNIT", &HOST_CREATE_UNIT},
      {"HOST_REMOVE_OBJECT", &HOST_REMOVE_OBJECT},
      {"HOST_CREATE_PROJECTILE", &HOST_CREATE_PROJECTILE},
      {"HOST_IS_CITY", &HOST_IS_CITY},
      {"HOST_IS_VILLAGE", &HOST_IS_VILLAGE},
      {"HOST_IS_LAIR", &HOST_IS_LAIR},
      {"HOST_IS_CAMP", &HOST_IS_CAMP},
      {"HOST_GET_OBJECT_NAME", &HOST_GET_OBJECT_NAME},
      {"HOST_GET_FEATURE_NAME", &HOST_GET_FEATURE_NAME},
      {"HOST_GET_DISPLAY_NAME", &HOST_GET_DISPLAY_NAME},
      {"HOST_SET_DISPLAY_NAME", &HOST_SET_DISPLAY_NAME},
      {"HOST_GET_ACTIVE_OBJECT_CALLBACK", &HOST_GET_ACTIVE_OBJECT_CALLBACK},
      {"HOST_SET_ACTIVE_OBJECT_CALLBACK", &HOST_SET_ACTIVE_OBJECT_CALLBACK},
      {"HOST_DAMAGE_ALL_IN_LIST", &HOST_DAMAGE_ALL_IN_LIST},
      {"HOST_DAMAGE_ALL_IN_LIST_BY_FRACTION", &HOST_DAMAGE_ALL_IN_LIST_BY_FRACTION},
      {"HOST_DAMAGE_ACTIVE_OBJECT", &HOST_DAMAGE_ACTIVE_OBJECT},
      {"HOST_GET_LOCAL_SIDE", &HOST_GET_LOCAL_SIDE},
      {"HOST_GET_NEUTRAL_SIDE", &HOST_GET_NEUTRAL_SIDE},
      {"HOST_IS_SERVER", &HOST_IS_SERVER},
      {"HOST_GET_SIDE", &HOST_GET_SIDE},
      {"HOST_SET_SIDE", &HOST_SET_SIDE},
      {"HOST_CONVERT", &HOST_CONVERT},
      {"HOST_IS_SIDE_HUMAN", &HOST_IS_SIDE_HUMAN},
      {"HOST_IS_SIDE_DEMON", &HOST_IS_SIDE_DEMON},
      {"HOST_GET_HEALTH", &HOST_GET_HEALTH},
      {"HOST_IS_UNIT", &HOST_IS_UNIT},
      {"HOST_IS_ALIVE", &HOST_IS_ALIVE},
      {"HOST_IS_NOT_ALIVE", &HOST_IS_NOT_ALIVE},
      {"HOST_IS_BUILDING", &HOST_IS_BUILDING},
      {"HOST_IS_STONEGUARD", &HOST_IS_STONEGUARD},
      {"HOST_IS_EQUAL", &HOST_IS_EQUAL},
  });
}
