/*
 * Turns game time, AI level and a few side figures into the sizes, delays and yes or no answers
 * that steer taskforces and diplomacy. Tables are indexed through ClampLevel or Phase, which keep
 * the index inside them. Nothing is stored here: clocks belong to the caller, and CheckDue moves
 * the one it is handed.
 */
#include "Game/AI/AITaskforceRules.h"

#include <algorithm>

#include "Framework/Services/cDice.h"

namespace AITaskforceRules {

namespace {

constexpr int32_t kMinute = 60000;
// One entry per phase; the last index is passed to Phase as its bound, so a change of length must
// be followed there.
constexpr int32_t kAttackSizes[] = {6, 7, 8, 9, 10};
constexpr int32_t kFirstAttackMinutes[] = {7, 6, 5, 4, 3};
constexpr int32_t kDefenceSizes[] = {4, 5, 6, 8, 10, 12};
constexpr int32_t kDemonstoneIntervals[] = {280000, 220000, 150000, 60000, 30000};
constexpr int32_t kDiplomaticIntervals[] = {150000, 100000, 80000, 50000, 20000};
constexpr int32_t kDiplomacyIntervals[] = {40000, 35000, 25000, 20000, 10000};

// Easy levels wait between attacks; from level 2 a ready taskforce leaves at once.
bool RepeatAttackDue(int32_t level, int32_t sinceLast) { return level >= 2 || sinceLast > (3 - level) * kMinute; }

}  // namespace

int32_t ClampLevel(int32_t level) { return std::clamp(level, 0, 4); }

int32_t Phase(int32_t now, int32_t last) { return std::clamp(now / kPhaseMs, 0, last); }

int32_t AttackMinimumSize(int32_t now) { return kAttackSizes[Phase(now, 4)]; }

bool AttackReady(int32_t units, int32_t now, bool atLimit) {
  return units >= AttackMinimumSize(now) || (units > 0 && atLimit);
}

bool AttackTimeToGo(const AttackClock& clock) {
  const int32_t level = ClampLevel(clock.level);
  // Subtracted in 64 bits: a last dispatch far in the past must not wrap into the future.
  const int64_t since = static_cast<int64_t>(clock.now) - clock.lastDispatch;
  const int32_t sinceLast = static_cast<int32_t>(std::clamp<int64_t>(since, INT32_MIN, INT32_MAX));
  if (!clock.campaign) return RepeatAttackDue(level, sinceLast);
  const int32_t firstDelay = kFirstAttackMinutes[level] * kMinute;
  // Once play time alone has passed the first delay, the repeat rule decides, so levels 0 and 1
  // still need their minutes since the last dispatch.
  if (clock.hasAttacked || clock.playTime > firstDelay) return RepeatAttackDue(level, sinceLast);
  return sinceLast > firstDelay;
}

int32_t RefusedDispatchTime(int32_t now, int32_t lastDispatch) {
  // At 100000, a last dispatch at 20000 gives 70000, and one at 90000 gives 120000, which lies
  // ahead of now.
  const int64_t later =
      std::max<int64_t>(static_cast<int64_t>(now) - 30000, static_cast<int64_t>(lastDispatch) + 30000);
  return static_cast<int32_t>(std::min<int64_t>(later, INT32_MAX));
}

bool MayPromote(bool campaign, int32_t level, int32_t armyCount, float reputation, bool upgradeQueued) {
  if (!campaign && ClampLevel(level) < 1) return false;
  // With 20 armies, reputation must exceed 70.
  return static_cast<float>(armyCount + 50) < reputation && !upgradeQueued;
}

int32_t DefenceWantedSize(int32_t now) { return kDefenceSizes[Phase(now, 5)]; }

int32_t DemonstoneInterval(int32_t level) { return kDemonstoneIntervals[ClampLevel(level)]; }

int32_t DiplomaticInterval(int32_t level) { return kDiplomaticIntervals[ClampLevel(level)]; }

int32_t WantedDiplomats(float stock) {
  // Truncated toward zero like the stock's whole units; a stock beyond int range counts as rich.
  const int32_t whole = stock >= 2.0e9f ? 2000000000 : stock > 0.0f ? static_cast<int32_t>(stock) : 0;
  // A stock of 159 gives one diplomat and 160 gives two; an empty stock still gives one.
  return std::clamp(whole / 80, 1, 2);
}

int32_t DiplomacyActionInterval(int32_t level) { return kDiplomacyIntervals[ClampLevel(level)]; }

bool CheckDue(int32_t& next, int32_t now, int32_t firstMost, int32_t period) {
  if (next == -1) {
    next = now + cDice::GetInstance()->RandomRange(1, firstMost);
    return false;
  }
  if (now < next) return false;
  // Counted from now, not from the missed time, so a late step is not followed by a burst: due at
  // 5000 but run at 5300 with period 2500, it is next due at 7800.
  next = now + period;
  return true;
}

}  // namespace AITaskforceRules
