/*
 * Rates army types against each other by a calculated duel and turns ratings into choices of units
 * to build. DuelStatsOf collects a type's numbers, and SimulateDuel reduces two such sets to a
 * ratio of survival times, above 1 when the first outlasts the second. GetRating reads stored
 * ratings and answers 1, an even match, for pairs the table does not cover. ChooseCounters and
 * RateCounters work from those ratings: one picks the cheapest sufficient group per enemy, the
 * other spreads shares over the candidates.
 */
#include "Game/AI/UnitEffectivenessTable.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "Engine/ar3d/AnimDef.h"
#include "Game/GameData/cActiveObjectManager.h"
#include "Game/GameData/cArmy.h"
#include "Game/Displays/cArmyDisplay.h"
#include "Game/Objects/cMapObjectActiveInstance.h"
#include "Game/Rules/cCombatTables.h"

namespace {

// No duel time is shorter than a millisecond, so no rating divides by zero.
constexpr float kShortestTime = 0.001f;
// In seconds; it also keeps the division by the swing time in EarlyDamage away from zero.
constexpr float kShortestSwing = 0.25f;

// An entry of a candidate or enemy list names its type in its low 16 bits.
const cArmy* EntryArmyType(int32_t entry) {
  return cActiveObjectManager::GetInstance()->GetArmyType(static_cast<int16_t>(entry & 0xFFFF));
}

int16_t TypeIndex(int32_t typeId) {
  return cActiveObjectManager::GetInstance()->GetTypeIndex(static_cast<int16_t>(typeId & 0xFFFF));
}

// All resources weigh the same: 100 of one and 50 of another make 150.
float CostSum(const cArmy& type) {
  float sum = 0.0f;
  for (float amount : type.m_stats.m_cost.m_amount) sum += amount;
  return sum;
}

// One side's numbers against the other.
struct Fighter {
  // The first three are in seconds (move is per cell); hit is the damage of one swing.
  float delay, swing, move, hit;
};

Fighter FighterOf(const DuelStats& x, const DuelStats& y) {
  // The clamp keeps the index within 0 to 10 whatever the stats hold. The factor divides both the
  // delay and the swing, so a higher one means faster attacks.
  const float s = cArmy::kWalkSpeedFactors[std::clamp<int32_t>(x.attackspeed, 0, 10)];
  Fighter f;
  f.delay = static_cast<float>(x.attackDelay) / s / 1000.0f;
  f.swing = std::max(kShortestSwing, x.attackLength / s / 1000.0f);
  f.move = static_cast<float>(x.cellMoveTime) / 1000.0f;
  const int32_t d = std::clamp<int32_t>(x.combat - y.combat, -20, 20);
  const int32_t percent = x.range > 1 ? cCombatTables::MissilePercent(d) : cCombatTables::MeleePercent(d);
  // Damage 20 at 75 percent against armor 40 gives 20 * 0.75 * 0.6 = 9. The floor of 1 lets
  // something through any armor and keeps the divisions by hit valid.
  f.hit = std::max(1.0f, (static_cast<float>(x.damage) * static_cast<float>(percent) / 100.0f) *
                             static_cast<float>(100 - y.armor) / 100.0f);
  return f;
}

// The damage taken while walking up to a longer-ranged attacker.
float EarlyDamage(int32_t rangeGap, const Fighter& walker, const Fighter& shooter) {
  // A gap of 3 cells at 0.5 s each, against a swing of 1 s and hits of 9, gives 13.5, which the
  // cast cuts to 13. The clamp keeps that cast in range.
  const float early = static_cast<float>(rangeGap) * walker.move / shooter.swing * shooter.hit;
  return static_cast<float>(static_cast<int16_t>(std::clamp(early, -32768.0f, 32767.0f)));
}

}  // namespace

DuelStats DuelStatsOf(const cArmy& type) {
  DuelStats out;
  const cObjectTypeStats& s = type.m_stats;
  out.combat = s.m_combat;
  out.life = s.m_life;
  out.armor = s.m_armor;
  out.attackspeed = s.m_attackspeed;
  out.damage = s.m_damage;
  out.range = s.m_range;
  out.cellMoveTime = type.GetCellMoveTime();
  cArmyDisplay* display = dynamic_cast<cArmyDisplay*>(type.m_display);
  // Without an army display the attack delay and length keep the defaults of DuelStats.
  if (!display) return out;
  out.attackDelay = display->m_attackDelay;
  const char* name = display->GetAnimationName(ACTION_ATTACK);
  // A type without a usable attack animation is timed by its idle one.
  if (!name || !name[0] || std::strcmp(name, "Undefined_Anim") == 0) name = display->GetAnimationName(ACTION_IDLE);
  const AnimDef* library = display->GetAnimDef(0);
  const int32_t number = library && name && name[0] ? library->find_action(name) : 0;
  // A display without the action swings at the shortest pace.
  if (const AnimAction* clip = number > 0 ? library->get_action(number) : nullptr)
    out.attackLength = std::max(0.0f, clip->end_time - clip->start_time);
  return out;
}

float SimulateDuel(const DuelStats& a, const DuelStats& b) {
  const Fighter fa = FighterOf(a, b), fb = FighterOf(b, a);
  // Only the shorter-ranged side takes early damage: ranges 1 and 4 give -3, so a walks three
  // cells under fire.
  const int32_t r = a.range - b.range;
  const float earlyA = r < 0 ? EarlyDamage(-r, fa, fb) : 0.0f;
  const float earlyB = r > 0 ? EarlyDamage(r, fb, fa) : 0.0f;
  const float leftA = std::max(0.0f, static_cast<float>(a.life) - earlyA);
  const float leftB = std::max(0.0f, static_cast<float>(b.life) - earlyB);
  // How long a lasts: the swings b needs, times b's swing, but at least b's delay. With 50 life
  // left and hits of 9 that is 6 swings, so 6 s at 1 s each.
  const float timeA = std::max({std::ceil(leftA / fb.hit) * fb.swing, fb.delay, kShortestTime});
  const float timeB = std::max({std::ceil(leftB / fa.hit) * fa.swing, fa.delay, kShortestTime});
  return timeA / timeB;
}

float SimulateDuel(int32_t typeA, int32_t typeB) {
  const cArmy* a = EntryArmyType(typeA);
  const cArmy* b = EntryArmyType(typeB);
  return a && b ? SimulateDuel(DuelStatsOf(*a), DuelStatsOf(*b)) : 1.0f;
}

float UnitEffectivenessTable::GetRating(int32_t typeA, int32_t typeB) const {
  const int32_t a = TypeIndex(typeA), b = TypeIndex(typeB);
  if (a < 0 || b < 0 || a >= m_dimension || b >= m_dimension) return 1.0f;
  // The first type runs along a row and the second picks the row: types 2 and 3 in a table of
  // dimension 10 read entry 32.
  const size_t at = static_cast<size_t>(a) + static_cast<size_t>(b) * static_cast<size_t>(m_dimension);
  return at < m_ratings.size() ? m_ratings[at] : 1.0f;
}

void UnitEffectivenessTable::ChooseCounters(const VectorDynArray<int32_t>& enemies,
                                            const VectorDynArray<int32_t>& candidates,
                                            VectorDynArray<CounterCount>& out) const {
  // With no enemy known, one unit of the first candidate that names a real type is asked for.
  if (enemies.size() == 0) {
    for (int32_t i = 0; i < candidates.size(); ++i)
      if (EntryArmyType(candidates[i])) {
        out.push_back(CounterCount{candidates[i] & 0xFFFF, 1});
        return;
      }
    return;
  }
  for (int32_t e = 0; e < enemies.size(); ++e) {
    if (!EntryArmyType(enemies[e])) continue;
    int32_t choice = -1;
    float choiceCount = 0.0f, choiceTotal = 0.0f;
    for (int32_t c = 0; c < candidates.size(); ++c) {
      const cArmy* type = EntryArmyType(candidates[c]);
      if (!type) continue;
      const float rating = GetRating(candidates[c], enemies[e]);
      // Written as a negation so that NaN fails too; with infinity also refused, the reciprocal
      // below is usable.
      if (!(rating > 0.0f) || !std::isfinite(rating)) continue;
      // A rating of 0.4 needs 2.5, so 3 units; at a cost of 50 each they total 150 and beat a
      // single unit costing 200.
      const float count = std::ceil(1.0f / rating);
      const float total = count * CostSum(*type);
      // Only a strictly lower total replaces the choice, so the earlier candidate wins a tie.
      if (choice == -1 || choiceTotal > total) {
        choice = candidates[c] & 0xFFFF;
        choiceCount = count;
        choiceTotal = total;
      }
    }
    if (choice == -1) continue;
    const int32_t count = static_cast<int32_t>(std::min(choiceCount, 1.0e9f));
    bool added = false;
    // Counts for the same type add up over several enemies, and also onto entries the caller
    // already had in out.
    for (int32_t i = 0; i < out.size() && !added; ++i)
      if (out[i].typeId == choice) {
        out[i].count += count;
        added = true;
      }
    if (!added) out.push_back(CounterCount{choice, count});
  }
}

void UnitEffectivenessTable::RateCounters(int32_t enemyType, const VectorDynArray<int32_t>& candidates,
                                          VectorDynArray<CounterShare>& out) const {
  if (!EntryArmyType(enemyType)) return;
  // Entries already in out are left alone; only those added from here on are scaled.
  const int32_t first = out.size();
  float sum = 0.0f;
  for (int32_t c = 0; c < candidates.size(); ++c) {
    if (!EntryArmyType(candidates[c])) continue;
    const float rating = GetRating(candidates[c], enemyType);
    out.push_back(CounterShare{candidates[c], rating});
    sum += rating;
  }
  // Without a positive sum the raw ratings stay as they are. Otherwise ratings of 1.5 and 0.5
  // become shares of 0.75 and 0.25.
  if (!(sum > 0.0f)) return;
  for (int32_t i = first; i < out.size(); ++i) out[i].share /= sum;
}
