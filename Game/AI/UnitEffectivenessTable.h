// How army types fare one against one: a rating per ordered pair of types (the time the second
// needs to defeat the first over the time the first needs for the second), worked out in closed
// form from the types' stats and attack timing, and two queries that pick counter units from the
// ratings. The level loader makes the table at its combat set-up and the table stays empty in
// play: the computer players choose their armies by their ranking tables instead.
#pragma once

#include <cstdint>
#include <vector>

#include "Engine/ilib/VectorDynArray.h"
#include "Framework/Base/Singleton.h"

class cArmy;

// What a duel reads of one army type.
struct DuelStats {
  int16_t combat = 0, life = 0, armor = 0, attackspeed = 0, damage = 0, range = 0;
  int16_t cellMoveTime = 0;   // ms per cell at the type's walk speed
  int16_t attackDelay = 0;    // ms, of the type's display
  float attackLength = 0.0f;  // ms of the display's attack animation; 0 without one
};
// The type's stats and its display's timing (the display's animations are loaded when needed).
DuelStats DuelStatsOf(const cArmy& type);
// The rating of A against B; above 1, A outlasts B. Always finite and above 0.
float SimulateDuel(const DuelStats& a, const DuelStats& b);
// The same for two army type ids of the registry; 1 when either names no army type.
float SimulateDuel(int32_t typeA, int32_t typeB);

struct CounterCount {
  int32_t typeId;
  int32_t count;
};
struct CounterShare {
  int32_t entry;
  float share;
};

class UnitEffectivenessTable : public SingletonBase<UnitEffectivenessTable> {
public:
  // Computes nothing: the table stays empty while a level is played.
  void Build() {}
  // The rating of A against B; 1 (even) for a pair outside the table.
  float GetRating(int32_t typeA, int32_t typeB) const;
  // For each enemy entry (low 16 bits an army type id) the candidate type that matches it at the
  // least cost, with the number of its units, summed per type into `out`. Without enemies the
  // first candidate once. Entries naming no army type and candidates rated 0 are passed over.
  void ChooseCounters(const VectorDynArray<int32_t>& enemies, const VectorDynArray<int32_t>& candidates,
                      VectorDynArray<CounterCount>& out) const;
  // Every candidate's rating against the enemy type as its share of their sum, appended to `out`.
  void RateCounters(int32_t enemyType, const VectorDynArray<int32_t>& candidates,
                    VectorDynArray<CounterShare>& out) const;

  std::vector<float> m_ratings;
  int32_t m_dimension = 0;

private:
  UnitEffectivenessTable() = default;
  friend class Singleton<UnitEffectivenessTable>;
};
