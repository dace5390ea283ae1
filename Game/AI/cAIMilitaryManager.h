// A computer player's taskforces: it files them by id and kind, runs their updates, and on
// timers reinforces a threatened base, sends suicide runs in campaign games and plans attacks on
// strategic points, diablos and the weakest enemy in all other games.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <vector>

#include "Engine/ilib/VectorDynArray.h"
#include "Game/Map/GridPos.h"
#include "Game/Map/InstanceId.h"

class cActiveObjectInstanceManager;
class cAIPlayer;
class cMapObjectActiveInstance;
class cAITaskforce;
class cArmyInstance;
class cResourceAmounts;

// A wish for a unit of a type for a taskforce; lower priority first.
struct cAIUnitRequest {
  float priority = 0.0f;
  int32_t typeId = -1;
  int32_t taskforceId = -1;
  bool operator<(const cAIUnitRequest& other) const;
};

// The level-dependent numbers of the plans, by the side's level 0 to 4.
struct AIDifficulty {
  int32_t attackInterval;  // ms between general attacks
  int16_t attackSize;      // percent of the armies sent
  int32_t suicideDelay;    // ms between suicide runs
  int32_t suicideSize;     // units in a suicide run
  int32_t suicideMix[5];   // important, hero, siege, mounted, other
  static const AIDifficulty& ForLevel(int32_t level);
};

// What the planning step reads of the game, passed in so the plan is tested on its own.
struct AIPlanInputs {
  int32_t now = 0;
  int32_t level = 0;
  int32_t victoryType = 0;
  bool campaign = false;
};

class cAIMilitaryManager {
public:
  static constexpr int32_t kDefenceInterval = 4520;
  static constexpr int32_t kDefenceDelay = 500;
  static constexpr int32_t kPlanInterval = 2605;

  explicit cAIMilitaryManager(cAIPlayer* owner);
  ~cAIMilitaryManager();
  cAIMilitaryManager(const cAIMilitaryManager&) = delete;
  cAIMilitaryManager& operator=(const cAIMilitaryManager&) = delete;

  // The per-think step: the taskforces' updates, then the defence check or the plans.
  void Update();
  void Update(const AIPlanInputs& in);
  // Every taskforce's update in id order; one may end itself (or make others) meanwhile.
  void UpdateTaskforces();
  // Null for an id that names no taskforce.
  cAITaskforce* GetTaskforce(int32_t id) const;
  // A new taskforce of the kind in the first free id; its id, -1 when none could be made.
  int32_t CreateTaskforce(int32_t kind);
  // Deletes the taskforce of the id (its destructor takes it out of every list).
  void DeleteTaskforce(int32_t id);
  // Out of the table and the kind lists: called by the taskforce's destructor only.
  void RemoveTaskforce(cAITaskforce* taskforce);
  int32_t GetTableSize() const { return static_cast<int32_t>(m_taskforces.size()); }

  cAITaskforce* FindDefenceTaskforce(InstanceId building) const;
  // The defence taskforce of the base nearest the building, the building's own apart.
  cAITaskforce* FindNearestDefenceTaskforce(InstanceId building);
  cAITaskforce* FindAttackTaskforceByHome(InstanceId building) const;
  int32_t CountStrategicPointForces() const;
  // The members of the attack taskforces that are not suicide runs: the attack pool.
  int32_t CountAttackPoolUnits() const;
  // The first `count` members of `from` join `to`.
  void TransferUnits(cAITaskforce* to, cAITaskforce* from, int32_t count);
  // A bought army joins the taskforce of the first request for its type that the purchase kind
  // allows (1 takes no attack taskforce, 2 no defence one).
  void RouteNewUnit(cArmyInstance* army, int32_t purchaseKind);

  // Gathers armies of the attack pool into `into` (or, with none given, into the pool's first
  // taskforce) by count (amount percent of the side's armies) or by strength (amount), with an
  // optional mix of the five unit categories and a cap on siege units in percent of the wanted
  // count. The collector's id, or -1 when there is no collector.
  int32_t AssembleForce(int32_t mode, int32_t amount, int32_t siegeShare, cAITaskforce* into, const int32_t* mix);
  // The building (or, failing that, the first army) of the weakest other side worth attacking,
  // when the side is more than 20 objects stronger; -1 otherwise.
  InstanceId ChooseAttackTarget(int32_t side);
  // The bases of sides not allied with this one (strategic points in point games, the neutral
  // diablos in a die-diablo game): candidates for an attack taskforce's target.
  void ListEnemyBases(VectorDynArray<int32_t>& out, int32_t victoryType) const;

  enum { kAssembleByStrength = 0, kAssembleByCount = 1 };

  cAIPlayer* m_owner;  // not owned
  std::vector<cAITaskforce*> m_otherForces;
  std::vector<cAITaskforce*> m_attackForces;
  std::vector<cAITaskforce*> m_defenceForces;
  VectorDynArray<cAIUnitRequest> m_requests{30};
  int32_t m_lastAttackCheck = -1;
  int32_t m_lastAttack = -1;
  int32_t m_lastDefenceCheck = -1;
  int16_t m_pointForcesWanted = 0;

private:
  // False when the update ends here.
  bool CheckDefence(const AIPlanInputs& in);
  void SuicideRun(const AIPlanInputs& in);
  void PlanAttacks(const AIPlanInputs& in);
  void PlanPointForces(const AIPlanInputs& in);
  int16_t side() const;
  // Moves the army into the collector and counts it; false when it names no army.
  bool MoveIntoForce(int32_t armyId, int32_t collectorId, int32_t* count, int32_t* strength, bool addStrength);

  std::vector<std::unique_ptr<cAITaskforce>> m_taskforces;
  // Reused lists of ids, so the steps allocate nothing once they have grown.
  VectorDynArray<int32_t> m_ids{30};
  std::vector<InstanceId> m_moving;
  // The assembly's category lists (important, hero, mounted, siege, other), kept grown.
  VectorDynArray<int32_t> m_category[5] = {VectorDynArray<int32_t>(30), VectorDynArray<int32_t>(30),
                                           VectorDynArray<int32_t>(30), VectorDynArray<int32_t>(30),
                                           VectorDynArray<int32_t>(30)};
};

// Unit categories of force assembly, numbered from 0 in the order of a mix.
enum AIUnitCategory : int32_t {
  AI_CATEGORY_IMPORTANT,
  AI_CATEGORY_HERO,
  AI_CATEGORY_SIEGE,
  AI_CATEGORY_MOUNTED,
  AI_CATEGORY_OTHER
};
// The category of an army's stats: god or lord, siege, greater, hero, mounted, else other.
AIUnitCategory CategoryOf(const cMapObjectActiveInstance& army);

// Orders instance ids nearest-first from a reference cell; every id must name an object.
class cNearestFirstOrder {
public:
  explicit cNearestFirstOrder(GridPos from);
  explicit cNearestFirstOrder(const cMapObjectActiveInstance& from);
  bool operator()(InstanceId a, InstanceId b) const;

private:
  int32_t DistanceOf(InstanceId id) const;
  GridPos m_from;
  cActiveObjectInstanceManager* m_table;
};
// Sorts the ids nearest-first from the cell.
void SortNearestFirst(VectorDynArray<int32_t>& ids, GridPos from);

// "{Food:5 Stone:2.5}": the amounts above 0, by name, in the stream's own number format.
std::ostream& FormatResourceAmounts(std::ostream& out, const cResourceAmounts& amounts);
