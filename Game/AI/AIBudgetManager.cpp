/*
 * Turns waiting unit requests into production and later matches finished units to them. AddRequest
 * files a request by purpose, Think works through the three lists, and EvaluateRequest moves each
 * one it grants to m_granted. That list links the two halves: OnUnitProduced searches it by unit
 * type to learn what the unit was wanted for.
 */
#include "Game/AI/AIBudgetManager.h"

#include <algorithm>

#include "Game/AI/AISideLists.h"
#include "Game/AI/cAIMilitaryManager.h"
#include "Game/AI/cAIPlayer.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/GameData/cResourceAmounts.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Objects/cProductionInfo.h"

namespace {

// The owner's bias of each purpose's pool.
constexpr int32_t kAttackBias = 0, kDefenceBias = 1, kResourceBias = 5;

bool IsProducerKind(const cBuildingInstance& building) {
  return building.m_kind == BK_LAIR || building.m_kind == BK_CITY || building.m_kind == BK_VILLAGE;
}

}  // namespace

void AIBudgetManager::AddRequest(int32_t typeId, int32_t kind, float sortKey, int32_t buildingId) {
  VectorDynArray<AIBudgetRequest>* list = kind == kAttack     ? &m_attackRequests
                                          : kind == kDefence  ? &m_defenceRequests
                                          : kind == kResource ? &m_resourceRequests
                                                              : nullptr;
  if (list) list->push_back(AIBudgetRequest{typeId, kind, buildingId, sortKey});
}

void AIBudgetManager::Think() {
  // Each call makes its own pool, so money left by attack does not pass to defence. The order
  // still matters where purposes share a building, since the earlier list reaches its queue first.
  Work(m_attackRequests, kAttackBias);
  Work(m_defenceRequests, kDefenceBias);
  Work(m_resourceRequests, kResourceBias);
}

void AIBudgetManager::Work(VectorDynArray<AIBudgetRequest>& list, int32_t biasIndex) {
  // The sort below takes the address of the first element, so an empty list must leave here.
  if (list.size() == 0) return;
  const float bias = m_owner ? m_owner->GetBias(biasIndex) : 1.0f;
  // Without an owner the pool pays nothing to a side's statistics, and lasts this think only.
  cResourceAmounts pool =
      cResourceAmounts(kPoolAmount, kPoolAmount, kPoolAmount, kPoolAmount, kPoolAmount, kPoolAmount) * bias;
  std::sort(&list[0], &list[0] + list.size(),
            [](const AIBudgetRequest& a, const AIBudgetRequest& b) { return a.sortKey < b.sortKey; });
  // The index stays put after an erase, because the next request has moved into its place. A
  // refusal does not end the walk: from 2000, costs of 1500, 800 and 400 grant the first and third
  // and leave 100.
  for (int32_t i = 0; i < list.size();) {
    if (EvaluateRequest(list[i], pool))
      list.erase(i);
    else
      ++i;
  }
}

bool AIBudgetManager::EvaluateRequest(const AIBudgetRequest& request, cResourceAmounts& pool) {
  cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  cMapObjectActiveInstance* object = table ? table->GetObject(request.buildingId) : nullptr;
  if (!object) return true;
  cBuildingInstance* building = dynamic_cast<cBuildingInstance*>(object);
  if (!building || !m_owner || building->m_side != m_owner->m_side) return false;
  ProductionOption* option = building->FindProductionOption(cProductionInfo::ITEM_UNIT, request.typeId);
  if (!option || option->limit < 1.0f || !pool.CanAfford(option->cost)) return false;
  // The item is queued before the pool is charged, so a refusal by the building costs nothing and
  // the request stays listed.
  if (!building->m_production.AddItem(*option)) return false;
  pool -= option->cost;
  // The request refers into the list that Work erases from next, so its data is copied here first.
  m_granted.push_back(request);
  return true;
}

void AIBudgetManager::OnUnitProduced(cMapObjectActiveInstance* unit) {
  if (!unit) return;
  for (int32_t i = 0; i < m_granted.size(); ++i) {
    // Only the type is compared, not the building, so a unit from elsewhere can settle the
    // request.
    if (m_granted[i].typeId != unit->m_typeId) continue;
    // The kind is read before the erase removes its entry. Resource requests are settled without
    // handing the unit on.
    const int32_t kind = m_granted[i].kind;
    m_granted.erase(i);
    if ((kind == kDefence || kind == kAttack) && m_owner)
      if (cArmyInstance* army = dynamic_cast<cArmyInstance*>(unit)) m_owner->m_military.RouteNewUnit(army, kind);
    return;
  }
}

cBuildingInstance* AIBudgetManager::FindNearestProducer(GridPos cell, int32_t typeId) const {
  if (!m_owner) return nullptr;
  cBuildingInstance* best = nullptr;
  uint32_t bestDistance = UINT32_MAX;
  ailists::ForEachBuildingOf(m_owner->m_side, [&](cBuildingInstance& building) {
    if (!IsProducerKind(building)) return;
    const int32_t dx = building.m_gridPos.x - cell.x, dy = building.m_gridPos.y - cell.y;
    // Squared distances are enough for comparing: offsets of 3 and -4 give 25.
    const uint32_t distance = static_cast<uint32_t>(dx * dx + dy * dy);
    if (distance < bestDistance && building.FindProductionOption(cProductionInfo::ITEM_UNIT, typeId)) {
      best = &building;
      bestDistance = distance;
    }
  });
  return best;
}

ProductionOption* AIBudgetManager::FindNearestProductionOption(GridPos cell, int32_t typeId) const {
  cBuildingInstance* building = FindNearestProducer(cell, typeId);
  return building ? building->FindProductionOption(cProductionInfo::ITEM_UNIT, typeId) : nullptr;
}
