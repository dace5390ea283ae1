/*
 * Turns a combat difference into a percentage and carries a hit's amount through armour, terrain,
 * invisibility, leadership and starvation. Each function depends on its arguments alone, so the
 * order of the steps is the caller's. The steps that compute in double return to int32 through
 * Truncate.
 */
#include "Game/Rules/cCombatTables.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const int32_t kMelee[41] = {35,  36,  38,  40,  42,  44,  46,  48,  51,  54,  57,  60,  64,  68,
                            72,  76,  80,  85,  90,  95,  100, 105, 110, 115, 120, 125, 130, 135,
                            140, 145, 150, 155, 160, 165, 170, 175, 180, 185, 190, 195, 200};
const int32_t kMissile[41] = {100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100,
                              100, 100, 100, 100, 100, 100, 100, 110, 120, 128, 136, 144, 152, 160,
                              165, 170, 175, 178, 181, 184, 187, 190, 192, 194, 196, 198, 200};

// Maps -20..20 onto the 41 places of a table: -25 reads place 0, and a difference of 0 reads place
// 20, which is 100 percent in both tables.
int32_t Index(int32_t difference) {
  return std::clamp(difference, -cCombatTables::kMaxDifference, cCombatTables::kMaxDifference) +
         cCombatTables::kMaxDifference;
}

// Beyond this the bonus of 4x no longer applies and the flat bonus does.
constexpr float kInvisibleFactor = 4.0f;
constexpr float kInvisibleLimit = 150.0f;

}  // namespace

int32_t cCombatTables::MeleePercent(int32_t difference) { return kMelee[Index(difference)]; }

int32_t cCombatTables::MissilePercent(int32_t difference) { return kMissile[Index(difference)]; }

int32_t cCombatTables::Truncate(double value) {
  // NaN would fail both range tests below and reach the cast, whose result would then be
  // undefined.
  if (!std::isfinite(value)) return 0;
  if (value >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  if (value <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

int32_t cCombatTables::ReduceByArmour(int32_t amount, int32_t armour) {
  // Widened before the addition, so an armour near the int32 limit cannot overflow. An amount of
  // 30 against armour 25 gives 1500 / 75 = 20.
  const int64_t divisor = std::max<int64_t>(1, static_cast<int64_t>(armour) + 50);
  return Truncate(static_cast<double>(amount) * 50.0 / static_cast<double>(divisor));
}

float cCombatTables::InvisibilityBonus(float x) {
  // Written as a negation so that NaN also gives no bonus.
  if (!(x > 0.0f)) return 0.0f;
  const float b = kInvisibleFactor * x;
  return b - x <= kInvisibleLimit ? b : kInvisibleLimit;
}

// Each step drops its fraction before the next: 15 with terrain 1.25 gives 18, bonus 10.5 gives
// 28, factor 0.5 gives 14, and addend -20 gives -6, which is raised to 1.
int32_t cCombatTables::ApplyModifiers(int32_t amount, float terrain, float bonus, float factor, int32_t addend) {
  int32_t h = Truncate(static_cast<double>(amount) * terrain);
  h = Truncate(static_cast<double>(h) + bonus);
  h = Truncate(static_cast<double>(h) * factor);
  h = Truncate(static_cast<double>(h) + addend);
  return std::max(h, 1);
}

int32_t cCombatTables::ApplyLeadership(int32_t amount, int32_t percent) {
  const int64_t wide = (static_cast<int64_t>(percent) + 100) * amount / 100;
  return static_cast<int32_t>(
      std::clamp<int64_t>(wide, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

int32_t cCombatTables::ApplyStarvation(int32_t amount, float stock, int32_t income, int32_t upkeep) {
  if (!(stock <= 0.0f) || income >= 0 || upkeep <= 0) return amount;
  const int64_t deficit = std::min<int64_t>(-static_cast<int64_t>(income), upkeep);
  // With upkeep 40 and income -10 the deficit is 10, so 1 - 10 / 80 = 0.875 is kept and 40 becomes
  // 35. As the deficit is capped at the upkeep, at most half is lost.
  const double kept = 1.0 - static_cast<double>(deficit) / (2.0 * upkeep);
  return std::max(Truncate(kept * amount), 1);
}
