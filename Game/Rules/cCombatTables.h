// The arithmetic of a hit: the percentage tables by combat difference and the steps that turn
// a tabled amount into damage. Plain functions over numbers, so that every step can be checked
// on its own; cCombat feeds them from the live objects.
#pragma once

#include <cstdint>

struct cCombatTables {
  // The combat difference a table is read at is held within -20..20.
  static constexpr int32_t kMaxDifference = 20;
  // Percent of the damage by attack - defence; a missile never does less than its full damage
  // for a low combat value.
  static int32_t MeleePercent(int32_t difference);
  static int32_t MissilePercent(int32_t difference);

  // A float's value truncated toward zero and held within int32; a non-finite value gives 0.
  static int32_t Truncate(double value);
  // trunc(amount * 50 / (armour + 50)); a divisor below 1 (armour of -50 and less) counts as 1,
  // so heavy negative armour raises the damage instead of dividing by zero or flipping its sign.
  static int32_t ReduceByArmour(int32_t amount, int32_t armour);
  // The bonus an invisible army adds to its damage x: 4x while 3x stays within 150 (x up to 50),
  // else 150; a negative x gives none. The bonus itself never passes 200.
  static float InvisibilityBonus(float x);
  // The modifiers after armour: terrain factor, invisibility bonus, the caller's factor and
  // addend; at least 1.
  static int32_t ApplyModifiers(int32_t amount, float terrain, float bonus, float factor, int32_t addend);
  // (percent + 100) * amount / 100, computed wide and held within int32.
  static int32_t ApplyLeadership(int32_t amount, int32_t percent);
  // A starving side's armies deal less: with its stock at 0 or below and its income negative,
  // the damage loses deficit / (2 * upkeep) of itself, deficit = min(-income, upkeep); at least 1.
  static int32_t ApplyStarvation(int32_t amount, float stock, int32_t income, int32_t upkeep);
};
