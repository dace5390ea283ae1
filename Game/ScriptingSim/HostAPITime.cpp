// The host functions for time, timers and particle systems: scripts read the game clock and the
// system clock, change the game speed, and start, track and remove particle effects on the map
// and on objects. The resource bar's countdowns are the panels' functions.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Engine/ParticleEffect.h"
#include "Engine/ar3d/Actor.h"
#include "Game/Map/cMapGrid.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Displays/ActorMaterials.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cTerrainParticleInstanceManager.h"
#include "Game/Rules/ParticleSystemManager.h"
#include "Game/Scenario/cGameTimer.h"
#include "Game/Scripting/HostAPI.h"
#include "Game/Scripting/HostArgs.h"
#include "Game/ScriptingSim/HostObjectArgs.h"
#include "Platform/win32/Win32Time.h"

namespace {

// Map cells to world units. Scripts give positions and radii in cells, so cell 10 lies at 600 in
// the coordinates of the effects.
constexpr float kCell = 60.0f;
// A model has no more bones than this; a longer table is read no further.
constexpr int kMaxBoneEntries = 64;
// Bone codes 1, 2, 3 name the right hand, the left hand and the head; 0 (the origin) none.
constexpr int32_t kBoneOfCode[] = {-1, BONE_ID_RIGHT_HAND, BONE_ID_LEFT_HAND, BONE_ID_HEAD};

// Null stands both for a missing object and for an object that has no actor at present; callers
// treat the two alike.
Actor* ActorAt(const HostArgs& args, int index) {
  cMapObjectActiveInstance* object = HostObjectAt(args, index);
  return object ? object->m_actor : nullptr;
}

// An end time given to a new effect, when the position holds a number.
void SetEndTime(const HostArgs& args, int index, int32_t effectId) {
  int32_t end = 0;
  // Without a number the effect keeps whatever end time it was created with.
  if (!args.Int(index, &end)) return;
  // The effect is looked up again by id, and the null test covers an id that leads to no effect,
  // so callers can pass a creation result on without checking it.
  if (ParticleEffect* effect = ParticleSystemManager::GetParticleEffect(effectId))
    effect->end_time = static_cast<uint32_t>(end);
}

int GetGameTime(lua_State* L) {
  lua_pushnumber(L, cGameTimer::GetInstance()->m_total);
  return 1;
}

int GetGameSpeed(lua_State* L) {
  lua_pushnumber(L, cGameTimer::GetInstance()->m_speed);
  return 1;
}

// Anything that is not a speed, an absent argument among them, pauses.
int SetGameSpeed(lua_State* L) {
  const HostArgs args(L, "HOST_SET_GAME_SPEED");
  int32_t speed = 0;
  // The value is put back to 0 after a failed read, so the outcome does not depend on what the
  // read left in the variable.
  if (!args.Int(1, &speed)) speed = 0;
  cGameTimer::GetInstance()->SetSpeed(speed);
  return HostArgs::None();
}

int GetRealTime(lua_State* L) {
  // On Windows timeGetTime counts milliseconds since the system started in 32 bits, so it returns
  // to 0 after about 49.7 days. Unlike the game clock it does not come from cGameTimer. A double
  // holds each of its values exactly.
  lua_pushnumber(L, static_cast<double>(timeGetTime()));
  return 1;
}

int CanCreateOnObject(lua_State* L) {
  const HostArgs args(L, "HOST_CAN_CREATE_PARTICLE_SYSTEM_FROM_ID_ON_ACTIVE_OBJECT");
  int32_t script = -1, id = -1;
  // The id is read only to check it. Unreadable arguments give no result at all, while a readable
  // id without an object gives 0.
  if (!args.Int(1, &script) || !args.Int(2, &id)) return HostArgs::None();
  cMapObjectActiveInstance* object = HostObjectAt(args, 2);
  return args.Number(object && object->CanCreateScriptEffect(script) ? 1 : 0);
}

int AddCreatedOnObject(lua_State* L) {
  const HostArgs args(L, "HOST_ADD_CREATED_PARTICLE_SYSTEM_FROM_ID_ON_ACTIVE_OBJECT");
  int32_t script = -1, effect = 0;
  cMapObjectActiveInstance* object = HostObjectAt(args, 2);
  // The script comes first, the object second and the effect third. Nothing is recorded unless all
  // three can be read.
  if (object && args.Int(1, &script) && args.Int(3, &effect)) object->AddScriptEffect(script, effect);
  return HostArgs::None();
}

// One effect on the bone of the entry: a code of a hand or the head, or a bone's name.
void StartOnBone(const HostArgs& args, Actor* actor, int32_t script, const cParticleSpawnInfo& shape, bool withEnd,
                 int32_t end) {
  // The entry to work on is the value at the top of the Lua stack, put there by CreateOnBones.
  // This function reads it and leaves it in place; the caller removes it.
  lua_State* L = args.State();
  TransformFrame* bone = nullptr;
  if (lua_rawtag(L, -1) == LUA_TNUMBER) {
    const double code = lua_tonumber(L, -1);
    // The range test also guards the table index. A fraction is cut after the test, so 2.7 selects
    // entry 2, the left hand, while 0.5 and 3.5 select no bone.
    if (code >= 1 && code <= 3) bone = BoneFrame(actor, kBoneOfCode[static_cast<int>(code)], nullptr);
  } else if (lua_rawtag(L, -1) == LUA_TSTRING) {
    const char* name = lua_tostring(L, -1);
    // A name longer than the general text limit is not looked up, and its entry is then skipped
    // like one whose bone does not exist.
    if (name && std::strlen(name) <= HostArgs::kMaxText) bone = BoneFrame(actor, 0, name);
  }
  // Only this entry is dropped; the caller goes on with the next one.
  if (!bone) return;
  // A copy is filled in, so what is set for one bone does not carry over to the shape used for the
  // others.
  cParticleSpawnInfo info = shape;
  info.m_scriptId = script;
  info.m_actor = actor;
  info.m_heading = actor->get_heading();
  const int32_t id = ParticleSystemManager::CreateParticleSystemOnActor(info);
  ParticleEffect* effect = ParticleSystemManager::GetParticleEffect(id);
  if (effect && withEnd) effect->end_time = static_cast<uint32_t>(end);
  // The spawn data names the actor but not the bone. This call ties the effect to the bone, so it
  // has to follow the creation and needs a real effect.
  if (effect && id > 0) effect->attach(actor, bone);
}

int CreateOnBones(lua_State* L) {
  const HostArgs args(L, "HOST_CREATE_PARTICLE_SYSTEM_FROM_ID_ON_BONES_OF_ACTIVE_OBJECT");
  double script = 0.0, id = 0.0, value = 0.0;
  if (!args.FieldNumber(1, "particle_id", &script) || !args.FieldNumber(1, "object_id", &id)) return HostArgs::None();
  // The fields arrive as doubles, and converting one beyond the 32-bit range to an integer is
  // undefined in C++, so the size is tested before the casts further down.
  if (std::fabs(script) > 2147483647.0 || std::fabs(id) > 2147483647.0) return HostArgs::None();
  cParticleSpawnInfo shape;
  // The mode used when the table has no usable particle_lockFlag. A given flag replaces it with
  // its low byte, so 257 also ends up as 1.
  shape.m_mode = 1;
  if (args.FieldNumber(1, "particle_lockFlag", &value) && std::fabs(value) <= 2147483647.0)
    shape.m_mode = static_cast<uint8_t>(static_cast<int32_t>(value) & 0xff);
  // Whether an end time was given is kept apart from its value, so that 0 can be given as one. The
  // number is copied out on the next line because the offset loop reuses the same variable.
  const bool withEnd = args.FieldNumber(1, "end_time", &value) && std::fabs(value) <= 2147483647.0;
  const int32_t end = withEnd ? static_cast<int32_t>(value) : 0;
  float* offset[3] = {&shape.m_offset.x, &shape.m_offset.y, &shape.m_offset.z};
  const char* offsetKeys[3] = {"offsetX", "offsetY", "offsetZ"};
  // Each offset is optional on its own. A missing one, or one too large for a float, leaves the
  // coordinate as cParticleSpawnInfo set it up.
  for (int i = 0; i < 3; ++i)
    if (args.FieldNumber(1, offsetKeys[i], &value) && std::fabs(value) <= 3.4e38)
      *offset[i] = static_cast<float>(value);
  // The id comes from a table field, not from an argument position, so the object is fetched from
  // the manager directly.
  const cMapObjectActiveInstance* object =
      cActiveObjectInstanceManager::GetInstance()->GetObject(static_cast<int32_t>(id));
  Actor* actor = object ? object->m_actor : nullptr;
  if (!actor) return HostArgs::None();
  // The keys run bone_name0, bone_name1 and so on, and the first absent one ends the list. A table
  // with entries 0, 1 and 3 therefore starts effects for 0 and 1 only.
  for (int i = 0; i < kMaxBoneEntries; ++i) {
    const std::string key = "bone_name" + std::to_string(i);
    lua_pushstring(L, key.c_str());
    // The raw read takes the key off the stack and leaves the value in its place, without running
    // metamethods. The table is the function's first argument and stays at position 1 throughout.
    lua_rawget(L, 1);
    const bool end_of_list = lua_rawtag(L, -1) == LUA_TNIL;
    if (!end_of_list) StartOnBone(args, actor, static_cast<int32_t>(script), shape, withEnd, end);
    // Takes the entry off again, nil included, so each turn starts with the same stack height. The
    // test for the end is kept in a variable because the value is gone by the time the loop
    // decides.
    lua_settop(L, -2);
    if (end_of_list) break;
  }
  return HostArgs::None();
}

int CreateFromId(lua_State* L) {
  const HostArgs args(L, "HOST_CREATE_PARTICLE_SYSTEM_FROM_ID");
  int32_t script = -1;
  double x = 0.0, y = 0.0;
  if (!args.Int(1, &script) || !args.Number(2, &x) || !args.Number(3, &y)) return HostArgs::None();
  // The size test comes first because the grid takes 16-bit coordinates, and a larger number could
  // not be converted to one. Such a position is handled like one without a cell.
  const cMapGrid* cell = std::fabs(x) < 32768.0 && std::fabs(y) < 32768.0
                             ? cMapSystem::GetInstance()->GetGrid(static_cast<int16_t>(x), static_cast<int16_t>(y))
                             : nullptr;
  if (!cell) return args.Nil();
  // LookupIdFromName answers -1 for an unknown name, so a script can pass that result straight in
  // and gets -1 back, with nothing created.
  if (script == -1) return args.Number(-1);
  cParticleSpawnInfo info;
  info.m_scriptId = script;
  // The position keeps its fraction while the cell does not: x = 12.5 gives 750 in world units,
  // with the height taken from column 12. The effect starts 10 units above the cell's height.
  info.m_position = {static_cast<float>(x * kCell), static_cast<float>(y * kCell), cell->m_height + 10.0f};
  const int32_t effect = ParticleSystemManager::CreateParticleSystem(info);
  SetEndTime(args, 4, effect);
  return args.Number(effect);
}

int CreateOnObject(lua_State* L) {
  const HostArgs args(L, "HOST_CREATE_PARTICLE_SYSTEM_FROM_ID_ON_ACTIVE_OBJECT");
  int32_t script = -1, id = -1;
  if (!args.Int(1, &script) || !args.Int(2, &id)) return HostArgs::None();
  Actor* actor = ActorAt(args, 2);
  // Here script -1 gives nil, whereas CreateFromId answers -1 for it.
  if (!actor || script == -1) return args.Nil();
  cParticleSpawnInfo info;
  info.m_scriptId = script;
  info.m_actor = actor;
  // The effect starts from the actor's present position, so no map cell is looked up.
  actor->get_position(&info.m_position);
  info.m_mode = 1;
  const int32_t effect = ParticleSystemManager::CreateParticleSystemOnActor(info);
  // The optional end time is the third argument here, because an object takes the place of the two
  // coordinates.
  SetEndTime(args, 3, effect);
  return args.Number(effect);
}

// The script of the name; -1, with the warning, when none has it.
int32_t LookupScript(const std::string& name) {
  const int32_t script = ParticleSystemManager::LookupParticleSystemId(name.c_str());
  if (script == -1) ScriptingEngine::GetInstance()->Log(("WARNING: Couldnt find particle system " + name).c_str());
  return script;
}

int LookupIdFromName(lua_State* L) {
  const HostArgs args(L, "HOST_LOOKUP_PARTICLE_SYSTEM_ID_FROM_NAME");
  std::string name;
  // Lua's string test also accepts numbers, and its number test accepts text that reads as a
  // number. Together they let through only text that is not numeric, so 12 and "12" both give -1
  // without a lookup or a warning.
  if (!args.Text(1, &name) || !lua_isstring(L, 1) || lua_isnumber(L, 1)) return args.Number(-1);
  return args.Number(LookupScript(name));
}

int RemoveFromObject(lua_State* L) {
  const HostArgs args(L, "HOST_REMOVE_PARTICLE_SYSTEM_FROM_ACTIVE_OBJECT");
  int32_t script = -1;
  Actor* actor = ActorAt(args, 2);
  // Only effects of the given script are taken off the actor; RemoveAllFromObject removes them
  // whatever their script.
  if (actor && args.Int(1, &script)) ParticleSystemManager::RemoveActorParticleSystem(actor, script);
  return HostArgs::None();
}

int RemoveAllFromObject(lua_State* L) {
  const HostArgs args(L, "HOST_REMOVE_ALL_PARTICLE_SYSTEMS_FROM_ACTIVE_OBJECT");
  if (Actor* actor = ActorAt(args, 1)) ParticleSystemManager::RemoveActorParticleSystems(actor);
  return HostArgs::None();
}

int RemoveInAreaByName(lua_State* L) {
  const HostArgs args(L, "HOST_REMOVE_PARTICLE_SYSTEM_IN_AREA_BY_NAME");
  std::string name;
  double x = 0.0, y = 0.0, r = 1.0;
  if (!args.Text(1, &name) || !args.Number(2, &x) || !args.Number(3, &y)) return HostArgs::None();
  // An unknown name ends the call here, after the warning, and spares the search of the area.
  if (LookupScript(name) == -1) return HostArgs::None();
  cMapSystem* map = cMapSystem::GetInstance();
  const cMapGrid* cell = std::fabs(x) < 32768.0 && std::fabs(y) < 32768.0
                             ? map->GetGrid(static_cast<int16_t>(x), static_cast<int16_t>(y))
                             : nullptr;
  if (!cell) return HostArgs::None();
  if (!args.Number(4, &r)) r = 1.0;
  // No circle reaches further than across the whole map.
  const double widest = static_cast<double>(std::max(map->m_width, map->m_height)) * 2.0;
  // The radius is limited in cells and then turned into whole world units. On a map of 100 by 80
  // cells the limit is 200, so a radius of 500 becomes 12000 units, while 1.5 becomes 90 and 0.33
  // is cut from 19.8 to 19.
  const float radius = static_cast<float>(std::trunc(std::clamp(r, -widest, widest) * kCell));
  // The search is a sphere centred at the cell's height, so an effect far above or below it can
  // lie outside although it is close on the map.
  const float centre[3] = {static_cast<float>(x * kCell), static_cast<float>(y * kCell),
                           static_cast<float>(cell->m_height)};
  cTerrainParticleInstanceManager* emitters = cTerrainParticleInstanceManager::GetInstance();
  std::vector<int32_t> found;
  emitters->FindInSphere(centre, radius, found);
  for (int32_t position : found) {
    const ParticleEffect* effect = emitters->GetEffectAt(position);
    // The names must match exactly, including upper and lower case. Other effects inside the
    // sphere stay.
    if (effect && std::strcmp(effect->emitter.name, name.c_str()) == 0) emitters->RemoveAt(position);
  }
  return HostArgs::None();
}

int RemoveParticleSystem(lua_State* L) {
  const HostArgs args(L, "HOST_REMOVE_PARTICLE_SYSTEM");
  int32_t effect = -1;
  // The id comes from a script and may belong to an effect that has already ended, so it is looked
  // up before the removal is asked for.
  if (args.Int(1, &effect) && ParticleSystemManager::GetParticleEffect(effect))
    ParticleSystemManager::RemoveParticleSystem(effect);
  return HostArgs::None();
}

}  // namespace

// The handlers that read arguments repeat these names when they build their HostArgs, so a renamed
// function has to be changed in both places to keep the two in step.
void RegisterTimeFunctions(HostRegistrar& r) {
  r.Family({
      {"HOST_CAN_CREATE_PARTICLE_SYSTEM_FROM_ID_ON_ACTIVE_OBJECT", CanCreateOnObject},
      {"HOST_ADD_CREATED_PARTICLE_SYSTEM_FROM_ID_ON_ACTIVE_OBJECT", AddCreatedOnObject},
      {"HOST_CREATE_PARTICLE_SYSTEM_FROM_ID_ON_BONES_OF_ACTIVE_OBJECT", CreateOnBones},
      {"HOST_CREATE_PARTICLE_SYSTEM_FROM_ID", CreateFromId},
      {"HOST_CREATE_PARTICLE_SYSTEM_FROM_ID_ON_ACTIVE_OBJECT", CreateOnObject},
      {"HOST_LOOKUP_PARTICLE_SYSTEM_ID_FROM_NAME", LookupIdFromName},
      {"HOST_REMOVE_PARTICLE_SYSTEM_FROM_ACTIVE_OBJECT", RemoveFromObject},
      {"HOST_REMOVE_ALL_PARTICLE_SYSTEMS_FROM_ACTIVE_OBJECT", RemoveAllFromObject},
      {"HOST_REMOVE_PARTICLE_SYSTEM_IN_AREA_BY_NAME", RemoveInAreaByName},
      {"HOST_REMOVE_PARTICLE_SYSTEM", RemoveParticleSystem},
      {"HOST_GET_GAME_TIME", GetGameTime},
      {"HOST_GET_GAME_SPEED", GetGameSpeed},
      {"HOST_SET_GAME_SPEED", SetGameSpeed},
      {"HOST_GET_REAL_TIME", GetRealTime},
  });
}
