// The host functions for effect instances: scripts lay a registered effect on one object or on a
// side for a time window, ask which objects carry it, and extend or end it.
#include <string>

#include "Game/Map/cMapSystem.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Rules/EffectManager.h"
#include "Game/Scripting/HostAPI.h"
#include "Game/Scripting/HostArgs.h"

namespace {

bool IsObject(int32_t id) { return cActiveObjectInstanceManager::GetInstance()->GetObject(id) != nullptr; }
// A cell coordinate of the map, or -1 for none.
bool IsCellOrNone(int32_t v, int16_t extent) { return v == -1 || (v >= 0 && v < extent); }

// What a created instance may hold: a target that is an object, a side of the game or none, and
// a centre on the map; anything else would have the effect reach what does not exist.
bool Sound(const cEffectInstance& e, int32_t x, int32_t y) {
  const cMapSystem* map = cMapSystem::GetInstance();
  return (e.target_id == -1 || IsObject(e.target_id)) && e.side >= -1 && e.side <= 8 && IsCellOrNone(x, map->m_width) &&
         IsCellOrNone(y, map->m_height);
}

int HOST_CREATE_EFFECT_INSTANCE(lua_State* L) {
  const HostArgs args(L, "HOST_CREATE_EFFECT_INSTANCE");
  EffectManager* effects = EffectManager::GetInstance();
  int32_t effectId = -1;
  if (!args.FieldInt(1, "effect_id", &effectId) || !effects->GetEffectType(effectId)) return args.Nil();
  cEffectInstance e;
  e.effect_id = effectId;
  args.FieldFloat(1, "effect_additive", &e.effect_additive);
  args.FieldFloat(1, "effect_multiplier", &e.effect_multiplier);
  args.FieldFloat(1, "infliction_chance_additive", &e.infliction_chance_additive);
  args.FieldFloat(1, "infliction_chance_multiplier", &e.infliction_chance_multiplier);
  args.FieldInt(1, "start_time", &e.start_time);
  args.FieldInt(1, "end_time", &e.end_time);
  args.FieldInt(1, "target_id", &e.target_id);
  args.FieldInt(1, "side", &e.side);
  args.FieldInt(1, "source_id", &e.source_id);
  int32_t x = -1, y = -1, damage = 0;
  args.FieldInt(1, "target_posX", &x);
  args.FieldInt(1, "target_posY", &y);
  if (args.FieldInt(1, "attackdamage_additive", &damage)) e.attackdamage_additive = static_cast<float>(damage);
  if (!Sound(e, x, y)) {
    args.WarnInvalid();
    return args.Nil();
  }
  const int32_t id = effects->CreateEffectInstance();
  e.target_posX = static_cast<int16_t>(x);
  e.target_posY = static_cast<int16_t>(y);
  *effects->GetEffectInstance(id) = e;
  effects->MarkAffectedObjects(id);
  ScriptingEngine::GetInstance()->Log(
      ("Created Instance (ID:" + std::to_string(id) + ") of Effect: \"" + effects->GetEffectType(effectId)->Name + "\"")
          .c_str());
  return args.Number(id);
}

// The instance of the effect acting on the object now; -1 when none or the numbers are not two.
int32_t OnObject(const HostArgs& args) {
  int32_t object = -1, effect = -1;
  if (!args.Int(1, &object) || !args.Int(2, &effect)) return -1;
  return EffectManager::GetInstance()->GetEffectInstanceOnObject(effect, object);
}

int HOST_OBJECT_HAS_EFFECT(lua_State* L) {
  const HostArgs args(L, "HOST_OBJECT_HAS_EFFECT");
  return args.Number(OnObject(args) >= 0 ? 1 : 0);
}

int HOST_GET_EFFECT_INSTANCE_ON_ACTIVE_OBJECT(lua_State* L) {
  const HostArgs args(L, "HOST_GET_EFFECT_INSTANCE_ON_ACTIVE_OBJECT");
  return args.Number(OnObject(args));
}

int HOST_GET_EFFECT_INSTANCE_BY_SOURCE_ID(lua_State* L) {
  const HostArgs args(L, "HOST_GET_EFFECT_INSTANCE_BY_SOURCE_ID");
  int32_t source = -1, effect = -1;
  if (!args.Int(1, &source) || !args.Int(2, &effect)) return args.Number(-1);
  return args.Number(EffectManager::GetInstance()->GetEffectInstanceBySource(effect, source));
}

// Without force an end time can only be extended: a script cannot cut short what another laid.
int HOST_SET_EFFECT_INSTANCE_END_TIME(lua_State* L) {
  const HostArgs args(L, "HOST_SET_EFFECT_INSTANCE_END_TIME");
  int32_t id = -1, end = 0, force = 0;
  if (!args.Int(1, &id) || !args.Int(2, &end) || !args.Int(3, &force)) return args.None();
  cEffectInstance* instance = EffectManager::GetInstance()->GetEffectInstance(id);
  if (instance && (force != 0 || end >= instance->end_time)) instance->end_time = end;
  return args.None();
}

int HOST_DESTROY_EFFECT_INSTANCE(lua_State* L) {
  const HostArgs args(L, "HOST_DESTROY_EFFECT_INSTANCE");
  int32_t id = -1;
  cEffectInstance* instance = args.Int(1, &id) ? EffectManager::GetInstance()->GetEffectInstance(id) : nullptr;
  if (instance) instance->end_time = 0;
  return args.None();
}

}  // namespace

void RegisterEffectInstancesFunctions(HostRegistrar& r) {
  r.Family({
      {"HOST_CREATE_EFFECT_INSTANCE", HOST_CREATE_EFFECT_INSTANCE},
      {"HOST_OBJECT_HAS_EFFECT", HOST_OBJECT_HAS_EFFECT},
      {"HOST_GET_EFFECT_INSTANCE_BY_SOURCE_ID", HOST_GET_EFFECT_INSTANCE_BY_SOURCE_ID},
      {"HOST_GET_EFFECT_INSTANCE_ON_ACTIVE_OBJECT", HOST_GET_EFFECT_INSTANCE_ON_ACTIVE_OBJECT},
      {"HOST_SET_EFFECT_INSTANCE_END_TIME", HOST_SET_EFFECT_INSTANCE_END_TIME},
      {"HOST_DESTROY_EFFECT_INSTANCE", HOST_DESTROY_EFFECT_INSTANCE},
  });
}
