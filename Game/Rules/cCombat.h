// The combat rules: one hit turned into life points and applied. Scripts call the resolutions
// (an attack's strike, a missile's impact); the machine that decides the game's state resolves
// them and announces each hit, which every machine, that one too, applies once through the hit's
// handler and ApplyDamage.
#pragma once

#include <cstdint>

#include "Framework/Base/Singleton.h"
#include "Game/Objects/cMapObjectInstance.h"

class cMapObjectActiveInstance;
class cObjectStats;

class cCombat : public SingletonBase<cCombat> {
public:
  virtual ~cCombat() = default;

  // One melee blow of the attacker on the defender. Nothing on a client, against an invincible
  // or dead defender, from a dead or departing attacker, or with a non-finite factor.
  void DoCombat(InstanceId attacker, InstanceId defender, int32_t attackBonus, int32_t defenceBonus,
                int32_t armourBonus, int32_t damageAddend, float damageFactor);
  // A missile's impact: the owner's id and the statistics it had at launch travel with the
  // missile, so the hit lands with the owner's values even when the owner has since changed; an
  // owner that died or is leaving deals nothing. A siege missile is not halved against buildings
  // and machines.
  void DoMissileCombat(InstanceId owner, const cObjectStats& ownerStats, bool siege, InstanceId target,
                       int32_t attackBonus, int32_t defenceBonus, int32_t armourBonus, int32_t damageAddend,
                       float damageFactor);
  // Deals damage already resolved (a blow, a message's hit, a chest's trap) from the attacker
  // (-1 none) to the victim, with what follows a hit: friendly fire refused, the building's
  // tally and attack notice, the commander's notice, the attacker unmasked.
  void ApplyDamage(InstanceId attacker, InstanceId victim, int32_t amount);
  // The same hit dealt at the game time `hitAt`, not after this machine's clock: the host's hit
  // told to a client applies dated when the host dealt it. With the victim's life before the hit
  // on the host (`hostLife`, -1 none) the hit falls on that life, and the passes this machine ran
  // since grow the victim again after it: from the pass at `hitAt` on, or from the next when the
  // victim had `regrown` in that pass before the hit.
  void ApplyDamage(InstanceId attacker, InstanceId victim, int32_t amount, int32_t hitAt, bool regrown, float hostLife);
  // A host's word of the game time `at` has just set the object's life to what the host had then,
  // and this machine's passes since (from the pass at `at` on, or from the next when the object
  // had `regrown` in that pass before the word) grew it while the word travelled: they grow it
  // again, step by step as the owner's update grows life, so the sums are the host's to the bit.
  static void GrowSince(cMapObjectActiveInstance& object, int32_t at, bool regrown);
  // The damage an effect on the defender throws back at the attacker: trunc(amount * factor +
  // addend), not held to 1, so a rebound may heal. Nothing when the effects reflect nothing.
  void Rebound(InstanceId defender, InstanceId attacker, int32_t amount, float factor, float addend);
  // An invisible army striking another army adds to its damage; 0 otherwise.
  float GetInvisibilityBonus(const cMapObjectActiveInstance* attacker, const cMapObjectActiveInstance* defender,
                             float damage) const;
  // 1 unless both are armies on the map: a ranged shot from high ground onto low gains a
  // quarter, a defender in cover halves the factor.
  float GetTerrainFactor(const cMapObjectActiveInstance* attacker, const cMapObjectActiveInstance* defender,
                         bool ranged) const;
  // A hit the deciding machine resolved, dated now: carried out here through the handler that
  // every machine runs for it, and sent to the others (331); a chest's trap is marked so.
  // Nothing on a client, whose hits come from the host.
  static void Deal(InstanceId attacker, InstanceId victim, int32_t amount, bool chest = false);
  // The drainer starts draining the stone; only the deciding machine drains.
  void DrainDemonstone(InstanceId drainer, InstanceId stone);

  // A thrown or posing defender dodges when the die of 100 rolls above this.
  static constexpr int32_t kEvadeRoll = 50;
  // Hits of one side on a building closer together than this add up.
  static constexpr int32_t kTallyWindow = 5000;

private:
  cCombat() = default;
  friend class Singleton<cCombat>;
  // Leadership of the striking army, then its side's hunger.
  static int32_t ApplyMorale(const cMapObjectActiveInstance* striker, int32_t amount);
  static bool Evades(const cMapObjectActiveInstance* defender);
};
