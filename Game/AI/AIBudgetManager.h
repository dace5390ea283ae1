// A computer player's spending purposes (attack, defence, resource): each think gives every
// purpose a fresh budget and turns the unit requests that fit into production at the building
// each names. It also keeps its count of the side's stone drainers for the computer player's
// hooks.
#pragma once

#include <cstdint>

#include "Engine/ilib/VectorDynArray.h"
#include "Game/Map/GridPos.h"

class cAIPlayer;
class cBuildingInstance;
class cMapObjectActiveInstance;
class cResourceAmounts;
struct ProductionOption;

// A unit wanted from a building; each list is worked through by ascending sort key.
struct AIBudgetRequest {
  int32_t typeId;
  int32_t kind;  // 0 resource, 1 defence, 2 attack
  int32_t buildingId;
  float sortKey;
};

class AIBudgetManager {
public:
  enum { kResource = 0, kDefence = 1, kAttack = 2 };
  // Each purpose's budget per think, in every resource, times the purpose's bias.
  static constexpr float kPoolAmount = 2000.0f;

  explicit AIBudgetManager(cAIPlayer* owner) : m_owner(owner) {}
  AIBudgetManager(const AIBudgetManager&) = delete;
  AIBudgetManager& operator=(const AIBudgetManager&) = delete;

  // A kind outside 0 to 2 adds nothing.
  void AddRequest(int32_t typeId, int32_t kind, float sortKey, int32_t buildingId);
  // The per-think grant of the purposes' budgets.
  void Think();
  // True when the request leaves its list: granted (queued at its building and paid from the
  // pool) or its building gone. A foreign building, no option, no availability or too small a
  // pool keep it for the next think.
  bool EvaluateRequest(const AIBudgetRequest& request, cResourceAmounts& pool);
  // The oldest granted request for the unit's type is settled; an attack or defence one hands the
  // unit to the military manager.
  void OnUnitProduced(cMapObjectActiveInstance* unit);
  // The side's nearest lair, city or village that offers the unit type; the first met of equals.
  cBuildingInstance* FindNearestProducer(GridPos cell, int32_t typeId) const;
  ProductionOption* FindNearestProductionOption(GridPos cell, int32_t typeId) const;

  int16_t m_stoneDrainers = 0;
  VectorDynArray<AIBudgetRequest> m_attackRequests{30};
  VectorDynArray<AIBudgetRequest> m_defenceRequests{30};
  VectorDynArray<AIBudgetRequest> m_resourceRequests{30};
  VectorDynArray<AIBudgetRequest> m_granted{30};
  cAIPlayer* m_owner;  // not owned

private:
  void Work(VectorDynArray<AIBudgetRequest>& list, int32_t biasIndex);
};
