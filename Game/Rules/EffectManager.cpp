/*
 * Holds the effect types that scripts register and the running instances of them, and works out
 * what they do to an object. AppliesTo decides whether an instance reaches an object; modifiers,
 * inflictions and damage reflection are gathered by walking the slots and asking it. Instance ids
 * are slot positions that get reused, with a serial beside each slot to tell one occupant from the
 * next. Check scripts may create or destroy instances in the middle of a walk, so the walks go by
 * index. Update expires instances and marks objects to recompute.
 */
#include "Game/Rules/EffectManager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Framework/Services/cDice.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cListManager.h"
#include "Game/Objects/cMapObjectActiveInstance.h"
#include "Game/Rules/RegistrationScripts.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameTimer.h"

namespace {

bool HasSide(int32_t side) {
  return cGameScenarioData::GetInstance()->GetGameSide(static_cast<int16_t>(side)) != nullptr;
}

// A script's number that is not finite counts as the neutral value.
float Finite(float v, float neutral) { return std::isfinite(v) ? v : neutral; }

// The statistics that have a multiplier and an additive, by their multiplier's index.
constexpr int kScaled[] = {
    cEffectModifiers::kCombatMul,    cEffectModifiers::kArmorMul,       cEffectModifiers::kDamageMul,
    cEffectModifiers::kRangeMul,     cEffectModifiers::kAttackSpeedMul, cEffectModifiers::kLeadershipMul,
    cEffectModifiers::kLifeRegenMul, cEffectModifiers::kManaRegenMul,   cEffectModifiers::kMoveSpeedMul,
};

// Penalties do not stack (the strongest wins); bonuses add what they give above 1.
void Combine(float& into, float e) {
  // Starting at the neutral 1, bonuses of 1.2 and 1.3 give 1.5, and penalties of 0.8 and 0.5 give
  // 0.5. Order counts in a mix: 1.2 then 0.5 gives 0.5, the other way round 0.7. Values of -1 or
  // less take off what lies beyond -1.
  if (std::fabs(e) < 1.0f)
    into = std::min(into, e);
  else if (e >= 1.0f)
    into += e - 1.0f;
  else
    into += e + 1.0f;
}

// The effects an object shows at once; more are combined but not shown.
constexpr int kMaxWanted = 16;
}  // namespace

// The order must match the modifier indexes. Each paired additive key stands ten places after its
// multiplier, as combat does at 0 and 10.
const char* const cEffectModifiers::kKeys[kCount] = {
    "combat_multiplier",      "leadership_multiplier",
    "armor_multiplier",       "movementspeed_multiplier",
    "attackspeed_multiplier", "liferegen_multiplier",
    "manaregen_multiplier",   "attackdamage_multiplier",
    "attackrange_multiplier", "conferred_leadership_multiplier",
    "combat_additive",        "leadership_additive",
    "armor_additive",         "movementspeed_additive",
    "attackspeed_additive",   "liferegen_additive",
    "manaregen_additive",     "attackdamage_additive",
    "attackrange_additive",   "movementspeed_final_multiplier",
};

cEffectModifiers::cEffectModifiers() {
  // Neutral values: 0 for additives, 1 for multipliers. The final movement multiplier comes after
  // the additives, hence the upper bound.
  for (int i = 0; i < kCount; ++i) values[i] = i >= kCombatAdd && i < kMoveSpeedFinalMul ? 0.0f : 1.0f;
}

EffectManager::~EffectManager() = default;

void EffectManager::Clear() {
  m_instances.clear();
  m_serials.clear();
  m_types.clear();
  m_lastRefresh = 0;
}

void EffectManager::Initialize(const char* folder) { RunRegistrationScripts(folder, "RegisterEffects"); }

int32_t EffectManager::AddEffectType() {
  m_types.emplace_back();
  return static_cast<int32_t>(m_types.size()) - 1;
}

cEffectDefinition* EffectManager::GetEffectType(int32_t id) {
  return id >= 0 && id < GetEffectTypeCount() ? &m_types[static_cast<size_t>(id)] : nullptr;
}

int32_t EffectManager::LookupEffectIdFromName(const char* name) const {
  if (!name) return -1;
  for (size_t i = 0; i < m_types.size(); ++i)
    if (m_types[i].Name == name) return static_cast<int32_t>(i);
  return -1;
}

// The first empty slot is taken, so an old id can come to name a new instance; the serial tells
// the two apart.
int32_t EffectManager::CreateEffectInstance() {
  for (size_t i = 0; i < m_instances.size(); ++i) {
    if (m_instances[i]) continue;
    m_instances[i].reset(new cEffectInstance);
    m_serials[i] = m_nextSerial++;
    return static_cast<int32_t>(i);
  }
  m_instances.emplace_back(new cEffectInstance);
  // Both lists must keep the same length, since a slot's serial is read by the same index.
  m_serials.push_back(m_nextSerial++);
  return GetSlotCount() - 1;
}

cEffectInstance* EffectManager::GetEffectInstance(int32_t id) const {
  return id >= 0 && id < GetSlotCount() ? m_instances[static_cast<size_t>(id)].get() : nullptr;
}

void EffectManager::DropLastSlot() {
  m_instances.pop_back();
  m_serials.pop_back();
}

void EffectManager::DestroyEffectInstance(int32_t id) {
  if (!GetEffectInstance(id)) return;
  m_instances[static_cast<size_t>(id)].reset();
  // Only the last slot can go, because an id is a position and dropping an inner slot would shift
  // the later ids. Inner holes wait to be reused.
  if (id == GetSlotCount() - 1) DropLastSlot();
}

const cEffectDefinition* EffectManager::TypeOf(const cEffectInstance& instance) const {
  return instance.effect_id >= 0 && instance.effect_id < GetEffectTypeCount()
             ? &m_types[static_cast<size_t>(instance.effect_id)]
             : nullptr;
}

// The script test comes last, after the cheaper ones. Because it may change the slots, callers
// must look an instance up again before using it afterwards.
bool EffectManager::AppliesTo(int32_t instanceId, const cMapObjectActiveInstance& object) {
  const cEffectInstance* instance = GetEffectInstance(instanceId);
  const cEffectDefinition* type = instance ? TypeOf(*instance) : nullptr;
  if (!type) return false;
  const int32_t now = cGameTimer::GameTime();
  if (now < instance->start_time || now > instance->end_time) return false;
  if (!object.m_alive || object.m_invincible) return false;
  if (object.m_activeKind == KIND_ARMY && !(type->EffectFlags & EffectFlag_EffectsUnits)) return false;
  if (object.m_activeKind == KIND_BUILDING && !(type->EffectFlags & EffectFlag_EffectsBuildings)) return false;
  if (type->inflict_on_range) {
    const int32_t r = static_cast<int16_t>(type->infliction_range & 0xFFFF);
    int32_t cx = instance->target_posX, cy = instance->target_posY;
    // With a source the circle moves along with it and ends when it dies; without one it stays at
    // the stored position.
    if (instance->source_id != -1) {
      const cMapObjectActiveInstance* source = cActiveObjectInstanceManager::Find(instance->source_id);
      if (!source || !source->m_alive) return false;
      cx = source->m_gridPos.x;
      cy = source->m_gridPos.y;
    }
    const int64_t dx = object.m_gridPos.x - cx, dy = object.m_gridPos.y - cy;
    // The edge is inside: a range of 5 reaches an offset of 3 and 4, since 9 + 16 = 25. The
    // squares are 64-bit so that far cells do not overflow.
    if (dx * dx + dy * dy > static_cast<int64_t>(r) * r) return false;
  }
  // A named target needs no side or script test, but the window, kind and range tests above still
  // hold for it.
  if (instance->target_id == object.m_id) return true;
  // With no side the instance reaches its named target alone.
  if (instance->side == -1) return false;
  const int32_t flags = type->EffectFlags;
  const bool allied = cGameScenarioData::SidesAllied(object.m_side, instance->side);
  const bool reached = ((flags & EffectFlag_EffectsSide) && object.m_side == instance->side) ||
                       ((flags & EffectFlag_EffectsAllies) && allied) ||
                       ((flags & EffectFlag_EffectsEnemies) && !allied);
  if (!reached) return false;
  if (type->check_effect_function.IsEmpty()) return true;
  // The script may create or destroy instances and types: it runs on a copy.
  ScriptCall check = type->check_effect_function;
  // The answer is cut to a whole number, so 0.9 counts as no.
  return static_cast<int32_t>(Finite(static_cast<float>(check.Call(ScriptValue(object.m_id)).GetNumber()), 0.0f)) != 0;
}

int32_t EffectManager::GetEffectInstanceOnObject(int32_t typeId, int32_t objectId) {
  const cMapObjectActiveInstance* object = cActiveObjectInstanceManager::Find(objectId);
  if (!object) return -1;
  for (int32_t i = 0; i < GetSlotCount(); ++i) {
    const cEffectInstance* instance = GetEffectInstance(i);
    if (instance && instance->effect_id == typeId && AppliesTo(i, *object)) return i;
  }
  return -1;
}

int32_t EffectManager::GetEffectInstanceBySource(int32_t typeId, int32_t sourceId) const {
  for (int32_t i = 0; i < GetSlotCount(); ++i) {
    const cEffectInstance* instance = GetEffectInstance(i);
    // Goes by the ids alone: an instance outside its time window is found too.
    if (instance && instance->effect_id == typeId && instance->source_id == sourceId) return i;
  }
  return -1;
}

void EffectManager::ComputeModifiers(cEffectModifiers& out, cMapObjectActiveInstance& object) {
  out = cEffectModifiers();
  // Gathered apart and applied after the loop, so that it scales the bonuses of all instances
  // whatever their order.
  float finalMove = 1.0f;
  int32_t wanted[kMaxWanted];
  int wantedCount = 0;
  const bool leads = object.m_stats.m_leadership[cObjectStats::FINAL] > 0;
  // By index, the slot looked up again after the applies test: its check script may create or
  // destroy instances.
  for (int32_t i = 0; i < GetSlotCount(); ++i) {
    if (!GetEffectInstance(i) || !AppliesTo(i, object)) continue;
    const cEffectInstance* instance = GetEffectInstance(i);
    const cEffectDefinition* type = instance ? TypeOf(*instance) : nullptr;
    if (!type) continue;
    const float v = Finite(instance->effect_multiplier, 1.0f);
    const float a = Finite(instance->effect_additive, 0.0f);
    const float* m = type->Modifiers.values;
    if (type->particle_id >= 0 && wantedCount < kMaxWanted &&
        std::find(wanted, wanted + wantedCount, type->particle_id) == wanted + wantedCount)
      wanted[wantedCount++] = type->particle_id;
    for (int mul : kScaled) {
      const int add = mul + cEffectModifiers::kAdditiveOffset;
      const float typeMul = Finite(m[mul], 1.0f), typeAdd = Finite(m[add], 0.0f);
      // A type multiplier of exactly 1 leaves the statistic alone, even when the instance's own
      // multiplier is not 1. A type at 1.2 with an instance at 1.5 counts as 1.8.
      if (typeMul != 1.0f) Combine(out.values[mul], v * typeMul);
      if (mul == cEffectModifiers::kLifeRegenMul) out.values[mul] *= v * typeMul;
      out.values[add] += v * typeAdd;
      // The instance's additive goes only to statistics for which the type has an additive of its
      // own or a multiplier beyond 1 in size; a type at 0.8 with no additive passes none on.
      const bool flat = std::fabs(typeAdd) > 0.00001f || std::fabs(typeMul) > 1.00001f;
      if (flat && (mul != cEffectModifiers::kLeadershipMul || leads)) out.values[add] += a;
      if (mul == cEffectModifiers::kDamageMul && std::fabs(instance->attackdamage_additive) > 0.00001f)
        out.values[add] += Finite(instance->attackdamage_additive, 0.0f);
    }
    const float conferred = Finite(m[cEffectModifiers::kConferredLeadershipMul], 1.0f);
    if (conferred != 1.0f) Combine(out.values[cEffectModifiers::kConferredLeadershipMul], v * conferred);
    const float moveFinal = Finite(m[cEffectModifiers::kMoveSpeedFinalMul], 1.0f);
    if (moveFinal != 1.0f) finalMove *= v * moveFinal;
  }
  // Both parts are scaled: 1.2 and 2 with a final 0.5 become 0.6 and 1.
  if (finalMove != 1.0f) {
    out.values[cEffectModifiers::kMoveSpeedMul] *= finalMove;
    out.values[cEffectModifiers::kMoveSpeedAdd] *= finalMove;
  }
  SyncParticles(object, wanted, wantedCount);
}

void EffectManager::SyncParticles(cMapObjectActiveInstance& object, const int32_t* wanted, int count) {
  object.ShowEffectParticles(wanted, count);
}

void EffectManager::Inflict(int32_t instanceId, int32_t first, int32_t second) {
  const cEffectInstance* instance = GetEffectInstance(instanceId);
  const cEffectDefinition* type = instance ? TypeOf(*instance) : nullptr;
  if (!type) return;
  // A type chance of 0.2, an instance multiplier of 1.5 and an additive of 0.1 give 0.4, which
  // passes for rolls below 0.4.
  const float chance =
      type->infliction_chance * instance->infliction_chance_multiplier + instance->infliction_chance_additive;
  cDice* dice = cDice::GetInstance();
  if (!dice || !std::isfinite(chance) || !(chance > dice->RandomUnit())) return;
  // Copies: the scripts may destroy the instance or register types.
  ScriptCall check = type->check_infliction_function;
  ScriptCall inflict = type->infliction_function;
  // An empty check passes. Otherwise it sees the second object only and must answer above 0.0001.
  if (!check.IsEmpty() && !(check.Call(ScriptValue(second)).GetNumber() > 0.0001)) return;
  inflict.Call(ScriptValue(first), ScriptValue(second));
}

void EffectManager::OnAttack(cMapObjectActiveInstance& attacker, cMapObjectActiveInstance& defender) {
  InflictAll(attacker, defender.m_id, true);
}

void EffectManager::OnAttacked(cMapObjectActiveInstance& defender, cMapObjectActiveInstance& attacker) {
  InflictAll(defender, attacker.m_id, false);
}

// The holder is the object the effect applies to: the attacker for attack effects, the defender
// for defence effects. The slot count is read anew each round, as the scripts may change it.
void EffectManager::InflictAll(cMapObjectActiveInstance& holder, int32_t otherId, bool attacking) {
  const int32_t holderId = holder.m_id;
  for (int32_t i = 0; i < GetSlotCount(); ++i) {
    const cEffectInstance* instance = GetEffectInstance(i);
    const cEffectDefinition* type = instance ? TypeOf(*instance) : nullptr;
    if (type && (attacking ? type->inflict_on_attack : type->inflict_on_defense) && AppliesTo(i, holder))
      Inflict(i, holderId, otherId);
  }
}

// False means nothing is reflected, and the outputs then hold the neutral 1 and 0. Factors
// multiply and addends sum over the instances that rebound damage.
bool EffectManager::GetDamageReflection(int32_t objectId, float* factor, int32_t* addend) {
  *factor = 1.0f;
  *addend = 0;
  const cMapObjectActiveInstance* object = cActiveObjectInstanceManager::Find(objectId);
  if (!object) return false;
  for (int32_t i = 0; i < GetSlotCount(); ++i) {
    if (!GetEffectInstance(i) || !AppliesTo(i, *object)) continue;
    const cEffectInstance* instance = GetEffectInstance(i);
    const cEffectDefinition* type = instance ? TypeOf(*instance) : nullptr;
    if (!type || !type->rebound_damage) continue;
    *factor *= Finite(type->rebound_damage_multiplier, 1.0f);
    // Summed in double and held within a thousand million either way, so the conversion to 32 bits
    // cannot overflow. Fractions go at every step: 2.5 twice gives 4.
    const double sum = static_cast<double>(*addend) + Finite(type->rebound_damage_additive, 0.0f);
    *addend = static_cast<int32_t>(std::max(-1.0e9, std::min(1.0e9, sum)));
  }
  return *factor != 1.0f || *addend != 0;
}

void EffectManager::MarkAffectedObjects(int32_t instanceId) {
  const cEffectInstance* instance = GetEffectInstance(instanceId);
  if (!instance) return;
  if (instance->target_id != -1) {
    cMapObjectActiveInstance* target = cActiveObjectInstanceManager::Find(instance->target_id);
    if (target && AppliesTo(instanceId, *target)) target->m_effectsDirty = 1;
    return;
  }
  MarkSides(instanceId, true);
}

void EffectManager::MarkSides(int32_t instanceId, bool test) {
  const cEffectInstance* instance = GetEffectInstance(instanceId);
  const cEffectDefinition* type = instance ? TypeOf(*instance) : nullptr;
  if (!type) return;
  const int32_t flags = type->EffectFlags;
  // The bits pick what to walk: 1 for units, 2 for buildings, 3 for both; with neither flag
  // nothing is marked.
  const int16_t filter = static_cast<int16_t>(((flags & EffectFlag_EffectsUnits) ? 1 : 0) |
                                              ((flags & EffectFlag_EffectsBuildings) ? 2 : 0));
  if (!filter) return;
  const int32_t own = instance->side;
  const auto visit = [&](int32_t side) {
    cListIterator it;
    it.Init(cListManager::LIST_SIDE, filter, static_cast<int16_t>(side));
    for (cMapObjectActiveInstance* object = it.First(); object; object = it.Next())
      if (!test || AppliesTo(instanceId, *object)) object->m_effectsDirty = 1;
  };
  // Side 8 is walked as another side only when each object is tested.
  const int32_t lastSide = test ? 8 : 7;
  for (int32_t side = 0; side <= lastSide; ++side) {
    // The instance's own side is left to its own flag below, so the ally flag does not bring it
    // in.
    if (!HasSide(side) || side == own) continue;
    const bool allied = cGameScenarioData::SidesAllied(side, own);
    if ((allied && (flags & EffectFlag_EffectsAllies)) || (!allied && (flags & EffectFlag_EffectsEnemies))) visit(side);
  }
  if ((flags & EffectFlag_EffectsSide) && own >= 0 && own <= 8) visit(own);
}

void EffectManager::ExpireInstances(int32_t now) {
  for (int32_t i = 0; i < GetSlotCount(); ++i) {
    cEffectInstance* instance = GetEffectInstance(i);
    // An end time equal to now has not expired, which agrees with AppliesTo.
    if (!instance || instance->end_time >= now) continue;
    // Still in its window for a moment, so that the marking finds the objects it touched.
    instance->end_time = now + 1000;
    // Taken before the marking, which may run scripts that empty or refill the slot.
    const uint32_t serial = m_serials[static_cast<size_t>(i)];
    MarkAffectedObjects(i);
    // A check script may have destroyed the instance already, and another may stand there.
    if (GetEffectInstance(i) && m_serials[static_cast<size_t>(i)] == serial)
      m_instances[static_cast<size_t>(i)].reset();
  }
  while (!m_instances.empty() && !m_instances.back()) DropLastSlot();
}

// Movement alone changes who stands in a circle, so these effects are marked again on a timer.
// This sets flags only; the values are computed in ComputeModifiers.
void EffectManager::RefreshRangeEffects() {
  for (int32_t i = 0; i < GetSlotCount(); ++i) {
    const cEffectInstance* instance = GetEffectInstance(i);
    const cEffectDefinition* type = instance ? TypeOf(*instance) : nullptr;
    if (!type || !type->inflict_on_range) continue;
    if (instance->target_id != -1) {
      cMapObjectActiveInstance* target = cActiveObjectInstanceManager::Find(instance->target_id);
      if (target && AppliesTo(i, *target)) target->m_effectsDirty = 1;
      continue;
    }
    // Objects may have moved into or out of the circle: every candidate recomputes.
    MarkSides(i, false);
  }
}

void EffectManager::Update() {
  const int32_t now = cGameTimer::GameTime();
  ExpireInstances(now);
  // Zero means not started: the first update only notes the time. After a refresh at 5000 the next
  // comes at 6001 at the earliest.
  if (m_lastRefresh == 0) {
    m_lastRefresh = now;
  } else if (now - m_lastRefresh > 1000) {
    RefreshRangeEffects();
    m_lastRefresh = now;
  }
}
