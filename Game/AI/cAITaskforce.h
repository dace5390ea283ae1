// A computer player's group of armies with one mission.
#pragma once

#include <cstdint>

#include "Engine/ilib/VectorDynArray.h"
#include "Game/Map/GridPos.h"
#include "Game/Map/InstanceId.h"

class cArmyInstance;

// The kind of mission a taskforce has; the bases' slots make the last four.
enum AITaskforceKind : int32_t {
  AI_TASKFORCE_ATTACK = 2,
  AI_TASKFORCE_DEFENCE = 3,
  AI_TASKFORCE_DIPLOMATIC = 4,
  AI_TASKFORCE_DEMONSTONE = 5,
};

class cAITaskforce {
public:
  cAITaskforce(int32_t id, int32_t kind) : m_id(id), m_kind(kind) {}

  // Drops from the army's candidate targets those that do not concern its taskforce's mission.
  static void DropDistantTargets(const cArmyInstance* army, VectorDynArray<int32_t>& targets);

  bool HasUnits() const;
  // The first army of the first unit group that holds one; null when there is none.
  cArmyInstance* GetFirstUnit() const;
  // A building made an army for the taskforce: nothing to do with it.
  void OnUnitProduced(cArmyInstance*) {}
  // The taskforce's answer to damage to one of its armies.
  bool OnUnitDamaged(cArmyInstance* army, int32_t attackerId, float amount);

  // The base (a building id) the taskforce belongs to; -1 none.
  void SetBase(int32_t baseId) { m_baseId = baseId; }
  int32_t GetBase() const { return m_baseId; }
  // Its armies, and of them those of support role 1 (healers) and 2.
  int32_t GetUnitCount() const;
  int32_t CountSupportRole(int32_t role) const;
  // Where the taskforce stands; false when that cannot be told.
  bool GetPosition(GridPos* out) const;
  // Sends the taskforce out on its mission.
  void Launch();

  // What the bases' slot steps ask of their taskforces.
  // The member at the index in member order; null past the end.
  cArmyInstance* GetMember(int32_t index) const;
  // The target a taskforce of its kind would take from the cell; -1 for none.
  InstanceId ChooseAttackTarget(GridPos from);
  InstanceId ChooseDemonstoneTarget(GridPos from);
  InstanceId ChooseDiplomaticTarget(GridPos from);
  // Whether the taskforce is strong enough for the neutral target's defenders.
  bool CanTakeNeutralTarget(InstanceId target) const;
  // Set while the taskforce is out on a mission.
  uint8_t m_attacking = 0;

  int32_t m_id;
  int32_t m_kind;
  int32_t m_baseId = -1;
};
