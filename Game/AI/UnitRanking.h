// The rankings a computer player draws the next unit of a base's taskforce from: every army type
// the base can make, scored for the taskforce's role, the positive scores sorted best first and
// turned into shares that sum to 1.
#pragma once

#include <cstdint>
#include <vector>

#include "Engine/ilib/VectorDynArray.h"

class cAITaskforce;

struct UnitRankEntry {
  float share;
  int32_t typeId;
};
using UnitRanking = std::vector<UnitRankEntry>;

// What the attack scorer reads of a taskforce: its armies, its healers (support role 1) and its
// armies of support role 2.
struct TaskforceMakeup {
  int32_t units = 0;
  int32_t healers = 0;
  int32_t supporters = 0;
  static TaskforceMakeup Of(const cAITaskforce& taskforce);
};

// A score of an army type for one role; only the attack scorer looks at the taskforce.
using UnitScorer = float (*)(int32_t typeId, const TaskforceMakeup* taskforce);

float RankAttackUnit(int32_t typeId, const TaskforceMakeup* taskforce);
float RankAttackUnitPerCost(int32_t typeId, const TaskforceMakeup* taskforce);
float RankDefenceUnit(int32_t typeId, const TaskforceMakeup* taskforce);
float RankDemonstoneUnit(int32_t typeId, const TaskforceMakeup* taskforce);
float RankDiplomaticUnit(int32_t typeId, const TaskforceMakeup* taskforce);

// The candidates scored in order; the positive ones sorted by score, then by the higher type id,
// each score replaced by its share of the sum.
UnitRanking BuildUnitRanking(const VectorDynArray<int32_t>& candidates, UnitScorer scorer,
                             const TaskforceMakeup* taskforce);

// The army types the base (a building id) may make for its side: its own available options and,
// with `attached`, those of its attached buildings, each listed as often as it is offered; the
// types the side may make no more of are dropped.
VectorDynArray<int32_t> CollectBaseUnitTypes(int32_t baseId, bool attached);

// The five rankings of a base. With `ai_debug_level` above 0 each also writes its dump file to
// the log folder, unless the base offered no candidate at all.
UnitRanking RankAttackUnits(int32_t baseId, const cAITaskforce* taskforce);
UnitRanking RankAttackUnitsPerCost(int32_t baseId, const cAITaskforce* taskforce);
UnitRanking RankDefenceUnits(int32_t baseId);
UnitRanking RankDemonstoneUnits(int32_t baseId);
UnitRanking RankDiplomaticUnits(int32_t baseId);
