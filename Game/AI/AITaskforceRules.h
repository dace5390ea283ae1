// The numbers behind the bases' slot decisions and the diplomacy step: sizes by game phase,
// intervals by AI level and the attack's timing. Levels outside 0..4 are taken as the nearer
// bound, so a damaged or hand-edited side level never reads past a table.
#pragma once

#include <cstdint>

namespace AITaskforceRules {

// A game phase lasts five minutes of game time.
constexpr int32_t kPhaseMs = 300000;

int32_t ClampLevel(int32_t level);
// now / kPhaseMs, at most `last`; 0 before the start.
int32_t Phase(int32_t now, int32_t last);

// The attack taskforce leaves at this size in the phase of `now`: 6, 7, 8, 9, 10.
int32_t AttackMinimumSize(int32_t now);
// Large enough, or holding anyone while the side can make no more.
bool AttackReady(int32_t units, int32_t now, bool atLimit);

struct AttackClock {
  bool campaign = false;
  bool hasAttacked = false;
  int32_t playTime = 0;  // the side's play-time statistic, ms
  int32_t level = 0;
  int32_t now = 0;
  int32_t lastDispatch = 0;
};
// Whether enough time has passed for a ready attack taskforce to leave. A campaign's first
// attack waits the level's first-attack delay (7 to 3 minutes) on either clock; afterwards, and
// in every other game, the easy levels wait (3 - level) minutes since the last dispatch.
bool AttackTimeToGo(const AttackClock& clock);
// The last dispatch after a refused neutral target: the next try comes 30 s to a minute later.
int32_t RefusedDispatchTime(int32_t now, int32_t lastDispatch);
// Units are promoted with reputation the side's army count (plus a margin of 50) leaves spare,
// in campaign games at every level and elsewhere from level 1, while no building upgrade waits.
bool MayPromote(bool campaign, int32_t level, int32_t armyCount, float reputation, bool upgradeQueued);

// The defence taskforce grows to this size while threatened: 4, 5, 6, 8, 10, 12 by phase.
int32_t DefenceWantedSize(int32_t now);

// Minimum ms between two dispatches of a base's demonstone or diplomatic taskforce.
int32_t DemonstoneInterval(int32_t level);
int32_t DiplomaticInterval(int32_t level);
// One diplomat, and a second once the side holds 160 of its money (gold, a demon side's blood).
int32_t WantedDiplomats(float stock);

// The diplomacy step looks every 2.5 s and acts at most once per this interval.
constexpr int32_t kDiplomacyCheckMs = 2500;
int32_t DiplomacyActionInterval(int32_t level);

// The demonstone spell step's period, and the gold under which a mortal side casts fertility.
constexpr int32_t kDemonstoneCheckMs = 5000;
constexpr float kFertilityGold = 150.0f;

// A periodic step's clock: the first call only schedules the first check 1 to `firstMost` ms
// of game time later (-1 in `next` means unscheduled); a due check moves it `period` on. True
// when the step runs now.
bool CheckDue(int32_t& next, int32_t now, int32_t firstMost, int32_t period);

}  // namespace AITaskforceRules
