/*
 * Ranks the army types a base can make by how well they suit one taskforce role. A ranking call
 * hands its scorer to RankBase, which gathers the base's candidate ids, lets BuildUnitRanking
 * score, sort and normalise them, and dumps the result when AI debugging is on. Scorers look the
 * type up by id and return 0 to keep it out of the ranking, so an unknown type drops out without
 * an error. The attack scorer also weighs the taskforce's present makeup, which is copied into a
 * small struct before scoring.
 */
#include "Game/AI/AIBuildCodes.h"
#include "Game/AI/UnitRanking.h"

#include <algorithm>
#include <cstdio>

#include "Framework/Base/cFile.h"
#include "Framework/Base/cLogger.h"
#include "Game/AI/AIQueries.h"
#include "Game/AI/cAITaskforce.h"
#include "Game/GameData/cActiveObjectManager.h"
#include "Game/GameData/cArmy.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Objects/cObjectSettings.h"

namespace {

// m_class packs several values. For 0x1403 the low byte gives class 3, bit 0x400 marks a drainer
// and the bits from 12 up give support role 1.
constexpr uint16_t kStoneDrainer = 0x400;
constexpr int32_t kHealer = 1, kSupporter = 2;

int32_t SupportRole(const cObjectTypeStats& stats) { return (stats.m_class >> 12) & 0xF; }
int32_t ClassOf(const cObjectTypeStats& stats) { return stats.m_class & 0xFF; }
bool IsDrainer(const cObjectTypeStats& stats) { return (stats.m_class & kStoneDrainer) != 0; }

// Types that are never weighed as fighters: those kept out of threat judgements, the specials
// and those that do no harm.
bool NoFighter(const cObjectTypeStats& stats) {
  // A type without damage is left out here, before the support role is looked at, so a healer
  // needs some damage to score as an attacker.
  return (stats.m_flags & (UF_NO_THREAT_ASSESS | UF_SPECIAL)) != 0 || stats.m_damage == 0;
}

// The ranking's lines, for whoever tunes the computer players: each type's name, the role's
// words, its score without a taskforce and its share.
void DumpRanking(const char* prefix, int32_t baseId, const UnitRanking& ranking, UnitScorer scorer, const char* words) {
  char name[64];
  // snprintf returns the length it wanted to write, so a path that did not fit is noticed below
  // and the dump is skipped instead of opening a cut-off name.
  std::snprintf(name, sizeof name, "%s%d.txt", prefix, baseId);
  const char* folder = GetLogFolder("Quelmarch");
  char path[MAX_PATH];
  const int n = std::snprintf(path, sizeof path, "%s\\%s", folder, name);
  if (!folder[0] || n < 0 || n >= static_cast<int>(sizeof path)) return;
  cFile file;
  if (!file.Open(path, kFileWrite)) return;
  for (const UnitRankEntry& entry : ranking) {
    const cArmy* type = cActiveObjectManager::GetInstance()->GetArmyType(entry.typeId);
    const char* typeName = type && type->m_name.GetText() ? type->m_name.GetText() : "";
    char line[256];
    // The name is cut at 100 characters to leave room for the figures. The score is worked out
    // without a taskforce while the share may have been worked out with one, so a healer in demand
    // can show a low score beside a high share.
    const int length =
        std::snprintf(line, sizeof line, "%.100s%s%g(%g)\n", typeName, words,
                      static_cast<double>(scorer(entry.typeId, nullptr)), static_cast<double>(entry.share));
    // The wanted length can exceed the buffer, hence the cap at the 255 characters that were
    // really stored.
    if (length > 0) file.Write(line, std::min(length, static_cast<int>(sizeof line) - 1));
  }
  file.Close();
}

UnitRanking RankBase(int32_t baseId, bool attached, UnitScorer scorer, const TaskforceMakeup* taskforce,
                     const char* prefix, const char* words) {
  const VectorDynArray<int32_t> candidates = CollectBaseUnitTypes(baseId, attached);
  if (candidates.empty()) return UnitRanking();
  // Candidates that all score 0 still reach the dump, with an empty ranking.
  UnitRanking ranking = BuildUnitRanking(candidates, scorer, taskforce);
  if (cObjectSettings::Get().GetAiDebugLevel() > 0) DumpRanking(prefix, baseId, ranking, scorer, words);
  return ranking;
}

}  // namespace

TaskforceMakeup TaskforceMakeup::Of(const cAITaskforce& taskforce) {
  TaskforceMakeup makeup;
  makeup.units = taskforce.GetUnitCount();
  makeup.healers = taskforce.CountSupportRole(kHealer);
  makeup.supporters = taskforce.CountSupportRole(kSupporter);
  return makeup;
}

// Weighted sum of the stats, then bonuses, then divisors. Armor 10, combat 20, damage 8 and range
// 4 give 10 + 30 + 8 + 2 = 50; mounted makes it 70, leadership 3 makes it 76, and a healer ends at
// 38.
float RankAttackUnit(int32_t typeId, const TaskforceMakeup* taskforce) {
  const cArmy* type = cActiveObjectManager::GetInstance()->GetArmyType(typeId);
  if (!type || NoFighter(type->m_stats)) return 0.0f;
  const cObjectTypeStats& s = type->m_stats;
  float v = static_cast<float>(s.m_armor) + 1.5f * static_cast<float>(s.m_combat) + static_cast<float>(s.m_damage) +
            0.5f * static_cast<float>(s.m_range);
  // Magic is tested first, so a mounted magic unit gets 10 and not 30.
  if (s.m_flags & UF_MAGIC)
    v += 10.0f;
  else if (s.m_flags & UF_MOUNTED)
    v += 20.0f;
  if (s.m_leadership > 0) v += 2.0f * static_cast<float>(s.m_leadership);
  const int32_t role = SupportRole(s);
  // The unit count is a divisor below, so an empty taskforce is scored as if there were none.
  // Healers are wanted up to two and 20 percent: 2 among 10 units is enough, 2 among 11 gives 18
  // and the flat 200, which skips the halving further down.
  if (taskforce && taskforce->units > 0) {
    // A taskforce short of healers takes one before anything else.
    if (role == kHealer && (taskforce->healers < 2 || taskforce->healers * 100 / taskforce->units < 20)) return 200.0f;
    if (role == kSupporter && taskforce->supporters > 8) v = 2.0f;
  }
  if (role == kHealer)
    v /= 2.0f;
  else if (IsDrainer(s))
    v /= 3.0f;
  // This divisor stacks with the one before it: a diplomatic healer keeps a tenth of its score.
  if (ClassOf(s) == CLASS_DIPLOMATIC_UNIT) v /= 5.0f;
  return v;
}

float RankAttackUnitPerCost(int32_t typeId, const TaskforceMakeup*) {
  const cArmy* type = cActiveObjectManager::GetInstance()->GetArmyType(typeId);
  if (!type) return 0.0f;
  float cost = 0.0f;
  // Amounts of different resources are added one to one. A score of 50 at a total cost of 99.9
  // gives 0.5.
  for (float amount : type->m_stats.m_cost.m_amount) cost += amount;
  // A free type still divides by a little, so that its score stays finite.
  return RankAttackUnit(typeId, nullptr) / (0.1f + cost);
}

float RankDefenceUnit(int32_t typeId, const TaskforceMakeup*) {
  const cArmy* type = cActiveObjectManager::GetInstance()->GetArmyType(typeId);
  if (!type || NoFighter(type->m_stats)) return 0.0f;
  const cObjectTypeStats& s = type->m_stats;
  // Range, magic, mount and leadership do not count in defence. Armor 10, combat 20 and damage 8
  // give 33, or 16.5 for a drainer.
  float v = static_cast<float>(s.m_armor / 2 + s.m_combat + s.m_damage);
  if (IsDrainer(s)) v /= 2.0f;
  return v;
}

float RankDemonstoneUnit(int32_t typeId, const TaskforceMakeup*) {
  const cArmy* type = cActiveObjectManager::GetInstance()->GetArmyType(typeId);
  // The score is flat, so listed drainers get equal shares; NoFighter is not asked, so a drainer
  // without damage still ranks.
  return type && IsDrainer(type->m_stats) ? 100.0f : 0.0f;
}

float RankDiplomaticUnit(int32_t typeId, const TaskforceMakeup*) {
  const cArmy* type = cActiveObjectManager::GetInstance()->GetArmyType(typeId);
  if (!type || ClassOf(type->m_stats) != CLASS_DIPLOMATIC_UNIT) return 0.0f;
  // With one type of each sort the shares are 100/180 and 80/180, about 0.56 and 0.44.
  return type->m_canThreatAssess ? 100.0f : 80.0f;
}

UnitRanking BuildUnitRanking(const VectorDynArray<int32_t>& candidates, UnitScorer scorer,
                             const TaskforceMakeup* taskforce) {
  UnitRanking ranking;
  if (!scorer) return ranking;
  for (int i = 0; i < candidates.size(); ++i) {
    const float score = scorer(candidates[i], taskforce);
    // Until the last loop the share field holds the raw score. A type listed twice gets two
    // entries and so twice the weight.
    if (score > 0.0f) ranking.push_back(UnitRankEntry{score, candidates[i]});
  }
  // The tie-break on the id makes the order repeatable, since std::sort does not keep equal
  // entries in place.
  std::sort(ranking.begin(), ranking.end(), [](const UnitRankEntry& a, const UnitRankEntry& b) {
    return a.share != b.share ? a.share > b.share : a.typeId > b.typeId;
  });
  float sum = 0.0f;
  for (const UnitRankEntry& entry : ranking) sum += entry.share;
  // Scores 60, 30 and 30 become 0.5, 0.25 and 0.25. An empty ranking has sum 0, but then nothing
  // is divided.
  for (UnitRankEntry& entry : ranking) entry.share /= sum;
  return ranking;
}

VectorDynArray<int32_t> CollectBaseUnitTypes(int32_t baseId, bool attached) {
  VectorDynArray<int32_t> types;
  cBuildingInstance* base = AIBuildingById(baseId);
  if (!base) return types;
  // The base's race and side are used for its attached buildings too, not their own.
  const int race = base->GetRace();
  std::vector<int32_t> ids;
  base->GetAvailableProductionIds(race, 0, &ids, true, base->m_side);
  if (attached)
    for (InstanceId id : base->m_attached)
      if (cBuildingInstance* building = AIBuildingById(id))
        building->GetAvailableProductionIds(race, 0, &ids, true, base->m_side);
  for (int32_t id : ids) types.push_back(id);
  RemoveCappedTypes(base->m_side, types);
  return types;
}

UnitRanking RankAttackUnits(int32_t baseId, const cAITaskforce* taskforce) {
  const TaskforceMakeup makeup = taskforce ? TaskforceMakeup::Of(*taskforce) : TaskforceMakeup();
  // The makeup lives on this stack frame; the scorers read it through the pointer only until
  // RankBase returns.
  return RankBase(baseId, true, RankAttackUnit, taskforce ? &makeup : nullptr, "attackranks", " has normalized rank ");
}

UnitRanking RankAttackUnitsPerCost(int32_t baseId, const cAITaskforce*) {
  return RankBase(baseId, true, RankAttackUnitPerCost, nullptr, "attackranks", " has normalized rank(cp) ");
}

UnitRanking RankDefenceUnits(int32_t baseId) {
  return RankBase(baseId, true, RankDefenceUnit, nullptr, "defranks", " has rank ");
}

UnitRanking RankDemonstoneUnits(int32_t baseId) {
  return RankBase(baseId, true, RankDemonstoneUnit, nullptr, "attackranks", " has normalized rank ");
}

UnitRanking RankDiplomaticUnits(int32_t baseId) {
  return RankBase(baseId, false, RankDiplomaticUnit, nullptr, "attackranks", " has normalized rank ");
}
