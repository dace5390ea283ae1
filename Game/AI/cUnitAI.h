// The per-army AI: when it thinks, how its attitude answers the enemies in sight, which enemy it
// fights and which friends it calls in. A think never moves the army itself: it puts orders into
// the army's queue and starts strikes from inside a building. Its owner tells it when the army is
// placed on the map, moves from cell to cell and leaves the map.
#pragma once

#include <cstdint>

#include "Engine/ilib/VectorDynArray.h"
#include "Game/Map/GridPos.h"
#include "Game/Map/InstanceId.h"
#include "Game/Scenario/StoredFields.h"

class cArmyInstance;
class cMapObjectActiveInstance;
class cOrder;
struct cVisibleUnits;

// The attitudes, as the scripts name them.
enum UnitAttitude : int32_t { ubsNORMAL = 0, ubsAGRESSIVE = 1, ubsRETREAT = 2, ubsMANUAL = 3 };

class cUnitAI {
public:
  explicit cUnitAI(cArmyInstance* owner = nullptr) : m_owner(owner) {}

  // The army's AI thinks again within 16 ms: a cell it stands on came into or went out of
  // another side's sight, it was hurt, or an order it relied on is over.
  static void WakeUp(cArmyInstance* army);
  void WakeUp();
  // The next think comes after the delay; the army's path step sees the pending mark until then.
  void SetThinkDelay(int32_t delay);

  // The army's sight on its side's vision map and its entry in its map sector's object list.
  void OnUnitCreated();
  void OnUnitMove(GridPos from, GridPos to);
  void OnUnitDestroyed();
  // Per tick, from the army's update.
  void Update();
  void Think();
  void ThinkNormal();
  void ThinkAggressive();
  void ThinkRetreat();
  void ThinkManual();

  // The army was hit: whether it turned on the attacker (flag set: the reason came from the
  // second order of its queue).
  bool RespondToAttack(int32_t attackerId, int32_t flag) { return AttackTarget(attackerId, flag != 0); }
  // Whether an attack on the target was ordered or started.
  bool AttackTarget(InstanceId target, bool fromSecond);
  // Up to `limit` of the first 25 friends join the attack, then the army itself attacks.
  void AttackWithFriends(InstanceId target, const VectorDynArray<int32_t>& friends, int32_t limit);
  // Drops enemies from the front of a sorted list until one can be hit and reached.
  void CullThreats(VectorDynArray<int32_t>& enemies);
  bool IsTargetReachable(InstanceId target);
  // Keeps the ten nearest living fighting friends that are not retreating; how many went.
  int32_t CullFriends(VectorDynArray<int32_t>& friends);
  // Drops the listed objects farther than the radius from the home object.
  static void FilterByHome(InstanceId home, int32_t radius, VectorDynArray<int32_t>& list);

  // The flight of a retreating army from the threat; true when a move order was given.
  bool Retreat(InstanceId threat, const VectorDynArray<int32_t>& friends);
  // A neutral creature's stroll around its guarded place.
  void Wander();
  void ConsiderSpells(cVisibleUnits* record);

  // The attitude, in a saved game's army record from version 41 on.
  template <class F>
  void Fields(F& f, const StoredContext& at) {
    if (at.version <= kFirstAttitudeVersion) return;
    f("attitude", m_attitude);
    f.Check(m_attitude >= ubsNORMAL && m_attitude <= ubsMANUAL);
  }
  int16_t Save(cFile& stream, const StoredContext& at) const;
  // A short or bad record changes nothing; after a load the unit thinks as soon as it may.
  int16_t Load(cFile& stream, const StoredContext& at);
  static constexpr int32_t kFirstAttitudeVersion = 40;

  // Units created together think in different frames.
  int32_t Stagger() const;

  // The search that judged reachability: never more expansions than this.
  static constexpr uint32_t kReachIterations = 100;
  static constexpr int32_t kMostFriendsAsked = 25;
  static constexpr int32_t kMostFriendsKept = 10;
  static constexpr int32_t kHomeRadius = 35;
  static constexpr int32_t kWakeDelay = 16;
  static constexpr int32_t kManualPeriod = 2000;
  static constexpr int32_t kIdlePeriod = 2000;
  static constexpr int32_t kIdleGrowth = 200;
  static constexpr int32_t kEngagedPeriod = 1000;
  static constexpr int32_t kRetreatPeriod = 4000;

  cArmyInstance* m_owner;  // not owned
  // Game ms of the next think, compared unsigned.
  uint32_t m_nextThink = 0;
  int32_t m_thinkPeriod = kEngagedPeriod;
  // Set by SetThinkDelay until the next think.
  uint8_t m_pending = 0;
  int32_t m_attitude = ubsNORMAL;
  // The expansions of the last reachability search, for the debug line.
  uint32_t m_lastSearchIterations = 0;

private:
  // The common frame of the three thinking attitudes: the body runs when enemies are in sight.
  template <class Body>
  void ThinkWith(int32_t engagedPeriod, bool filterForHome, Body body);
  // Sorts the enemies for this owner: the computer players' order or the threat order.
  void SortThreats(VectorDynArray<int32_t>& enemies, bool computerOrder);
  void SortForGuard(VectorDynArray<int32_t>& enemies, InstanceId guarded);
  void SortFriends(VectorDynArray<int32_t>& list);
  // A guard whose charge stands within reach fights the enemy nearest to it, when that one is
  // within reach of the charge too.
  void DefendGuarded(InstanceId guardedId, int32_t reach, cVisibleUnits& seen, bool fromSecond);
  // With an attack of its own in front, a better enemy takes its place; on a walk it may leave
  // (and, with leavesGarrison, on its way into a building) the first enemy is fought.
  void FightFromOrder(const cOrder& first, bool computerOrder, bool leavesGarrison, cVisibleUnits& seen);
  // AttackTarget, then the friends join when it succeeded.
  void Engage(InstanceId target, const cVisibleUnits& seen, bool fromSecond);
  // The queue gets the attack in front; the first order goes when the reason was the second.
  bool OrderAttack(InstanceId target, bool fromSecond);
  void QueueAttack(InstanceId target);
  void QueueGuardHere();
};
