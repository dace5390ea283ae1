// A computer player's group of armies with one mission: they share a home building, a target, a
// leader and a kind that decides what they do each think. The side's military manager owns the
// taskforce; armies join and leave it through cArmyInstance::SetTaskforce and LeaveTaskforce, so
// no member outlives its army.
#pragma once

#include <cstdint>
#include <vector>

#include "Engine/ilib/VectorDynArray.h"
#include "Game/Armies/UnitMovementUtils.h"
#include "Game/Map/GridPos.h"
#include "Game/Map/InstanceId.h"

class cAIMilitaryManager;
class cAIPlayer;
class cArmyInstance;
class cBuildingInstance;
class cMapObjectActiveInstance;

// The kind of mission a taskforce has, 1 to 5 in this order; the bases' slots make the last four.
enum AITaskforceKind : int32_t {
  AI_TASKFORCE_PLAIN = 1,
  AI_TASKFORCE_ATTACK,
  AI_TASKFORCE_DEFENCE,
  AI_TASKFORCE_DIPLOMATIC,
  AI_TASKFORCE_DEMONSTONE,
};

// One group of a taskforce's armies and the cell at their middle.
struct cAITaskGroup {
  // The average member cell; (0, 0) without members.
  void UpdateCentre();
  // Every member moves to the cell.
  void MoveTo(int16_t x, int16_t y);

  std::vector<cArmyInstance*> m_units;  // not owned: an army leaves before it goes
  GridPos m_centre;
};

class cAITaskforce {
public:
  // Squared cells within which a member counts as beside its leader (25 cells).
  static constexpr int32_t kNearLeader = 625;
  // Members of so large a force never fall back on their own.
  static constexpr int32_t kNeverFallsBack = 15;

  cAITaskforce(cAIMilitaryManager* owner, int32_t id, int32_t kind);
  // Out of the manager's kind lists; every remaining member is told it belongs nowhere.
  ~cAITaskforce();
  cAITaskforce(const cAITaskforce&) = delete;
  cAITaskforce& operator=(const cAITaskforce&) = delete;

  // --- membership -------------------------------------------------------------------------
  // Only cArmyInstance::SetTaskforce calls these, so the army's id and the member lists agree.
  // Nothing for null or an army already in this taskforce.
  void AddMember(cArmyInstance* army);
  // The last member leaving deletes the taskforce: do not touch it after such a call.
  void RemoveMember(cArmyInstance* army);
  // Makes the army the leader and puts it first, when there is no leader yet.
  void SetLeader(cArmyInstance* army);
  // Counts a healer (role 1) or a supporter (role 2) on or off; one that joins is promoted to the
  // level its spells need.
  void CountRole(cArmyInstance* army, bool add);

  int32_t GetUnitCount() const;
  bool HasMembers() const { return GetUnitCount() > 0; }
  bool HasUnits() const { return HasMembers(); }
  bool IsMember(const cArmyInstance* army) const;
  // The member at the index in member order; null past the end.
  cArmyInstance* GetMember(int32_t index) const;
  // The leader slot: the first member; null without members.
  cArmyInstance* GetFirstUnit() const { return GetMember(0); }
  // Members of support role 1 (healers) and 2.
  int32_t CountSupportRole(int32_t role) const;

  // The home building; false, nothing changed, when the id names no building.
  bool SetHome(InstanceId buildingId);
  InstanceId GetBase() const { return m_homeId; }
  cBuildingInstance* GetHome() const;
  // A building made an army for the taskforce: it has joined already.
  void OnUnitProduced(cArmyInstance*) {}
  // Where the taskforce stands: its centre once known, else its first member's cell.
  bool GetPosition(GridPos* out) const;
  void UpdateCentre();
  GridPos GetNextTargetCell() const { return m_centre; }

  // --- measures ---------------------------------------------------------------------------
  // The summed strength of the members beside the leader (of all of them with `allMembers`); `out`
  // gains strength times life fraction.
  int32_t GetStrength(float* out, bool allMembers) const;
  // The weighted strength of the hostile armies around the leader that attack the home's side;
  // `diablo` names a diablo among them.
  float GetThreatNearLeader(InstanceId* diablo) const;
  // The members' life is below 70 percent of their most.
  bool IsBadlyHurt() const;

  // --- the think step and orders ------------------------------------------------------------
  void Update();
  // A fight going badly sends an attack home: a small force gives way to less threat.
  void CheckRetreat();
  static bool ShouldFallBack(int32_t members, float own, float threat);
  // True when the taskforce gave the hit member an order.
  bool OnMemberDamaged(cArmyInstance* army, InstanceId attackerId, float damage);
  void Launch();
  void IssueTargetOrders();
  void MoveGroupsTo(int16_t x, int16_t y);
  void GuardArea(uint32_t packedCell);
  void ReturnHome();

  // Drops from the army's candidate targets those that do not concern its taskforce's mission.
  static void DropDistantTargets(const cArmyInstance* army, VectorDynArray<int32_t>& targets);
  // Re-evaluates the target: an attack keeps an enemy target and otherwise takes its next target
  // or a new enemy base; a force set on a neutral it cannot take, or badly hurt, goes home.
  void Retarget();
  // Up to four enemy bases nearest the cell, the nearer likelier; at most one camp, pushed back.
  void ChooseBaseTarget(GridPos from);
  // The nearest base not allied with the first member's side that has room for its agents (an
  // ambassador's force leaves demon sides out); the target stays when there is none.
  void ChooseDiplomaticTarget(GridPos from);
  // Whether the force's weighted strength beats the neutral building's garrison by a margin; true
  // for an id that names no building.
  bool CanTakeNeutral(InstanceId id) const;
  // What the bases' slot steps ask: the enemy base the force would take from the cell (the target
  // stays as it was when there is none), the nearest free unguarded demonstone (likewise), and
  // whether it can take a neutral target.
  InstanceId ChooseAttackTarget(GridPos from);
  void ChooseDemonstoneTarget(GridPos from);
  bool CanTakeNeutralTarget(InstanceId target) const { return CanTakeNeutral(target); }
  // The cohesion step of an attacking attack or diplomatic force: members that strayed on another
  // chase go back at the target, and when too few stand near the first member the stragglers
  // gather in formation around the member nearest the target (at most three times in its life).
  void KeepTogether();
  void CollectChests();
  // Whether the army's side can pay the target's price for an ambassador and keep 20 gold over.
  bool CanAffordAmbassador(const cMapObjectActiveInstance* army) const;
  // Appends each member's id (the first member's only when it is the one member) to the list of
  // its category; with `skipFighting`, members attacking now are left out.
  void SortMembersByCategory(VectorDynArray<int32_t>& important, VectorDynArray<int32_t>& hero,
                             VectorDynArray<int32_t>& mounted, VectorDynArray<int32_t>& siege,
                             VectorDynArray<int32_t>& other, bool skipFighting) const;

  cAIMilitaryManager* m_owner;  // not owned
  std::vector<cAITaskGroup> m_groups;
  GridPos m_centre;
  InstanceId m_targetId = -1;
  InstanceId m_homeId = -1;
  int32_t m_id;
  int32_t m_kind;
  uint8_t m_fallingBack = 0;
  int16_t m_side = -1;
  InstanceId m_nextTargetId = -1;
  uint8_t m_regrouping = 0;
  uint8_t m_regroupCount = 0;
  int32_t m_regroupStart = 0;
  int32_t m_lastCohesionCheck = 0;
  uint8_t m_suicideRun = 0;
  int32_t m_retreatState = 0;
  InstanceId m_leaderId = -1;
  int16_t m_roleCounts[2] = {0, 0};
  uint8_t m_attacking = 0;

private:
  cAIPlayer* Player() const;
  void StopFallingBack();
  void UpdateRetreat();
  void StepDefence();
  void StepAttackHome();
  void StepDiplomatic();
  void StepDemonstone();
  // Garrisons the collected members that are not fighting and not in the home already.
  void GarrisonCollected(const cBuildingInstance& home);
  // The home was lost or never was a base: every member goes to the slots of the nearest base.
  void Disband();
  // Members the kind steps gather, kept from think to think.
  std::vector<cArmyInstance*> m_collected;
  // The members a regroup moves (the first 128 of one check) and their formation cells.
  cArmyInstance* m_regroupList[UnitMovementUtils::kMaxArmies] = {};
  UnitMovementUtils::Cell m_regroupCells[UnitMovementUtils::kMaxArmies] = {};
  // The base candidates of a target choice, kept grown.
  VectorDynArray<int32_t> m_candidates{30};
};

// The side's agents of the three kinds in the building number fewer than 10.
bool HasRoomForAgents(const cBuildingInstance& building, int32_t side);
// The cities, lairs and villages not allied with the side that have room for its agents; with
// `hasAmbassador`, those of demon sides are left out.
void ListDiplomaticTargets(VectorDynArray<int32_t>& out, int32_t side, bool hasAmbassador);

// The neutral demon stones no other side drains; with `skipGuarded`, those a guard keeps are left
// out.
void ListFreeDemonstones(VectorDynArray<int32_t>& out, int32_t side, bool skipGuarded);

// A target's id and its squared distance, for the weighted pick.
struct AIWeightedTarget {
  int32_t id;
  int32_t distance;
};
// A candidate chosen with weight (largest distance) / (distance + 0.5): nearer ones likelier.
// -1 for no candidates.
InstanceId PickWeightedTarget(const AIWeightedTarget* candidates, int32_t count);
