// The effects that scripts lay on the map: effect types (what a blessing, a curse or an aura
// changes and whom it may touch) and their instances (one application, with a time window, a
// strength and a target, a side or a centre). The objects' statistics ask for the combination
// of every instance that applies to them; combat runs the attack and defence hooks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Base/Singleton.h"
#include "Game/Scripting/ScriptCall.h"

class cMapObjectActiveInstance;

// Twenty factors: the nine statistics' multipliers, conferred leadership's multiplier, the nine
// additives and a final movement factor. A definition holds the type's, a combined block the
// result for one object.
struct cEffectModifiers {
  enum Index {
    kCombatMul,
    kLeadershipMul,
    kArmorMul,
    kMoveSpeedMul,
    kAttackSpeedMul,
    kLifeRegenMul,
    kManaRegenMul,
    kDamageMul,
    kRangeMul,
    kConferredLeadershipMul,
    kCombatAdd,
    kLeadershipAdd,
    kArmorAdd,
    kMoveSpeedAdd,
    kAttackSpeedAdd,
    kLifeRegenAdd,
    kManaRegenAdd,
    kDamageAdd,
    kRangeAdd,
    kMoveSpeedFinalMul,
    kCount
  };
  // The distance from a statistic's multiplier to its additive.
  enum { kAdditiveOffset = kCombatAdd - kCombatMul };
  // The Lua keys, in field order.
  static const char* const kKeys[kCount];

  cEffectModifiers();
  float values[kCount];
};

// EffectFlags bits.
enum : int32_t {
  EffectFlag_EffectsSide = 1,
  EffectFlag_EffectsAllies = 2,
  EffectFlag_EffectsEnemies = 4,
  EffectFlag_EffectsUnits = 8,
  EffectFlag_EffectsBuildings = 16,
};

struct cEffectDefinition {
  std::string Name;
  int32_t EffectFlags = 0;
  cEffectModifiers Modifiers;
  bool inflict_on_attack = false;
  bool inflict_on_defense = false;
  bool inflict_on_range = false;
  int32_t infliction_range = 0;
  float infliction_chance = 1.0f;
  bool rebound_damage = false;
  float rebound_damage_multiplier = 1.0f;
  float rebound_damage_additive = 0.0f;
  int32_t particle_id = -1;
  ScriptCall infliction_function{"", 0};
  ScriptCall check_effect_function{"", 1};
  ScriptCall check_infliction_function{"", 1};
};

struct cEffectInstance {
  int32_t effect_id = -1;
  float effect_additive = 0.0f;
  float effect_multiplier = 1.0f;
  float infliction_chance_additive = 0.0f;
  float infliction_chance_multiplier = 1.0f;
  int32_t start_time = 0;
  int32_t end_time = -1;
  int32_t target_id = -1;
  int32_t side = -1;
  int32_t source_id = -1;
  int16_t target_posX = -1;
  int16_t target_posY = -1;
  float attackdamage_additive = 0.0f;
};

class EffectManager : public SingletonBase<EffectManager> {
public:
  virtual ~EffectManager();

  // Level set-up: no types, no instances.
  void Clear();
  // Runs every effect script of the folder; each file's "RegisterEffects" once, right after
  // its file.
  void Initialize(const char* folder = "Assets/Scripts/Effects");

  int32_t AddEffectType();
  cEffectDefinition* GetEffectType(int32_t id);
  int32_t LookupEffectIdFromName(const char* name) const;
  int32_t GetEffectTypeCount() const { return static_cast<int32_t>(m_types.size()); }

  // A default instance in the first empty slot; its id.
  int32_t CreateEffectInstance();
  cEffectInstance* GetEffectInstance(int32_t id) const;
  void DestroyEffectInstance(int32_t id);
  int32_t GetSlotCount() const { return static_cast<int32_t>(m_instances.size()); }

  bool AppliesTo(int32_t instanceId, const cMapObjectActiveInstance& object);
  int32_t GetEffectInstanceOnObject(int32_t typeId, int32_t objectId);
  int32_t GetEffectInstanceBySource(int32_t typeId, int32_t sourceId) const;
  // The combination of every instance that applies to the object; the object's effect
  // particles follow it.
  void ComputeModifiers(cEffectModifiers& out, cMapObjectActiveInstance& object);
  void OnAttack(cMapObjectActiveInstance& attacker, cMapObjectActiveInstance& defender);
  void OnAttacked(cMapObjectActiveInstance& defender, cMapObjectActiveInstance& attacker);
  // The factor and addend of damage the object sends back; true when there is any.
  bool GetDamageReflection(int32_t objectId, float* factor, int32_t* addend);
  // Every object the instance applies to recomputes its statistics.
  void MarkAffectedObjects(int32_t instanceId);

  // One pass of the game step: expiry, then the range effects' refresh each second.
  void Update();

private:
  EffectManager() = default;
  friend class Singleton<EffectManager>;
  void Inflict(int32_t instanceId, int32_t first, int32_t second);
  // The infliction of every instance on the holder that acts when it attacks, or is attacked.
  void InflictAll(cMapObjectActiveInstance& holder, int32_t otherId, bool attacking);
  void ExpireInstances(int32_t now);
  void RefreshRangeEffects();
  // The objects of the sides the instance's flags reach, with the kinds they name; with
  // `test`, only those it applies to.
  void MarkSides(int32_t instanceId, bool test);
  void SyncParticles(cMapObjectActiveInstance& object, const int32_t* wanted, int count);
  const cEffectDefinition* TypeOf(const cEffectInstance& instance) const;
  void DropLastSlot();

  std::vector<cEffectDefinition> m_types;
  std::vector<std::unique_ptr<cEffectInstance>> m_instances;
  // Tells an instance from a later one in the same slot, while scripts run.
  std::vector<uint32_t> m_serials;
  uint32_t m_nextSerial = 1;
  int32_t m_lastRefresh = 0;
};
