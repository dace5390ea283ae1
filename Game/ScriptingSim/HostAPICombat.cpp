// The host functions for combat, demonstones and missiles. Attack scripts strike and shoot
// through them, missile scripts resolve their hits and effects; damage, flight and draining stay
// with the combat rules and the missile manager. A missile arrives as the manager's handle and is
// looked up among the live missiles at every call, so a stale one designates nothing.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "Engine/ar3d/Actor.h"
#include "Engine/ar3d/View.h"
#include "Game/GameData/cMapObjectActive.h"
#include "Game/Map/cUtility.h"
#include "Game/Objects/ObjectMissiles.h"
#include "Game/Objects/ObjectSounds.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cDemonStoneInstance.h"
#include "Game/Rules/ParticleSystemManager.h"
#include "Game/Rules/cCombat.h"
#include "Game/Rules/cMissile.h"
#include "Game/Rules/cMissileInstance.h"
#include "Game/Rules/cMissileInstanceManager.h"
#include "Game/Rules/cMissileManager.h"
#include "Game/Scripting/HostAPI.h"
#include "Game/Scripting/HostArgs.h"
#include "Game/ScriptingSim/HostObjectArgs.h"
#include "Platform/win32/CRuntime.h"

// Null for an argument that is no pointer and for a handle that matches no live missile; callers
// handle both the same way. The pointer check comes first so that other Lua values never reach the
// lookup.
cMissileInstance* HostMissileAt(const HostArgs& args, int index) {
  if (!args.IsPointer(index)) return nullptr;
  return cMissileInstanceManager::GetInstance()->FromHandle(lua_getpointer(args.State(), index));
}

namespace {

constexpr double kPiExact = 3.14159265358979323846;
// Ring radii come from scripts in cells and are scaled to world units, 3 becoming 180. The 64-bit
// type widens the product, so no 32-bit radius overflows.
constexpr int64_t kCellUnits = 60;
// A script's ring is a volley, not a flood of the missile table.
constexpr int32_t kMaxRing = 1000;

// A missing name gives -1, and the launching functions treat any negative type as a reason to
// launch nothing.
int32_t MissileTypeAt(const HostArgs& args, int index) {
  std::string name;
  if (!args.Text(index, &name)) return -1;
  return cMissileManager::GetInstance()->LookupMissileId(name.c_str());
}

// Three whole numbers from the position on: a point or an offset in world units.
bool PointAt(const HostArgs& args, int index, D3DVECTOR* out) {
  // The output is written only after all three numbers are read, so a partly given point leaves
  // the caller's value untouched.
  int32_t v[3];
  for (int i = 0; i < 3; ++i)
    if (!args.Int(index + i, &v[i])) return false;
  *out = {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])};
  return true;
}

// An optional delay in ms; what is absent or negative launches at once.
float DelayAt(const HostArgs& args, int index) {
  int32_t delay = 0;
  return args.Int(index, &delay) && delay > 0 ? static_cast<float>(delay) : 0.0f;
}

int OneOrNil(const HostArgs& args, bool yes) { return yes ? args.Number(1) : args.Nil(); }

// The cast passes a null object through, so one null check covers both a missing object and one of
// another kind.
cDemonStoneInstance* DemonstoneAt(const HostArgs& args, int index) {
  return dynamic_cast<cDemonStoneInstance*>(HostObjectAt(args, index));
}

// One missile of the attacker's towards the target point, or the target object when there is none.
void Shoot(int32_t type, const cMapObjectActiveInstance* attacker, const D3DVECTOR& from, InstanceId target,
           const D3DVECTOR* to, float delay) {
  // The attacker must not be null. When a point is given, the target id is ignored.
  cMissileInstanceManager* missiles = cMissileInstanceManager::GetInstance();
  if (to)
    missiles->ShootTowardsLocation(type, from, *to, attacker->m_id, attacker->m_side, delay);
  else
    missiles->ShootTowardsTarget(type, from, target, attacker->m_id, attacker->m_side, delay);
}

// The attacker's launch origin, with the offset at `offsetAt` when three numbers stand there.
bool OriginOf(const HostArgs& args, const cMapObjectActiveInstance* attacker, int offsetAt, D3DVECTOR* out) {
  // Fewer than three numbers count as no offset at all. A false result means no origin was found,
  // and the callers then launch nothing.
  D3DVECTOR offset{};
  const bool withOffset = PointAt(args, offsetAt, &offset);
  return GetLaunchOrigin(*attacker, withOffset ? &offset : nullptr, out);
}

int ArmyGetTarget(lua_State* L) {
  const HostArgs args(L, "HOST_ARMY_GET_TARGET");
  const cMapObjectActiveInstance* object = HostObjectAt(args, 1);
  if (!object) return args.Nil();
  const ActionState action = object->GetAction();
  if (action.action != ACTION_ATTACK) return args.Nil();
  // Three answers are possible: nil when the object is missing or not attacking, -1 when it
  // attacks something that no longer exists, and otherwise the target's id.
  const bool there = cActiveObjectInstanceManager::GetInstance()->GetObject(action.targetId) != nullptr;
  return args.Number(there ? action.targetId : -1);
}

int DoCombat(lua_State* L) {
  const HostArgs args(L, "HOST_DO_COMBAT");
  int32_t attacker = -1, defender = -1;
  // Both ids go to the combat rules without a lookup here; if either number is missing, no combat
  // takes place.
  if (args.Int(1, &attacker) && args.Int(2, &defender))
    cCombat::GetInstance()->DoCombat(attacker, defender, 0, 0, 0, 0, 1.0f);
  return HostArgs::None();
}

int HasMissileHitGround(lua_State* L) {
  const HostArgs args(L, "HOST_HAS_MISSILE_HIT_GROUND");
  const cMissileInstance* missile = HostMissileAt(args, 1);
  // The flag of a stopped flight, on the ground or on what it could not pierce; the callbacks run
  // before it is set.
  return OneOrNil(args, missile && missile->HasImpact());
}

int HasMissileHitObject(lua_State* L) {
  const HostArgs args(L, "HOST_HAS_MISSILE_HIT_OBJECT");
  const cMissileInstance* missile = HostMissileAt(args, 1);
  return OneOrNil(args, missile && missile->HasHitObject());
}

int HasMissileHitAnything(lua_State* L) {
  const HostArgs args(L, "HOST_HAS_MISSILE_HIT_ANYTHING");
  const cMissileInstance* missile = HostMissileAt(args, 1);
  return OneOrNil(args, missile && (missile->HasImpact() || missile->HasHitObject()));
}

// The strike uses the owner id and stats carried by the missile, so the attacker's object is not
// looked up here. The missile type supplies the siege flag.
int DoMissileCombat(lua_State* L) {
  const HostArgs args(L, "HOST_DO_MISSILE_COMBAT");
  const cMissileInstance* missile = HostMissileAt(args, 1);
  int32_t defender = -1;
  if (missile && args.Int(2, &defender))
    cCombat::GetInstance()->DoMissileCombat(missile->m_owner, missile->m_stats, missile->GetType()->m_siege != 0,
                                            defender, 0, 0, 0, 0, 1.0f);
  return HostArgs::None();
}

int DoMissileEffect(lua_State* L) {
  const HostArgs args(L, "HOST_DO_MISSILE_EFFECT");
  const cMissileInstance* missile = HostMissileAt(args, 1);
  std::string particles, sound;
  if (!missile || !args.Text(2, &particles) || !args.Text(3, &sound)) return HostArgs::None();
  D3DVECTOR at = missile->GetPosition();
  // Out of sight the effect would only be paid for.
  if (main_view.classify_sphere(&at, 0.0f) == 0) return HostArgs::None();
  const int32_t script = ParticleSystemManager::LookupParticleSystemId(particles.c_str());
  // An unknown particle name skips the particles but not the sound, and an empty sound name leaves
  // the effect silent.
  if (script >= 0) {
    cParticleSpawnInfo info;
    info.m_scriptId = script;
    info.m_position = at;
    ParticleSystemManager::CreateParticleSystem(info);
  }
  const float where[3] = {at.x, at.y, at.z};
  if (!sound.empty()) PlayWorldSoundAt(sound.c_str(), where);
  return HostArgs::None();
}

int LaunchFromObject(lua_State* L, const char* function, bool named) {
  const HostArgs args(L, function);
  cMapObjectActiveInstance* attacker = HostObjectAt(args, 1);
  int32_t target = -1;
  std::string name;
  // The default form never reads position 3 and passes null as the missile name. The named form
  // launches nothing when its name is missing.
  if (attacker && args.Int(2, &target) && (!named || args.Text(3, &name)))
    LaunchMissile(*attacker, target, named ? name.c_str() : nullptr);
  return HostArgs::None();
}
int ShootTarget(lua_State* L) { return LaunchFromObject(L, "HOST_SHOOT_TARGET", true); }
int ShootTargetDefault(lua_State* L) { return LaunchFromObject(L, "HOST_SHOOT_TARGET_DEFAULT", false); }

// One missile: towards an object (its id in position 2, the type in 3) or a place; from the
// attacker's launch origin (the shoot forms, with an optional offset) or a given point.
struct LaunchForm {
  const char* function;
  bool towardsObject;
  bool fromAttacker;
};

// Resolves attacker, target and type first, then the points for the form at hand, and hands over
// to Shoot only when all of them were found. Anything missing ends the call without a missile or
// an error value.
int LaunchOne(lua_State* L, const LaunchForm& form) {
  const HostArgs args(L, form.function);
  const cMapObjectActiveInstance* attacker = HostObjectAt(args, 1);
  const cMapObjectActiveInstance* target = form.towardsObject ? HostObjectAt(args, 2) : nullptr;
  const int32_t type = MissileTypeAt(args, form.towardsObject ? 3 : 2);
  if (!attacker || type < 0 || (form.towardsObject && !target)) return HostArgs::None();
  D3DVECTOR from{}, to{};
  bool ready = false;
  // Towards an object, positions 4 to 6 hold the optional offset or the required origin, and 7 the
  // delay. Towards a place, the shoot form has the target at 3 to 5 and the offset at 6 to 8; the
  // create form has the origin at 3 to 5 and the target at 6 to 8. The delay is then at 9.
  // Positions do not close up: a delay without an offset needs the offset's places filled with
  // something that is not a number.
  if (form.towardsObject)
    ready = form.fromAttacker ? OriginOf(args, attacker, 4, &from) : PointAt(args, 4, &from);
  else if (form.fromAttacker)
    ready = PointAt(args, 3, &to) && OriginOf(args, attacker, 6, &from);
  else
    ready = PointAt(args, 3, &from) && PointAt(args, 6, &to);
  if (ready)
    Shoot(type, attacker, from, target ? target->m_id : -1, form.towardsObject ? nullptr : &to,
          DelayAt(args, form.towardsObject ? 7 : 9));
  return HostArgs::None();
}
int ShootMissileTowardsTarget(lua_State* L) { return LaunchOne(L, {"HOST_SHOOT_MISSILE_TOWARDS_TARGET", true, true}); }
int ShootMissileTowardsLocation(lua_State* L) {
  return LaunchOne(L, {"HOST_SHOOT_MISSILE_TOWARDS_LOCATION", false, true});
}
int CreateMissileTowardsTarget(lua_State* L) {
  return LaunchOne(L, {"HOST_CREATE_MISSILE_TOWARDS_TARGET", true, false});
}
int CreateMissileTowardsLocation(lua_State* L) {
  return LaunchOne(L, {"HOST_CREATE_MISSILE_TOWARDS_LOCATION", false, false});
}

// The ring's arguments after the launch origin: where the optional ones stand and what the
// form reads them as.
struct RingForm {
  const char* function;
  int typeAt, targetAt, countAt;  // the count, then the target radius after it
  bool shoot;                     // the shoot form: whole jitter steps turned by the heading
};

// Takes the r-th entry out of the bag, the rest keeping their order.
int32_t TakeSlot(std::vector<int32_t>& bag) {
  // The bag must not be empty, or the remainder would divide by zero. MissileRing fills each bag
  // with as many entries as it draws.
  const size_t r = static_cast<size_t>(crt::rand()) % bag.size();
  const int32_t slot = bag[r];
  bag.erase(bag.begin() + static_cast<std::ptrdiff_t>(r));
  return slot;
}

// Spreads a volley over directions and distances around a launch centre and a target centre.
// Arguments are read and checked first, then each missile draws one direction slot and one
// distance slot, adds its jitter and is launched with its own delay. The forms differ up to
// position 11; positions 12 to 19 mean the same in both.
int MissileRing(lua_State* L, const RingForm& form) {
  const HostArgs args(L, form.function);
  const cMapObjectActiveInstance* attacker = HostObjectAt(args, 1);
  const int32_t type = MissileTypeAt(args, form.typeAt);
  D3DVECTOR centre{};
  int32_t count = 0, targetRadius = 0;
  if (!attacker || type < 0 || !PointAt(args, form.targetAt, &centre) || !args.Int(form.countAt, &count) ||
      !args.Int(form.countAt + 1, &targetRadius))
    return HostArgs::None();
  const int64_t R = targetRadius * kCellUnits;
  // A count below 1 has to stop here, because the steps below divide by it.
  if (R < 0 || count < 1) return HostArgs::None();
  if (count > kMaxRing) {
    args.WarnInvalid();
    return HostArgs::None();
  }
  const int64_t n = count;
  int32_t v = 0;
  const int ringAt = form.countAt + 2;
  // The launch radius is optional, and without it every missile starts at the origin, apart from
  // jitter. The inner launch radius at 17 is read only when the outer one is present.
  const bool launchRing = args.Int(ringAt, &v);
  const int64_t Lr = launchRing ? v * kCellUnits : 0;
  int64_t Li = launchRing && args.Int(17, &v) ? v * kCellUnits : 0;
  // An inner radius larger than the outer one is dropped to 0, so the step cannot turn negative on
  // its account.
  if (Li > Lr) Li = 0;
  const int64_t launchStep = launchRing ? (Lr - Li) / n : 0;
  double a0 = 0.0, f = 0.0;
  if (!args.Number(18, &a0)) a0 = 0.0;
  if (!args.Number(19, &f)) f = 0.0;
  // Eight missiles stand 45 degrees apart before the random turn.
  const double angleStep = 2.0 * kPiExact / static_cast<double>(n);
  int64_t Ri = args.Int(16, &v) ? v * kCellUnits : 0;
  if (Ri > R) Ri = 0;
  // With radii of 5 and 2 cells and 3 missiles, this is (300 - 120) / 3 = 60, giving distances
  // 120, 180 and 240. The slots start at 0, so the outer radius itself is not reached.
  const int64_t targetStep = (R - Ri) / n;

  D3DVECTOR origin{};
  // The shoot form starts at the attacker's launch origin, with an optional offset at 9 to 11. The
  // create form requires a point at 3 to 5.
  if (form.shoot) {
    if (!OriginOf(args, attacker, 9, &origin)) return HostArgs::None();
  } else if (!PointAt(args, 3, &origin)) {
    return HostArgs::None();
  }
  int32_t wx = 0, wy = 0;
  // Both widths must be given; one alone means no jitter.
  const bool jitter = args.Int(12, &wx) && args.Int(13, &wy);
  // Missile k leaves at k * step + first: a step of 100 and a first delay of 500 give 500, 600,
  // 700 and so on.
  const float step = DelayAt(args, 14), first = DelayAt(args, 15);
  const float heading = attacker->m_actor ? attacker->m_actor->get_heading() : 0.0f;

  std::vector<int32_t> angular(static_cast<size_t>(n)), radial(static_cast<size_t>(n));
  // Two separate bags, so direction and distance are mixed independently while every direction
  // slot and every distance slot is used exactly once.
  for (int32_t k = 0; k < count; ++k) angular[static_cast<size_t>(k)] = radial[static_cast<size_t>(k)] = k;
  cMissileInstanceManager* missiles = cMissileInstanceManager::GetInstance();
  for (int32_t k = 0; k < count; ++k) {
    const int32_t sA = TakeSlot(angular);
    const int32_t r2 = crt::rand() % 11;
    // The shoot form divides whole numbers on purpose of its form: r2 = 0 gives -1, r2 = 10 gives
    // 1 and all between give 0. The create form divides as doubles and gets steps of 0.2 from -1
    // to 1.
    const double multiplier = form.shoot ? static_cast<double>((r2 - 5) / 5) : (r2 - 5) / 5.0;
    // The spread f is a fraction of a half turn: 0.25 with a multiplier of 1 adds 45 degrees to
    // the slot's direction.
    double a = a0 + multiplier * f * kPiExact + sA * angleStep;
    // One turn is added or taken off at most, so a far larger start angle stays outside the
    // circle's range; the sine and cosine below are the same either way.
    if (a < 0.0)
      a += 2.0 * kPiExact;
    else if (a > 2.0 * kPiExact)
      a -= 2.0 * kPiExact;
    // The same slot sets the launch and the target distance, so with positive steps the missile
    // that starts farthest out also lands farthest out.
    const int32_t sB = TakeSlot(radial);
    const double Dt = static_cast<double>(Ri + sB * targetStep);
    const double Dl = static_cast<double>(Li + sB * launchStep);
    D3DVECTOR from = {static_cast<float>(origin.x + std::cos(a) * Dl), static_cast<float>(origin.y + std::sin(a) * Dl),
                      origin.z};
    if (jitter) {
      // A width of 10 gives -5 to 4. A width below 1 gives 0 without drawing a random number,
      // which also keeps the remainder from dividing by zero.
      const int32_t jx = wx >= 1 ? crt::rand() % wx - wx / 2 : 0;
      const int32_t jy = wy >= 1 ? crt::rand() % wy - wy / 2 : 0;
      D3DVECTOR j = {static_cast<float>(jx), static_cast<float>(jy), 0.0f};
      // RotateVector gets a copy of the offset as its input, apart from the vector it writes to.
      // The create form leaves the jitter along the world axes.
      if (form.shoot && (jx != 0 || jy != 0)) cUtility::RotateVector(&j, D3DVECTOR{j.x, j.y, 0.0f}, heading);
      from.x += j.x;
      from.y += j.y;
    }
    D3DVECTOR to = centre;
    // With a target radius of 0 all missiles aim at the centre itself.
    if (R > 0) {
      to.x = static_cast<float>(centre.x + std::cos(a) * Dt);
      to.y = static_cast<float>(centre.y + std::sin(a) * Dt);
    }
    missiles->ShootTowardsLocation(type, from, to, attacker->m_id, attacker->m_side,
                                   static_cast<float>(k) * step + first);
  }
  return HostArgs::None();
}

int ShootMissileGroupTowardsLocation(lua_State* L) {
  return MissileRing(L, {"HOST_SHOOT_MISSILE_GROUP_TOWARDS_LOCATION", 2, 3, 6, true});
}
int CreateMissileGroupTowardsLocation(lua_State* L) {
  return MissileRing(L, {"HOST_CREATE_MISSILE_GROUP_TOWARDS_LOCATION", 2, 6, 9, false});
}

int GetCurrentMissileName(lua_State* L) {
  const HostArgs args(L, "HOST_GET_CURRENT_MISSILE_NAME");
  const cMapObjectActiveInstance* object = HostObjectAt(args, 1);
  const cMapObjectActive* type = object ? object->m_type : nullptr;
  const cMissile* missile = nullptr;
  // The attack index is checked against the type's own list before use. No object, type, attack or
  // missile answers an empty string, not nil.
  if (type && object->m_currentAttack >= 0 &&
      object->m_currentAttack < static_cast<int>(type->m_attacks.attacks.size()))
    missile = cMissileManager::GetInstance()->GetMissile(type->m_attacks.attacks[object->m_currentAttack].missile);
  lua_pushstring(L, missile ? missile->GetName().GetText() : "");
  return 1;
}

int GetMissileInstanceId(lua_State* L) {
  const HostArgs args(L, "HOST_GET_MISSILE_INSTANCE_ID");
  const cMissileInstance* missile = HostMissileAt(args, 1);
  return missile ? args.Number(missile->GetSerial()) : args.Nil();
}

// The blast of a knock-down (no throw) or an explosion (thrown up by the strength).
int Blast(lua_State* L, const char* function, bool explode) {
  // The second argument must be a number although its value is not used. A failed read or a
  // missing object answers 0 instead of nil, and the knock-down form leaves the strength at 0.
  const HostArgs args(L, function);
  int32_t ignored = 0, force = 0, strength = 0;
  cMapObjectActiveInstance* object = HostObjectAt(args, 1);
  if (!args.Int(2, &ignored) || !args.Int(3, &force) || (explode && !args.Int(4, &strength)) || !object)
    return args.Number(0);
  return args.Number(object->KnockBack(force, strength) ? 1 : 0);
}
int KnockDownActiveObject(lua_State* L) { return Blast(L, "HOST_KNOCK_DOWN_ACTIVE_OBJECT", false); }
int ExplodeActiveObject(lua_State* L) { return Blast(L, "HOST_EXPLODE_ACTIVE_OBJECT", true); }

int InduceMissilesByMissile(lua_State* L) {
  const HostArgs args(L, "HOST_INDUCE_MISSILES_BY_MISSILE");
  const cMissileInstance* missile = HostMissileAt(args, 1);
  int32_t radius = 0;
  // The radius is passed on as given, without the scaling by kCellUnits that ring radii get.
  if (missile && args.Int(2, &radius))
    cMissileInstanceManager::GetInstance()->InduceMissilesNear(missile->GetPosition(), static_cast<float>(radius));
  return HostArgs::None();
}

int DrainDemonstone(lua_State* L) {
  const HostArgs args(L, "HOST_DRAIN_DEMONSTONE");
  int32_t drainer = -1, stone = -1;
  if (args.Int(1, &drainer) && args.Int(2, &stone)) cCombat::GetInstance()->DrainDemonstone(drainer, stone);
  return HostArgs::None();
}

int IsDemonstone(lua_State* L) {
  const HostArgs args(L, "HOST_IS_DEMONSTONE");
  int32_t id = -1;
  // Without a number the script gets no result at all; with one it gets 1 for a demonstone and nil
  // for anything else, including an id that designates no object.
  if (!args.Int(1, &id)) return HostArgs::None();
  return OneOrNil(args, DemonstoneAt(args, 1) != nullptr);
}

int IsDemonstoneBeingDrained(lua_State* L) {
  const HostArgs args(L, "HOST_IS_DEMONSTONE_BEING_DRAINED");
  int32_t object = -1, id = -1;
  if (!args.Int(1, &object) || !args.Int(2, &id)) return HostArgs::None();
  const cDemonStoneInstance* stone = DemonstoneAt(args, 2);
  // Both objects must exist, so a stale id for the asking army answers nil even while others drain
  // the stone.
  if (!stone || !HostObjectAt(args, 1)) return args.Nil();
  // Another side's army draining it bars this one.
  return OneOrNil(args, !stone->IsDrainerOrCompatible(object));
}

// Marking a stone does nothing: the arguments are only read.
int MarkDemonstone(lua_State* L) {
  (void)L;
  return HostArgs::None();
}

}  // namespace

// Most names here are repeated as text in the functions themselves, which pass them to HostArgs,
// so a renamed entry has to change in both places.
void RegisterCombatFunctions(HostRegistrar& r) {
  r.Family({
      {"HOST_ARMY_GET_TARGET", ArmyGetTarget},
      {"HOST_DO_COMBAT", DoCombat},
      {"HOST_HAS_MISSILE_HIT_GROUND", HasMissileHitGround},
      {"HOST_HAS_MISSILE_HIT_OBJECT", HasMissileHitObject},
      {"HOST_HAS_MISSILE_HIT_ANYTHING", HasMissileHitAnything},
      {"HOST_DO_MISSILE_COMBAT", DoMissileCombat},
      {"HOST_DO_MISSILE_EFFECT", DoMissileEffect},
      {"HOST_SHOOT_TARGET", ShootTarget},
      {"HOST_SHOOT_TARGET_DEFAULT", ShootTargetDefault},
      {"HOST_SHOOT_MISSILE_TOWARDS_TARGET", ShootMissileTowardsTarget},
      {"HOST_SHOOT_MISSILE_TOWARDS_LOCATION", ShootMissileTowardsLocation},
      {"HOST_SHOOT_MISSILE_GROUP_TOWARDS_LOCATION", ShootMissileGroupTowardsLocation},
      {"HOST_CREATE_MISSILE_TOWARDS_TARGET", CreateMissileTowardsTarget},
      {"HOST_CREATE_MISSILE_TOWARDS_LOCATION", CreateMissileTowardsLocation},
      {"HOST_CREATE_MISSILE_GROUP_TOWARDS_LOCATION", CreateMissileGroupTowardsLocation},
      {"HOST_GET_CURRENT_MISSILE_NAME", GetCurrentMissileName},
      {"HOST_GET_MISSILE_INSTANCE_ID", GetMissileInstanceId},
      {"HOST_KNOCK_DOWN_ACTIVE_OBJECT", KnockDownActiveObject},
      {"HOST_EXPLODE_ACTIVE_OBJECT", ExplodeActiveObject},
      {"HOST_INDUCE_MISSILES_BY_MISSILE", InduceMissilesByMissile},
      {"HOST_DRAIN_DEMONSTONE", DrainDemonstone},
      {"HOST_IS_DEMONSTONE", IsDemonstone},
      {"HOST_IS_DEMONSTONE_BEING_DRAINED", IsDemonstoneBeingDrained},
      {"HOST_MARK_DEMONSTONE", MarkDemonstone},
  });
}
