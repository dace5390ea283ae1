/*
 * Sets up a base's money pools and taskforce slots, and chooses and orders the next unit for a
 * slot. CreateAIBase fills the slots from kSlotStarts; later RunSlotBuildingStep ranks the unit
 * types, picks one by a weighted draw, looks up its cost and puts it on list 1 of the player's
 * building queues. The slot index ties everything together: the rows of kSlotStarts, kSlotKinds
 * and kStyles must stay in the order of AISlotIndex. The building step does not create a
 * taskforce; that is left to EnsureSlotTaskforce, and without one the unit count is read as 0.
 */
#include "Game/AI/AIBuildCodes.h"
#include "Game/AI/AIBase.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "Framework/Services/cDice.h"
#include "Game/AI/cAIMilitaryManager.h"
#include "Game/AI/cAIPlayer.h"
#include "Game/AI/cAITaskforce.h"
#include "Game/GameData/cActiveObjectManager.h"
#include "Game/GameData/cArmy.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Objects/cObjectSettings.h"
#include "Game/Scenario/StartupLogLine.h"

namespace {

struct SlotStart {
  AISlotThink think;
  int32_t bias;  // -1: none
  float amount[6];
  float rate[6];
};

// The demonstone slot shares the defence bias, and the diplomatic slot has none, so its rates do
// not change with level or bias.
const SlotStart kSlotStarts[] = {
    {ThinkAttackTaskforce, ATTACK_BIAS, {10, 20, 10, 25, 10, 10}, {10, 25, 7, 30, 10, 10}},
    {ThinkDefenceTaskforce, DEFENSE_BIAS, {10, 40, 10, 45, 10, 10}, {10, 20, 7, 25, 10, 10}},
    {ThinkDemonstoneTaskforce, DEFENSE_BIAS, {10, 40, 10, 40, 10, 10}, {10, 20, 7, 20, 10, 10}},
    {ThinkDiplomaticTaskforce, -1, {10, 10, 10, 10, 10, 10}, {45, 10, 10, 10, 10, 10}},
};
// The slot cap also limits what the attack slot can ever order, through PoolCanEverPay.
constexpr int32_t kSlotCap = 300, kBaseCap = 500;
constexpr int32_t kSlotKinds[] = {AI_TASKFORCE_ATTACK, AI_TASKFORCE_DEFENCE, AI_TASKFORCE_DEMONSTONE,
                                  AI_TASKFORCE_DIPLOMATIC};

// How a slot's building step differs from the others'.
struct SlotStyle {
  bool remembers;     // retries the type it could not pay for
  bool lowersDraw;    // harder levels lean to the first entries
  bool walkAtLeast;   // passes an entry while the draw is at least its share
  bool paysFromPool;  // tested against its own pool, reputation free; else the uncommitted stock
  bool triesNext;     // an unaffordable entry passes to the next
  bool defenceLines;
};
// By row, only the attack slot remembers a type and is limited by its own pool, the demonstone and
// diplomatic slots lower the draw, and only the diplomatic slot moves on when money is short.
const SlotStyle kStyles[] = {
    {true, false, true, true, false, false},
    {false, false, false, false, false, true},
    {false, true, false, false, false, false},
    {false, true, false, false, true, false},
};

// Up to level 1 the bias can only slow a slot, since the level sets a ceiling; above it the bias
// is scaled up. A bias of 1.5 gives 0.8 at level 0, 1.0 at level 1 and 2.1 at level 3.
float RateFactor(int32_t level, float bias) {
  if (level <= 1) return std::min(bias, 1.0f - 0.2f * static_cast<float>(1 - level));
  return bias * (1.0f + 0.2f * static_cast<float>(level - 1));
}

const char* TypeName(int32_t typeId) {
  const cArmy* type = cActiveObjectManager::GetInstance()->GetArmyType(typeId);
  // An unknown or nameless type yields an empty text, because a null pointer must not reach the
  // string building of the debug lines.
  return type && type->m_name.GetText() ? type->m_name.GetText() : "";
}

// The pointer leads into the building's own option list, so it should be used at once and not
// kept.
const ProductionOption* FindUnitOption(const cBuildingInstance& building, int race, int32_t typeId) {
  if (race < 0 || race >= cBuildingInstance::kRaces) return nullptr;
  for (const ProductionOption& option : building.m_productionOptions[race][0])
    if (option.id == typeId) return &option;
  return nullptr;
}

// The option that makes the type: the base's own first, then its attached buildings' in order.
const ProductionOption* FindBaseUnitOption(const cBuildingInstance& base, int32_t typeId) {
  // The base's race is used for its attached buildings as well, not each attachment's own.
  const int race = base.GetRace();
  if (const ProductionOption* option = FindUnitOption(base, race, typeId)) return option;
  for (InstanceId id : base.m_attached)
    if (const cBuildingInstance* building = AIBuildingById(id))
      if (const ProductionOption* option = FindUnitOption(*building, race, typeId)) return option;
  return nullptr;
}

UnitRanking SlotRanking(int32_t index, int32_t baseId, const cAITaskforce* taskforce) {
  switch (index) {
    case AI_SLOT_ATTACK:
      // Cost enters the ranking only from the fifth unit on; a missing or smaller taskforce is
      // filled by plain attack value.
      return taskforce && taskforce->GetUnitCount() > 4 ? RankAttackUnitsPerCost(baseId, taskforce)
                                                        : RankAttackUnits(baseId, taskforce);
    case AI_SLOT_DEFENCE: return RankDefenceUnits(baseId);
    case AI_SLOT_DEMONSTONE: return RankDemonstoneUnits(baseId);
    default: return RankDiplomaticUnits(baseId);
  }
}

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

std::string Formatted(const cResourceAmounts& amounts) {
  std::ostringstream text;
  FormatResourceAmounts(text, amounts);
  return text.str();
}

// What the pool holds when full: a cost it cannot meet even then is never paid from it.
bool PoolCanEverPay(const cResourcePool& pool, const cResourceAmounts& cost) {
  cResourceAmounts full = pool.m_amount;
  // Every resource is raised to the cap, so what the pool holds now plays no part: with a cap of
  // 300, a cost of 350 in one resource can never be met.
  for (float& amount : full.m_amount) amount = static_cast<float>(pool.m_cap);
  return full.CanAfford(cost);
}

void DebugLog(const std::string& line) {
  // The line is already built when the level is tested, so callers pay for its text and unit
  // values even with debugging off. The fixed "%s" keeps a percent sign in a name from being read
  // as a format.
  if (cObjectSettings::Get().GetAiDebugLevel() > 0) StartupLogLine("%s\n", line.c_str());
}

}  // namespace

// An index outside 0 to 3 counts as attack, whereas RunSlotBuildingStep clamps it to the nearest
// slot.
int32_t AITaskforceSlot::Kind() const { return index >= 0 && index < 4 ? kSlotKinds[index] : AI_TASKFORCE_ATTACK; }

AIBase CreateAIBase(const cAIPlayer& player, int32_t baseId) {
  const int32_t level = player.GetAILevel();
  AIBase base;
  base.baseId = baseId;
  // The base pool's rate depends on the level alone: 10 up to level 1, then 20 at level 2 and 30
  // at level 3.
  const float baseRate = level <= 1 ? 10.0f : 10.0f * static_cast<float>(level);
  base.pool.Set(cResourceAmounts(20, 20, 10, 10, 10, 10),
                cResourceAmounts(baseRate, baseRate, baseRate, baseRate, baseRate, baseRate), kBaseCap);
  const cBuildingInstance* building = AIBuildingById(baseId);
  // A building that cannot be found is treated as no village, so its attack slot keeps the full
  // rate.
  const bool village = building && building->m_kind == BK_VILLAGE;
  for (int32_t i = 0; i < 4; ++i) {
    const SlotStart& start = kSlotStarts[i];
    AITaskforceSlot& slot = base.slots.append();
    slot = AITaskforceSlot();
    slot.index = i;
    slot.think = start.think;
    float factor = 1.0f;
    if (start.bias >= 0) factor = RateFactor(level, player.GetBias(start.bias));
    if (i == AI_SLOT_ATTACK && village) factor *= 0.5f;
    // The factor scales the rates, not the starting amounts. In a village at level 2 with an
    // attack bias of 1.0 it is 1.2 * 0.5 = 0.6, so a rate of 25 becomes 15.
    slot.pool.Set(cResourceAmounts(start.amount), cResourceAmounts(start.rate) * factor, kSlotCap);
  }
  return base;
}

cAITaskforce* EnsureSlotTaskforce(cAIPlayer& player, int32_t baseId, AITaskforceSlot& slot) {
  if (cAITaskforce* taskforce = player.m_military.GetTaskforce(slot.taskforceId)) return taskforce;
  // The new id replaces one whose taskforce is gone. Home is set only on a newly made taskforce,
  // so an existing one keeps its own.
  slot.taskforceId = player.m_military.CreateTaskforce(slot.Kind());
  cAITaskforce* taskforce = player.m_military.GetTaskforce(slot.taskforceId);
  if (taskforce) taskforce->SetHome(baseId);
  return taskforce;
}

int32_t PickRankingEntry(const UnitRanking& ranking, float draw, bool atLeast) {
  int32_t i = 0;
  const int32_t last = static_cast<int32_t>(ranking.size()) - 1;
  // With shares 0.5, 0.3 and 0.2, a draw of 0.6 passes the first, leaves 0.1 and stops at the
  // second; a draw of exactly 0.5 passes the first only with atLeast. The last entry is never
  // passed, so it catches any rounding rest. An empty ranking gives 0, so callers must rule that
  // out first.
  while (i < last && (atLeast ? draw >= ranking[i].share : draw > ranking[i].share)) {
    draw -= ranking[i].share;
    ++i;
  }
  return i;
}

std::string SlotBuildingLine(int32_t index, int32_t baseId, int32_t typeId, float share, int32_t units) {
  // The index is used unchecked and must be 0 to 3; RunSlotBuildingStep passes its clamped one.
  const bool defence = kStyles[index].defenceLines;
  const float value = defence ? RankDefenceUnit(typeId, nullptr) : RankAttackUnit(typeId, nullptr);
  return "DEBUG: AI base" + std::to_string(baseId) + (defence ? " building defense unit " : " building ") +
         TypeName(typeId) + (defence ? " with def value " : " with value ") + Number(value) + "(" + Number(share) +
         ")" + " (currently taskforce has " + std::to_string(units) + " units)";
}

std::string SlotWantedLine(int32_t index, int32_t baseId, int32_t typeId, float share, int32_t units,
                           const cResourceAmounts& pool) {
  std::string line = "DEBUG: AI base" + std::to_string(baseId);
  if (kStyles[index].defenceLines)
    line += std::string(" wanted to build def unit") + TypeName(typeId) + " with def value " +
            Number(RankDefenceUnit(typeId, nullptr)) + "(" + Number(share) + ")";
  else
    line += std::string(" wanted to build ") + TypeName(typeId) + " with value " + Number(share);
  return line + " (currently taskforce has " + std::to_string(units) + " units) " +
         "but couldnt afford it (current taskforce money pool " + Formatted(pool) + ")";
}

// The step does not test orderedType itself, so the caller must hold it back while a unit is still
// awaited.
void RunSlotBuildingStep(cAIPlayer& player, int32_t baseId, AITaskforceSlot& slot) {
  const int32_t index = std::clamp(slot.index, 0, 3);
  const SlotStyle& style = kStyles[index];
  const cBuildingInstance* base = AIBuildingById(baseId);
  if (!base) return;
  const cAITaskforce* taskforce = player.m_military.GetTaskforce(slot.taskforceId);
  const int32_t units = taskforce ? taskforce->GetUnitCount() : 0;
  const UnitRanking ranking = SlotRanking(index, baseId, taskforce);
  if (ranking.empty()) return;
  int32_t i = -1;
  // The remembered type is looked up in the present ranking, as its place may have moved; if it is
  // no longer ranked, it is forgotten and a draw follows.
  if (style.remembers && slot.rememberedType != -1) {
    for (size_t k = 0; k < ranking.size() && i < 0; ++k)
      if (ranking[k].typeId == slot.rememberedType) i = static_cast<int32_t>(k);
    if (i < 0) slot.rememberedType = -1;
  }
  if (i < 0) {
    // storedDraw is not cleared here, so the same value serves each step until something changes
    // it.
    float draw = slot.storedDraw > 0.0f ? slot.storedDraw : cDice::GetInstance()->RandomUnit();
    if (style.lowersDraw && player.GetAILevel() > 1)
      draw = std::max(0.0f, draw - 0.1f * static_cast<float>(player.GetAILevel() - 1));
    i = PickRankingEntry(ranking, draw, style.walkAtLeast);
  }
  // The walk only goes forward from the chosen entry; higher ranked ones before it are not tried
  // in this step.
  for (; i < static_cast<int32_t>(ranking.size()); ++i) {
    const int32_t candidate = ranking[i].typeId;
    const ProductionOption* option = FindBaseUnitOption(*base, candidate);
    // A type that neither the base nor its attachments offer ends the step, even in a slot that
    // tries the next entry.
    if (!option) return;
    cResourceAmounts cost = option->cost;
    // Only this copy is changed, so the queue entry and the pool are both charged without
    // reputation.
    if (style.paysFromPool) cost.m_amount[cResourceAmounts::REPUTATION] = 0.0f;
    // Remembered, a type dearer than the full pool would hold the slot for good: the walk
    // passes on to the next entry instead.
    if (style.paysFromPool && !PoolCanEverPay(slot.pool, cost)) {
      DebugLog(SlotWantedLine(index, baseId, candidate, ranking[i].share, units, slot.pool.m_amount));
      continue;
    }
    const bool affordable = style.paysFromPool ? slot.pool.m_amount.CanAfford(cost)
                                               : player.m_buildings.GetUncommittedResources().CanAfford(cost);
    if (affordable) {
      // A full queue takes nothing: the slot then waits for no unit and keeps its money.
      const int32_t before = player.m_buildings.GetList(1).size();
      const AIRequester requester = style.remembers ? AIRequester{baseId, static_cast<int16_t>(index)} : AIRequester();
      player.m_buildings.InsertByTypeId(1, candidate, 0, 0, 1, cost, baseId, requester);
      // An unchanged list size is the sign of a refused insert. Leaving before the lines below
      // also keeps the remembered type for the next step.
      if (player.m_buildings.GetList(1).size() == before) return;
      // Slots tested against the side's stock are charged here too, although their pool did not
      // decide the order.
      slot.pool.m_amount = slot.pool.m_amount - cost;
      slot.orderedType = candidate;
      if (style.remembers) slot.rememberedType = -1;
      DebugLog(SlotBuildingLine(index, baseId, candidate, ranking[i].share, units));
      return;
    }
    DebugLog(SlotWantedLine(index, baseId, candidate, ranking[i].share, units, slot.pool.m_amount));
    // Remembering lets the pool save up: a cost of 250 against a pool of 100 waits here, as it
    // fits under the cap of 300, while one of 350 was passed over above.
    if (style.remembers) slot.rememberedType = candidate;
    if (!style.triesNext) return;
  }
}
