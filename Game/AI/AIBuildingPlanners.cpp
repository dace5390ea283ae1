// The two races' building planners: each compares what the side has, builds and has queued with
// what it wants, and queues the difference for the AI queue to carry out.
#include <algorithm>

#include "Game/AI/AIBuildCodes.h"
#include "Game/AI/AIBuildingManager.h"
#include "Game/AI/AISideLists.h"
#include "Game/AI/cAIPlayer.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Rules/cStatisticsManager.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameSide.h"

namespace {

const cGameSide* SideRecord(int32_t side) {
  return cGameScenarioData::GetInstance()->GetGameSide(static_cast<int16_t>(side));
}

// Drops the fraction toward zero: 2.9 becomes 2 and -2.9 becomes -2.
int32_t Whole(double value) { return static_cast<int32_t>(value); }

cResourceAmounts GoldOnly(float gold) { return cResourceAmounts(0.0f, gold, 0.0f, 0.0f, 0.0f, 0.0f); }

// The order of the table matters: the demon planner looks at the first gate a lair lacks. The
// reserve is handed on with the queued request.
struct Gate {
  int32_t code;
  int16_t reserve;
  int32_t minArmies;  // the army count the gate waits for (above it)
};
// A threshold of -1 lets a gate through at any army count, 0 included; 20 needs at least 21
// armies.
constexpr Gate kGates[] = {
    {AI_CODE_GATE1, 5, -1}, {AI_CODE_GATE1 + 1, 15, -1}, {AI_CODE_GATE1 + 2, 25, 20}, {AI_CODE_GATE4, 25, 20}};

}  // namespace

bool AIBuildingManager::IsShortOfBaseResource() const {
  // Counts money promised to queued requests as already gone.
  const cResourceAmounts money = GetUncommittedResources();
  if (!cStatisticsManager::IsDemonSide(Side())) return money.m_amount[cResourceAmounts::GOLD] < 50.0f;
  // Low stone alone isn't enough for a demon side: with a portal of code 4 standing it doesn't
  // count as short.
  return money.m_amount[cResourceAmounts::STONE] < 50.0f && CountAIBuildings(Side(), AI_CODE_PORTAL_B) < 1;
}

void AIBuildingManager::PlanDemonBuildings() {
  const cGameSide* record = SideRecord(Side());
  // A bias of zero or less switches the whole planner off.
  if (!m_owner || !record || !(m_owner->GetBias(BUILDING_BIAS) > 0.0f)) return;
  const int32_t side = Side();
  const AIRequester none;
  // Stone: enough portals for two stone per army and twenty over, counting those on the way.
  const int32_t stoneRate = Whole(record->m_stoneIncome.current);
  const int32_t q4 = CountQueuedByCode(AI_CODE_PORTAL_B, -1, -1);
  const int32_t b4 = CountAIBuildings(side, AI_CODE_PORTAL_B);
  const int32_t p5 = CountAIBuildingsInProduction(side, AI_CODE_PORTAL_C) + CountQueuedByCode(AI_CODE_PORTAL_C, -1, -1);
  // A queued portal of code 4 counts as ten stone and one of code 5, queued or in production, as
  // five. With 30 armies, income 40, one of the first and two of the second: 60 + 20 - 40 - 10 -
  // 10 = 20.
  const int32_t need = Whole(2.0 * m_armyCount + 20 - stoneRate - 10.0 * q4 - 5.0 * p5);
  const cResourceAmounts stoneCost = GetAIBuildCodeCost(AI_CODE_PORTAL_B, -1, -1);
  // Without a standing portal of this code one request goes into the top list, without a named
  // building. Only that list is checked, so a request waiting at a lower priority doesn't hold it
  // back.
  if (b4 < 1 && CountQueuedByCode(AI_CODE_PORTAL_B, 0, -1) == 0) {
    InsertByCode(0, AI_CODE_PORTAL_B, 1, stoneCost, -1, none, 0, -1);
  } else if (need > 0) {
    // Code 4 is preferred; code 5 is the fallback when no building can take it now. A need of 20
    // then asks for 20 / 5 + 1 = 5 portals. If neither has an owner, nothing is queued.
    if (cBuildingInstance* owner = FindAIBuildingOwner(side, AI_CODE_PORTAL_B, -1, nullptr, false))
      InsertByCode(1, AI_CODE_PORTAL_B, 1, stoneCost, owner->m_id, none, 0, -1);
    else if (cBuildingInstance* other = FindAIBuildingOwner(side, AI_CODE_PORTAL_C, -1, nullptr, false))
      InsertByCode(1, AI_CODE_PORTAL_C, Whole(need / 5.0 + 1), GetAIBuildCodeCost(AI_CODE_PORTAL_C, -1, -1),
                   other->m_id, none, 0, -1);
  }
  // Blood: while it runs short this asks again every pass; the list's bound stops it.
  const int32_t bloodRate = Whole(record->m_bloodIncome.current);
  const int32_t t3 = CountAIBuildings(side, AI_CODE_PORTAL_A) + CountQueuedByCode(AI_CODE_PORTAL_A, -1, -1);
  const float blood = record->m_resources.m_amount[cResourceAmounts::BLOOD];
  // Any one of three states asks for more: no income, no such portal standing or queued, or low
  // stock with weak income. An income of -25 asks for 3 portals (3.5 cut down), a positive one for
  // 1.
  if (bloodRate <= 0 || t3 == 0 || (blood < 30.0f && bloodRate < 10))
    InsertByCode(0, AI_CODE_PORTAL_A, std::max(1, Whole(-bloodRate / 10.0 + 1)),
                 GetAIBuildCodeCost(AI_CODE_PORTAL_A, -1, -1), -1, none, 0, -1);
  // Gates, the first missing one of each lair. A gate the lair's type does not name counts as
  // present: asking for it would only be dropped by the queue and asked for again.
  ailists::ForEachBuildingOf(side, [&](cBuildingInstance& lair) {
    if (lair.m_kind != BK_LAIR || !lair.m_attachReady) return;
    for (const Gate& gate : kGates) {
      if (GetAIBuildCodeTypeId(&lair, gate.code) < 0 || CountAttachedByCode(gate.code, lair.m_id) >= 1) continue;
      // Wants enough armies, no such request waiting for this lair and room for one more
      // attachment.
      if (m_armyCount > gate.minArmies && CountQueuedByCode(gate.code, -1, lair.m_id) == 0 && lair.CanAttachMore())
        InsertByCode(1, gate.code, 1, GetAIBuildCodeCost(gate.code, side, lair.m_id), lair.m_id, none, 0, gate.reserve);
      // Ends the work on this lair whether or not the gate was queued, so later gates wait until
      // the first missing one stands.
      return;
    }
  });
  if (IsShortOfBaseResource()) return;
  // A demon side leaves out no building, but starts on free attachments only above 20 armies.
  if (m_armyCount > 20) PlanAttachments(false);
}

void AIBuildingManager::PlanMortalBuildings() {
  const cGameSide* record = SideRecord(Side());
  if (!m_owner || !record || !(m_owner->GetBias(BUILDING_BIAS) > 0.0f)) return;
  const int32_t side = Side();
  const AIRequester none;
  const int32_t cities = m_owner->m_cityCount, villages = m_owner->m_villageCount;
  // Gold: fifteen per city twice and per village once, one over.
  const int32_t q1 = CountQueuedByCode(AI_CODE_MINE, -1, -1);
  const int32_t b1 = CountAIBuildings(side, AI_CODE_MINE);
  const int32_t goldRate = Whole(record->m_goldIncome.current);
  // Two cities and a village want (4 + 1) * 15 + 1 = 76 gold; with an income of 40 the need is 36.
  const int32_t need = Whole((2.0 * cities + villages) * 15 + 1 - goldRate);
  const int32_t gold = Whole(record->m_resources.m_amount[cResourceAmounts::GOLD]);
  // A side without a mine asks for two at top priority, whatever its gold or income.
  if (b1 < 1 && CountQueuedByCode(AI_CODE_MINE, 0, -1) == 0) {
    InsertByCode(0, AI_CODE_MINE, 2, GoldOnly(50.0f), -1, none, 0, -1);
  } else if (q1 == 0 && gold < 300 && need > 0) {
    // A need of 36 gives 36 / 15 + 1, cut to 3 mines, and two per city and village is the cap. The
    // cap is 0 for a side with neither, which the next test catches.
    const int32_t n = std::min(Whole(need / 15.0 + 1), 2 * (cities + villages));
    if (n > 0)
      if (cBuildingInstance* owner = FindAIBuildingOwner(side, AI_CODE_MINE, -1, nullptr, false))
        InsertByCode(0, AI_CODE_MINE, n, cResourceAmounts(), owner->m_id, none, 0, -1);
  }
  const int32_t b2 = CountAIBuildings(side, AI_CODE_FARM);
  const int32_t foodRate = Whole(record->m_foodIncome.current);
  const float foodValue = record->FoodValue();
  // The two cities with the smallest ids get the larger sites. Going by id makes the choice
  // independent of the list's order.
  int32_t lowest = -1, second = -1;
  ailists::ForEachBuildingOf(side, [&](cBuildingInstance& city) {
    if (city.m_kind != BK_CITY) return;
    // With ids 9, 4, 6 in turn: 9 becomes lowest, 4 pushes it to second, then 6 replaces 9 as
    // second.
    if (lowest == -1 || city.m_id < lowest) {
      second = lowest;
      lowest = city.m_id;
    } else if (second == -1 || city.m_id < second) {
      second = city.m_id;
    }
  });
  // A code the city's type names, not present and not asked for, while the city has room.
  const auto wants = [&](const cBuildingInstance& city, int32_t code) {
    return GetAIBuildCodeTypeId(&city, code) >= 0 && CountAttachedByCode(code, city.m_id) == 0 &&
           CountQueuedByCode(code, -1, city.m_id) == 0 && city.CanAttachMore();
  };
  const auto ask = [&](const cBuildingInstance& city, int32_t code, int16_t reserve) {
    // The price comes from the side's first city, not from this one: for city codes the cost
    // lookup ignores the building id.
    InsertByCode(1, code, 1, GetAIBuildCodeCost(code, side, -1), city.m_id, none, 0, reserve);
  };
  int32_t citiesSeen = 0;
  ailists::ForEachBuildingOf(side, [&](cBuildingInstance& building) {
    const bool city = building.m_kind == BK_CITY;
    if ((!city && building.m_kind != BK_VILLAGE) || !building.m_attachReady) return;
    // Only cities ready for an attachment are numbered, since the others have left above. Number 0
    // is treated as the main city, and villages get -1.
    const int32_t cityNumber = city ? citiesSeen++ : -1;
    // Read again for each building, because a farm queued for the previous one must count here.
    const int32_t q2 = CountQueuedByCode(AI_CODE_FARM, -1, -1);
    // A queued farm counts as 15 food: at a rate of -20 one in the queue leaves -5, still short,
    // and two give 10, which stops the asking.
    const int32_t f = Whole(foodRate + 15.0 * q2);
    // At exactly 0 a farm is wanted only if none stands or waits. Below 0 the food store decides
    // too: with f = -5 and 10 armies it has to be under 5 * 10 + 20 = 70.
    const bool farmWanted = f <= 0 && (q2 + b2 < 1 || (f < 0 && foodValue < -f * m_armyCount + 20.0f));
    const int16_t farmType = GetAIBuildCodeTypeId(&building, AI_CODE_FARM);
    // The main city leaves its farms to the villages once it has one of its own.
    const bool farmHere = cityNumber != 0 || building.CountAttachedOfType(farmType) == 0 || villages == 0;
    if (farmWanted && farmType != -1 && farmHere)
      InsertByCode(1, AI_CODE_FARM, 1, GoldOnly(25.0f), building.m_id, none, 0, -1);
    if (building.m_id == lowest && m_armyCount > 8) {
      // Unlike `wants`, this doesn't test for room. FindAIBuildingOwner can still accept a full
      // city of a mortal side if it has a removable farm or mine.
      if (CountAttachedByCode(AI_CODE_TEMPLE, building.m_id) + CountQueuedByCode(AI_CODE_TEMPLE, -1, building.m_id) <
              1 &&
          GetAIBuildCodeTypeId(&building, AI_CODE_TEMPLE) >= 0)
        ask(building, AI_CODE_TEMPLE, 10);
      // The temple has to be standing; one that is only queued doesn't open the way to the tomb.
      if (GetAIBuildCodeTypeId(&building, AI_CODE_TOMB) >= 0 &&
          CountAttachedByCode(AI_CODE_TEMPLE, building.m_id) >= 1 &&
          CountAttachedByCode(AI_CODE_TOMB, building.m_id) + CountQueuedByCode(AI_CODE_TOMB, -1, building.m_id) < 1)
        ask(building, AI_CODE_TOMB, 10);
      // Barracks come first: no stable is asked for until they stand, even while the request for
      // them is waiting.
      if (CountAttachedByCode(AI_CODE_BARRACKS, building.m_id) == 0) {
        if (wants(building, AI_CODE_BARRACKS)) ask(building, AI_CODE_BARRACKS, 15);
      } else if (wants(building, AI_CODE_STABLE) &&
                 (cities + villages > 1 || Whole(GetUncommittedResources().m_amount[cResourceAmounts::GOLD]) > 100) &&
                 m_armyCount > 20) {
        // The main growth city also needs a second holding or over 100 uncommitted gold, and more
        // than 20 armies.
        ask(building, AI_CODE_STABLE, 15);
      }
    } else if (building.m_id == second) {
      // The second city follows the same order of barracks, then stable, with higher reserves and
      // a threshold of 10 armies for the stable. It gets no temple or tomb here.
      if (CountAttachedByCode(AI_CODE_BARRACKS, building.m_id) == 0) {
        if (wants(building, AI_CODE_BARRACKS)) ask(building, AI_CODE_BARRACKS, 20);
      } else if (wants(building, AI_CODE_STABLE) && m_armyCount > 10) {
        ask(building, AI_CODE_STABLE, 25);
      }
    }
  });
  // Read again after the requests above, so only gold they left uncommitted is spent on free
  // attachments.
  if (Whole(GetUncommittedResources().m_amount[cResourceAmounts::GOLD]) > 80 && cities + villages > 1)
    PlanAttachments(true);
}
