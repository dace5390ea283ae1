/*
 * Turns melee blows and missile impacts into whole life points and applies hits to their victims.
 * DoCombat and DoMissileCombat run only where the host outbox decides: they check both objects,
 * roll for evasion, run the effect scripts, then work out skill, armour, modifiers and morale in
 * that order and pass the number to Deal. Deal announces the hit as a message, and ApplyDamage
 * takes the life and updates tallies, notices and combat times. Objects travel by id and are
 * looked up again after scripts or damage have run, because a pointer held across those calls may
 * no longer be valid.
 */
#include "Game/Rules/cCombat.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <new>

#include "Framework/Services/cDice.h"
#include "Game/AI/cUnitAI.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Armies/cMoraleManager.h"
#include "Game/GameData/cObjectTypeStats.h"
#include "Game/Map/cMapGrid.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Multiplayer/cHostOutbox.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Objects/cDemonStoneInstance.h"
#include "Game/Rules/EffectManager.h"
#include "Game/Rules/cCombatTables.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/Scenario/cGameTimer.h"

namespace {

constexpr int32_t kFinal = cObjectStats::FINAL;

// Null in gives null out, so a single test on the result covers both a missing object and one of
// another kind.
cArmyInstance* AsArmy(cMapObjectActiveInstance* object) {
  return object && object->m_activeKind == KIND_ARMY ? static_cast<cArmyInstance*>(object) : nullptr;
}
const cArmyInstance* AsArmy(const cMapObjectActiveInstance* object) {
  return object && object->m_activeKind == KIND_ARMY ? static_cast<const cArmyInstance*>(object) : nullptr;
}

// The wide sum held to the building's 16-bit tally.
int16_t Saturate16(int64_t value) { return static_cast<int16_t>(std::clamp<int64_t>(value, INT16_MIN, INT16_MAX)); }

bool Finite(float factor) { return std::isfinite(factor); }

// The effects on both sides act on the blow: the striker's first, then the struck one's. Their
// scripts may kill or remove either, so both are looked up again; false when the blow has
// nothing left to land on.
bool RunEffectHooks(InstanceId strikerId, cMapObjectActiveInstance*& striker, InstanceId struckId,
                    cMapObjectActiveInstance*& struck) {
  // A missile may outlive its owner. No hooks run then, and the struck object stays as the caller
  // found and checked it.
  if (!striker) return true;
  EffectManager* effects = EffectManager::GetInstance();
  effects->OnAttack(*striker, *struck);
  striker = cActiveObjectInstanceManager::Find(strikerId);
  struck = cActiveObjectInstanceManager::Find(struckId);
  if (striker && struck) effects->OnAttacked(*struck, *striker);
  striker = cActiveObjectInstanceManager::Find(strikerId);
  struck = cActiveObjectInstanceManager::Find(struckId);
  // Only the struck side is vouched for here: the striker may come back null or dead with a true
  // result, so callers test it again.
  return struck && struck->m_alive;
}

}  // namespace

// With a step of 100, a hit at 1000 and a last pass at 1300, the victim grows four times (1000,
// 1100, 1200, 1300), or three times when it had already regrown in the pass at 1000.
void cCombat::GrowSince(cMapObjectActiveInstance& victim, int32_t hitAt, bool regrown) {
  const int32_t lastPass = cActiveObjectInstanceManager::GetInstance()->m_previousTickTime;
  const int32_t step = cGameTimer::GetInstance()->m_scaledDelta;
  // The loop below advances by this step, so a step of zero would never end it.
  if (step <= 0) return;
  // A reference, so that the loop's test sees the life as each growth step leaves it and stops at
  // the maximum.
  const float& life = victim.m_stats.m_life;
  const float maxLife = victim.m_stats.m_maxLife[kFinal];
  cArmyInstance* army = AsArmy(&victim);
  cBuildingInstance* building =
      victim.m_activeKind == KIND_BUILDING ? static_cast<cBuildingInstance*>(&victim) : nullptr;
  if (!army && !building) return;
  // The time is counted in 64 bits so that adding the step cannot overflow near the top of the
  // 32-bit range.
  for (int64_t t = int64_t{hitAt} + (regrown ? step : 0); t <= lastPass && life < maxLife; t += step) {
    if (army) {
      army->RegrowLife(step);
    } else {
      building->RegrowLife(step);
      if (!building->m_complete) building->GrowWorkLife(step);
    }
  }
}

namespace {

// The life a hit on `victim` by `attacker` falls on, as the host tells it; -1 where the hit
// falls on the striking side's own pool of the boss, which the life does not hold.
float LifeTheHitFallsOn(InstanceId victimId) {
  const cMapObjectActiveInstance* victim = cActiveObjectInstanceManager::Find(victimId);
  // The class is compared by its low byte only. The negative answer tells ApplyDamage to leave the
  // victim's life as it finds it.
  if (!victim || (victim->m_stats.m_class & 0xFF) == CLASS_DIABLO) return -1.0f;
  return victim->m_stats.m_life;
}

// The victim took this pass's regrowth before the hit, here where the hit is dealt.
bool RegrownBefore(InstanceId victimId) {
  const cMapObjectActiveInstance* victim = cActiveObjectInstanceManager::Find(victimId);
  // The victim's last regrowth bears the time of its pass, so equality with the current game time
  // means this pass has already grown it.
  return victim && victim->m_regrowPass == cGameTimer::GameTime();
}

}  // namespace

void cCombat::Deal(InstanceId attacker, InstanceId victim, int32_t amount, bool chest) {
  cDamageMessage message;
  message.victim = victim;
  message.attacker = attacker;
  message.damage = amount;
  message.chest = chest ? 1 : 0;
  message.time = cGameTimer::GameTime();
  // Regrowth and life are read before Decide, which also carries the hit out on this machine; read
  // afterwards, the life would already lack the damage.
  message.regrown = RegrownBefore(victim) ? 1 : 0;
  message.life = LifeTheHitFallsOn(victim);
  cHostOutbox::Level().Decide(331, message);
}

// The die is rolled only for a thrown or landing defender: 51 dodges, 50 does not. Without a dice
// instance nothing dodges.
bool cCombat::Evades(const cMapObjectActiveInstance* defender) {
  if (defender->m_animAction != ACTION_THROWN && defender->m_animAction != ACTION_LANDING) return false;
  cDice* dice = cDice::GetInstance();
  return dice && dice->RollDie(100) > kEvadeRoll;
}

// Leadership can change the amount for a striker of any kind; hunger is applied afterwards, and
// only to armies whose side is in the game.
int32_t cCombat::ApplyMorale(const cMapObjectActiveInstance* striker, int32_t amount) {
  const int32_t leadership = cMoraleManager::GetLeadershipBonus(striker);
  if (leadership != 0) amount = cCombatTables::ApplyLeadership(amount, cMoraleManager::LeadershipToPercent(leadership));
  if (!AsArmy(striker)) return amount;
  const cGameSide* side = cGameScenarioData::SideInGame(striker->m_side);
  if (!side) return amount;
  cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  const int32_t upkeep = table ? table->GetUpkeepTotal(striker->m_side) : 0;
  // Demons are measured by their blood stock and income, the other races by food, both against the
  // same upkeep total.
  const bool demon = side->m_race == cSide::kDemon;
  const float stock = demon ? side->m_resources.m_amount[cResourceAmounts::BLOOD] : side->FoodValue();
  const int32_t income = cCombatTables::Truncate(demon ? side->m_bloodIncome.current : side->m_foodIncome.current);
  return cCombatTables::ApplyStarvation(amount, stock, income, upkeep);
}

void cCombat::DoCombat(InstanceId attackerId, InstanceId defenderId, int32_t attackBonus, int32_t defenceBonus,
                       int32_t armourBonus, int32_t damageAddend, float damageFactor) {
  // The blow is the host's to resolve: its dice and the effects' scripts run there alone.
  if (!cHostOutbox::Level().Decides() || !Finite(damageFactor)) return;
  cMapObjectActiveInstance* attacker = cActiveObjectInstanceManager::Find(attackerId);
  cMapObjectActiveInstance* defender = cActiveObjectInstanceManager::Find(defenderId);
  if (defender && defender->m_invincible) return;
  if (!attacker || !attacker->m_alive || attacker->m_remove) return;
  if (!defender || !defender->m_alive) return;
  // Evasion comes before the effect hooks, so a dodged blow sets off no attack scripts.
  if (Evades(defender)) return;
  if (!RunEffectHooks(attackerId, attacker, defenderId, defender)) return;
  // The scripts may have killed or removed the attacker while the defender lived on, so the
  // earlier test is repeated.
  if (!attacker || !attacker->m_alive || attacker->m_remove) return;

  const cObjectStats& a = attacker->m_stats;
  const cObjectStats& d = defender->m_stats;
  // Summed in 64 bits so that large bonuses cannot overflow, then clamped to the table's range
  // before narrowing. Skill 60 with bonus 10 against 50 with bonus 5 gives a difference of 15.
  const int64_t difference = (static_cast<int64_t>(a.m_combat[kFinal]) + attackBonus) -
                             (static_cast<int64_t>(d.m_combat[kFinal]) + defenceBonus);
  const int32_t percent = cCombatTables::MeleePercent(static_cast<int32_t>(
      std::clamp<int64_t>(difference, -cCombatTables::kMaxDifference, cCombatTables::kMaxDifference)));
  int32_t h = cCombatTables::Truncate(static_cast<double>(a.m_damage[kFinal]) * percent / 100.0);
  h = cCombatTables::ReduceByArmour(h, cCombatTables::Truncate(static_cast<double>(d.m_armor[kFinal]) + armourBonus));
  const float bonus = GetInvisibilityBonus(attacker, defender, static_cast<float>(h));
  const float terrain = GetTerrainFactor(attacker, defender, false);
  h = cCombatTables::ApplyModifiers(h, terrain, bonus, damageFactor, damageAddend);
  // Morale acts after all other modifiers, and the floor of 1 comes last, so a blow that gets this
  // far costs at least one point.
  h = std::max(ApplyMorale(attacker, h), 1);
  Deal(attackerId, defenderId, h);
  // A blow comes back as far as the defender's effects reflect it.
  float factor = 1.0f;
  int32_t addend = 0;
  // Ids are passed because the hit just dealt may have removed either object. Rebound goes
  // straight to Deal and not back through DoCombat, so the returned damage is not reflected in
  // turn.
  if (EffectManager::GetInstance()->GetDamageReflection(defenderId, &factor, &addend))
    Rebound(defenderId, attackerId, h, factor, static_cast<float>(addend));
}

// The attack and damage come from the passed statistics; the owner's object serves only the hooks,
// invisibility, terrain and morale, and may be missing.
void cCombat::DoMissileCombat(InstanceId ownerId, const cObjectStats& stats, bool siege, InstanceId targetId,
                              int32_t attackBonus, int32_t defenceBonus, int32_t armourBonus, int32_t damageAddend,
                              float damageFactor) {
  if (!cHostOutbox::Level().Decides() || !Finite(damageFactor)) return;
  cMapObjectActiveInstance* target = cActiveObjectInstanceManager::Find(targetId);
  if (!target || target->m_invincible || !target->m_alive) return;
  if (Evades(target)) return;
  cMapObjectActiveInstance* owner = cActiveObjectInstanceManager::Find(ownerId);
  if (!RunEffectHooks(ownerId, owner, targetId, target)) return;

  const int64_t attack = static_cast<int64_t>(stats.m_combat[kFinal]) + attackBonus;
  const int32_t damage = stats.m_damage[kFinal];
  int32_t h = damage;
  // A missile without combat skill strikes with its plain weight: no table, no armour.
  if (attack >= 1) {
    const int64_t difference = attack - (static_cast<int64_t>(target->m_stats.m_combat[kFinal]) + defenceBonus);
    const int32_t percent = cCombatTables::MissilePercent(static_cast<int32_t>(
        std::clamp<int64_t>(difference, -cCombatTables::kMaxDifference, cCombatTables::kMaxDifference)));
    // Whole-number division drops the fraction: damage 45 at 50 percent gives 22.
    h = damage * percent / 100;
    h = cCombatTables::ReduceByArmour(
        h, cCombatTables::Truncate(static_cast<double>(target->m_stats.m_armor[kFinal]) + armourBonus));
    const bool hard =
        target->m_activeKind == KIND_BUILDING || (target->m_activeKind == KIND_ARMY && target->HasFlag(UF_MACHINE));
    // Halved after armour, rounding towards zero: 31 becomes 15. A missile with an attack below 1
    // never gets here and keeps its full weight.
    if (!siege && hard) h /= 2;
  }
  const float bonus = GetInvisibilityBonus(owner, target, static_cast<float>(h));
  const float terrain = GetTerrainFactor(owner, target, true);
  h = cCombatTables::ApplyModifiers(h, terrain, bonus, damageFactor, damageAddend);
  // Without an owner there is neither a morale change nor the floor of 1.
  if (owner) h = std::max(ApplyMorale(owner, h), 1);
  // An owner still in the table but dead or leaving cancels the hit; one no longer in the table
  // does not, and the hit goes out under its id.
  if (owner && (!owner->m_alive || owner->m_remove)) return;
  Deal(ownerId, targetId, h);
}

void cCombat::Rebound(InstanceId defender, InstanceId attacker, int32_t amount, float factor, float addend) {
  // These are the values DoCombat starts from, so they mean no reflection, not the whole blow
  // returned. Otherwise 20 points with factor 0.5 and addend 3 send back 13.
  if (factor == 1.0f && addend == 0.0f) return;
  const double back = static_cast<double>(amount) * factor + addend;
  if (!std::isfinite(back)) return;
  Deal(defender, attacker, cCombatTables::Truncate(back));
}

float cCombat::GetInvisibilityBonus(const cMapObjectActiveInstance* attacker, const cMapObjectActiveInstance* defender,
                                    float damage) const {
  const cArmyInstance* army = AsArmy(attacker);
  // The attacker's invisibility is still in place at this point, since ApplyDamage ends it only
  // once the hit is applied.
  if (!army || !AsArmy(defender) || !army->m_status.m_invisible) return 0.0f;
  return cCombatTables::InvisibilityBonus(damage);
}

float cCombat::GetTerrainFactor(const cMapObjectActiveInstance* attacker, const cMapObjectActiveInstance* defender,
                                bool ranged) const {
  if (!AsArmy(attacker) || !AsArmy(defender)) return 1.0f;
  const cMapSystem* map = cMapSystem::GetInstance();
  const cMapGrid* from = map->GetGrid(attacker->m_gridPos);
  const cMapGrid* to = map->GetGrid(defender->m_gridPos);
  if (!from || !to) return 1.0f;
  float factor = 1.0f;
  // High ground counts for ranged hits only, cover for melee as well. Both together give 1.25 *
  // 0.5 = 0.625.
  if (ranged && (from->m_flags & cMapGrid::FLAG_ELEVATED) && !(to->m_flags & cMapGrid::FLAG_ELEVATED)) factor = 1.25f;
  if (to->m_flags & cMapGrid::FLAG_COVER) factor *= 0.5f;
  return factor;
}

void cCombat::ApplyDamage(InstanceId attacker, InstanceId victim, int32_t amount) {
  // The hit is dated now and carries no host life, so the victim's life is not replaced beforehand
  // and no growth is replayed.
  ApplyDamage(attacker, victim, amount, cGameTimer::GameTime(), RegrownBefore(victim), -1.0f);
}

void cCombat::ApplyDamage(InstanceId attackerId, InstanceId victimId, int32_t amount, int32_t hitAt, bool regrown,
                          float hostLife) {
  cMapObjectActiveInstance* victim = cActiveObjectInstanceManager::Find(victimId);
  if (!victim || !victim->m_alive) return;
  cMapObjectActiveInstance* attacker = cActiveObjectInstanceManager::Find(attackerId);
  // Slot 8 takes hits without an attacker or from a side out of range, which keeps the index into
  // the per-side arrays valid. A victim on side 8 therefore treats such hits as coming from its
  // own side.
  const int16_t side = attacker && attacker->m_side >= 0 && attacker->m_side <= 8 ? attacker->m_side : 8;
  if (side == victim->m_side) {
    if (!victim->m_destructibleByOwner) return;
    // A side never wears down its own strongholds.
    if (const cBuildingInstance* b =
            victim->m_activeKind == KIND_BUILDING ? static_cast<cBuildingInstance*>(victim) : nullptr)
      if (b->m_kind == BK_LAIR || b->m_kind == BK_CITY || b->m_kind == BK_VILLAGE) return;
  }
  // Taking damage can change the victim's owner, as a capture does, so the side is kept for
  // comparison afterwards.
  const int16_t sideBefore = victim->m_side;
  // The hit falls on the life the host told: this machine's passes since the hit's may have grown
  // the victim while the hit travelled, and grow it again after the hit, as the host's did.
  const bool fromHostsLife = hostLife >= 0.0f;
  if (fromHostsLife) victim->m_stats.m_life = hostLife;
  const int32_t diedBefore = victim->m_deathTime;
  victim->TakeDamage(attackerId, amount);
  // What the hit did may have taken either off the table.
  victim = cActiveObjectInstanceManager::Find(victimId);
  attacker = cActiveObjectInstanceManager::Find(attackerId);
  if (!victim) return;
  // A death the hit brought dates from the hit.
  if (victim->m_deathTime != diedBefore) victim->m_deathTime = hitAt;
  // Growth is replayed only on top of a life the host told, and a victim the hit killed does not
  // grow.
  if (fromHostsLife && victim->m_alive) GrowSince(*victim, hitAt, regrown);
  const bool keptSide = victim->m_side == sideBefore;
  // What follows is dated by the hit and not by this machine's clock, so a late message still
  // falls into the right tally window.
  const int32_t now = hitAt;

  if (cArmyInstance* army = AsArmy(victim)) {
    cMoraleManager::NotifyCommanderAttacked(army);
  } else if (victim->m_activeKind == KIND_BUILDING) {
    cBuildingInstance* building = static_cast<cBuildingInstance*>(victim);
    // Fallen here to the host's hit, it waits for the host's capture, which there came within
    // the hit and cleared the tally before the hit was counted.
    if (!building->m_alive && !building->m_destroyOnDeath && !cHostOutbox::Level().Decides()) {
      std::fill(std::begin(building->m_damageBySide), std::end(building->m_damageBySide), int16_t{0});
      std::fill(std::begin(building->m_lastHitBySide), std::end(building->m_lastHitBySide), 0);
    }
    int16_t& tally = building->m_damageBySide[side];
    int32_t& last = building->m_lastHitBySide[side];
    // The window runs from the side's latest hit, not its first. Hits of 30 at 10000 and 20 at
    // 14999 add up to 50; the next at 19999 is exactly 5000 later and starts a new tally. A
    // negative tally is replaced, not added to.
    if (static_cast<int64_t>(now) - last < kTallyWindow) {
      tally = Saturate16(tally < 0 ? amount : static_cast<int64_t>(tally) + amount);
      last = now;
    } else {
      last = now;
      tally = Saturate16(amount);
      // The notice goes out only when a new tally starts, so a steady attack raises it once, and
      // not at all when the hit changed the building's owner.
      if (keptSide) building->NotifyUnderAttack(side);
    }
    building->m_lastHitSide = side;
    building->m_lastHitAmount = amount;
  }

  if (attacker) attacker->m_lastCombatTime = now;
  victim->m_lastCombatTime = now;

  cArmyInstance* striker = AsArmy(attacker);
  // The rest concerns a striking army only; a building, or an attacker gone from the table, ends
  // here.
  if (!striker) return;
  // When the hit changed the victim's side, the striker's order at the front of its queue is
  // dropped.
  if (!keptSide) striker->m_orders.RemoveAt(0);
  // Remaining invisibility time counts too, so an army that is not invisible at this moment also
  // loses what is left of it.
  if (striker->m_status.m_invisible || striker->m_status.m_invisibleTimeLeft > 0) striker->EndConceal(1);
  // Life is fractional: less than one point left wakes the striker's AI, whether or not the victim
  // is marked dead.
  if (victim->m_stats.m_life < 1.0f) cUnitAI::WakeUp(striker);
}

void cCombat::DrainDemonstone(InstanceId drainer, InstanceId stone) {
  // Who drains a stone is the host's to say: it refuses a second side, and tells the others.
  if (!cHostOutbox::Level().Decides()) return;
  // The cast gives null for an unknown id and for an object that is not a demon stone, and then
  // nothing happens.
  if (auto* demonstone = dynamic_cast<cDemonStoneInstance*>(cActiveObjectInstanceManager::Find(stone)))
    demonstone->AddDrainer(drainer);
}
