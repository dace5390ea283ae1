// The unit AI's timer and the four attitudes. The rules of engagement they share are in
// cUnitAIEngagement.cpp, the map hooks in cUnitAIVision.cpp.
#include "Game/AI/cUnitAI.h"

#include <algorithm>

#include "Game/AI/SideManager.h"
#include "Game/AI/cAITaskforce.h"
#include "Game/AI/cVisibleUnitsPool.h"
#include "Game/AI/cVisionMap.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/GameData/cArmy.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"

namespace {

// Whether the army of the id is still this one and alive: a script run by a think may have
// killed or deleted it, and then nothing of it may be touched.
bool Lives(InstanceId id, const cArmyInstance* army) {
  // The order of the two tests matters: the pointer is only compared until the lookup confirms it,
  // so m_alive is never read from a deleted army.
  return cActiveObjectInstanceManager::GetInstance()->GetObject(id) == army && army->m_alive;
}

// The order of the type at the front of the queue, or else second (then fromSecond is set).
const cOrder* FirstOrSecond(const cOrderQueue& queue, int32_t type, bool& fromSecond) {
  // A match at the front wins even when both orders have the type. The second place counts because
  // an attack put in front pushes a standing guard order back by one.
  const cOrder* first = queue.At(0);
  const cOrder* second = queue.At(1);
  fromSecond = false;
  if (first && first->m_type == type) return first;
  if (second && second->m_type == type) {
    fromSecond = true;
    return second;
  }
  return nullptr;
}

}  // namespace

// The low six bits of the id give 0 to 63 ms: id 130 gives 2.
int32_t cUnitAI::Stagger() const { return m_owner ? (m_owner->m_id & 63) : 0; }

void cUnitAI::WakeUp(cArmyInstance* army) {
  if (army) army->m_unitAI.WakeUp();
}

void cUnitAI::WakeUp() {
  const uint32_t soon = static_cast<uint32_t>(cArmyInstance::Now()) + kWakeDelay;
  // A wake-up only brings the think forward. At 3000 a think due at 5000 moves to 3016, while one
  // due at 3010 stays.
  if (soon < m_nextThink) m_nextThink = soon;
}

void cUnitAI::SetThinkDelay(int32_t delay) {
  // Unlike WakeUp, this overwrites the due time, so it can postpone a think as well as hasten it.
  // A later WakeUp can still cut the delay short.
  m_nextThink = static_cast<uint32_t>(cArmyInstance::Now()) + static_cast<uint32_t>(delay + Stagger());
  m_pending = 1;
}

void cUnitAI::Update() {
  cArmyInstance* const army = m_owner;
  if (!army || !army->m_alive || !army->IsLocallyControlled()) return;
  if (army->IsOnMap()) {
    const InstanceId self = army->m_id;
    if ((army->m_stats.m_class & 0xFF) == 6 && army->m_side == 8 && army->m_guardRadius != 0) {
      Wander();
      // Think reads the army through m_owner, so it must not run once the stroll has cost the army
      // its life.
      if (!Lives(self, army)) return;
    }
    Think();
    return;
  }
  // Garrisoned: a tower that can strike lets the unit strike from inside it.
  const cMapObjectActiveInstance* building = cActiveObjectInstanceManager::Find(army->m_garrisonBuildingId);
  if (!building || !building->CanAttack()) return;
  cVisibleUnitsPool::Lease seen;
  // The search starts from the building, whose sight stands in for the unit's. This branch checks
  // neither m_nextThink nor the attitude and takes the first enemy listed, without sorting or
  // culling.
  cVisibleUnitsPool::GetInstance()->FindVisibleUnits(building->m_id, seen.Get(), false);
  if (!seen->m_enemies.empty()) AttackTarget(seen->m_enemies[0], false);
}

void cUnitAI::Think() {
  const cArmy* type = m_owner->ArmyType();
  if (!type || !type->m_canThreatAssess) return;
  // Returning here leaves m_nextThink alone, so a think that fell due during concealment runs on
  // the first update after it ends.
  if (m_owner->m_concealed > 0 && !m_owner->IsComputerControlled()) return;
  switch (m_attitude) {
    case ubsNORMAL: ThinkNormal(); break;
    case ubsAGRESSIVE: ThinkAggressive(); break;
    case ubsRETREAT: ThinkRetreat(); break;
    case ubsMANUAL: ThinkManual(); break;
    default: break;
  }
}

template <class Body>
void cUnitAI::ThinkWith(int32_t engagedPeriod, bool filterForHome, Body body) {
  const uint32_t now = static_cast<uint32_t>(cArmyInstance::Now());
  if (now < m_nextThink) return;
  m_pending = 0;
  // A refused slot leaves m_nextThink as it was, so the request is repeated on the next update.
  // The pending mark is already cleared by then.
  if (!cActiveObjectInstanceManager::GetInstance()->RequestThinkSlot(static_cast<int32_t>(m_nextThink), 1)) return;
  cArmyInstance* const army = m_owner;
  const InstanceId self = army->m_id;
  cVisibleUnitsPool::Lease seen;
  cVisibleUnitsPool::GetInstance()->FindVisibleUnits(self, seen.Get(), true);
  if (filterForHome) {
    if (army->m_side == 8 && army->m_homeBuildingId != kNoInstance)
      FilterByHome(army->m_homeBuildingId, kHomeRadius, seen->m_enemies);
    if (army->GetTaskforceId() != -1) cAITaskforce::DropDistantTargets(army, seen->m_enemies);
  }
  // Taken after the home filters, so enemies dropped there count as unseen, and before the spells,
  // so the body may still meet a list that has since changed and must check for an empty one.
  const bool sawEnemy = !seen->m_enemies.empty();
  ConsiderSpells(seen.Get());
  // This object lives inside the army, so when the army is gone even the timer must not be
  // written.
  if (!Lives(self, army)) return;
  if (sawEnemy) {
    body(*seen.Get());
    if (!Lives(self, army)) return;
    m_thinkPeriod = engagedPeriod;
  } else {
    // Quiet thinks drift apart: after an engaged period of 1000 the next is 2000, then 2200, then
    // 2400. The next enemy seen sets the period back to the engaged one.
    m_thinkPeriod = std::max(m_thinkPeriod + kIdleGrowth, kIdlePeriod);
  }
  m_nextThink = now + static_cast<uint32_t>(m_thinkPeriod + Stagger());
}

void cUnitAI::DefendGuarded(InstanceId guardedId, int32_t reach, cVisibleUnits& seen, bool fromSecond) {
  const cMapObjectActiveInstance* guarded = cActiveObjectInstanceManager::Find(guardedId);
  if (!guarded || !IsGridWithinRange(guarded->m_gridPos, m_owner->m_gridPos, reach)) return;
  VectorDynArray<int32_t>& enemies = seen.m_enemies;
  SortForGuard(enemies, guardedId);
  CullThreats(enemies);
  if (enemies.empty()) return;
  const cMapObjectActiveInstance* threat = cActiveObjectInstanceManager::Find(enemies[0]);
  // Looked up afresh, so that the pointer found before sorting and culling is not relied on. Only
  // the front enemy is tested; when it stands too far from the charge, no other is tried.
  guarded = cActiveObjectInstanceManager::Find(guardedId);
  if (threat && guarded && IsGridWithinRange(threat->m_gridPos, guarded->m_gridPos, reach))
    Engage(enemies[0], seen, fromSecond);
}

void cUnitAI::FightFromOrder(const cOrder& first, bool computerOrder, bool leavesGarrison, cVisibleUnits& seen) {
  VectorDynArray<int32_t>& enemies = seen.m_enemies;
  const bool ownAttack = first.m_type == ORDER_ATTACK && first.m_oneShot;
  const InstanceId current = first.GetTargetId();
  const bool mayLeave =
      first.m_oneShot && (first.m_type == ORDER_MOVE || (leavesGarrison && first.m_type == ORDER_GARRISON));
  SortThreats(enemies, computerOrder);
  CullThreats(enemies);
  if (enemies.empty()) return;
  if (ownAttack) {
    // Passing true makes the new attack replace the old one instead of stacking on it. When the
    // best enemy is already the target, the queue is left alone.
    if (enemies[0] != current) Engage(enemies[0], seen, true);
  } else if (mayLeave) {
    // With false the walk stays in the queue behind the attack.
    Engage(enemies[0], seen, false);
  }
}

void cUnitAI::ThinkNormal() {
  cArmyInstance* const army = m_owner;
  const InstanceId self = army->m_id;
  ThinkWith(kEngagedPeriod, true, [&](cVisibleUnits& seen) {
    VectorDynArray<int32_t>& enemies = seen.m_enemies;
    const bool computerOrder = SideManager::IsAIPlayer(army->m_side);
    const cOrder* first = army->m_orders.At(0);
    if (!first) {
      SortThreats(enemies, computerOrder);
      CullThreats(enemies);
      if (enemies.empty()) return;
      // The guard order goes in before the attack, which is then put in front of it. Later thinks
      // therefore find the guard in second place.
      QueueGuardHere();
      if (Lives(self, army)) AttackWithFriends(enemies[0], seen.m_friends, 4);
      return;
    }
    const int32_t range = army->m_stats.m_range[cObjectStats::FINAL];
    const int32_t vision = army->m_stats.m_vision[cObjectStats::FINAL];
    // With vision 9 and range 2 the reach is 4 + 2 + 1 = 7; the halving rounds down.
    const int32_t guardReach = vision / 2 + range + 1;
    bool fromSecond = false;
    if (const cOrder* guard = FirstOrSecond(army->m_orders, ORDER_GUARD, fromSecond)) {
      DefendGuarded(guard->GetTargetId(), guardReach, seen, fromSecond);
      return;
    }
    if (const cOrder* area = FirstOrSecond(army->m_orders, ORDER_GUARD_AREA, fromSecond)) {
      const GridPos centre = static_cast<const cCellOrder*>(area)->m_cell;
      const int32_t r = army->m_guardRadius != 0 ? int32_t(army->m_guardRadius) : vision;
      if (!IsGridWithinRange(army->m_gridPos, centre, r)) return;
      SortThreats(enemies, computerOrder);
      CullThreats(enemies);
      for (int i = 0; i < enemies.size(); ++i) {
        const cMapObjectActiveInstance* enemy = cActiveObjectInstanceManager::Find(enemies[i]);
        // The extra range lets the army strike outward from the edge of its area: radius 6 and
        // range 2 admit enemies up to 9 from the centre.
        if (!enemy || !enemy->m_alive || !IsGridWithinRange(enemy->m_gridPos, centre, range + r + 1)) continue;
        const bool attacked = AttackTarget(enemies[i], fromSecond);
        // An enemy that could not be attacked gives way to the next in the list, but only while
        // the army still lives.
        if (attacked || !Lives(self, army)) return;
      }
      return;
    }
    FightFromOrder(*first, computerOrder, true, seen);
  });
}

void cUnitAI::ThinkAggressive() {
  cArmyInstance* const army = m_owner;
  ThinkWith(kEngagedPeriod, false, [&](cVisibleUnits& seen) {
    VectorDynArray<int32_t>& enemies = seen.m_enemies;
    const cOrder* first = army->m_orders.At(0);
    if (!first) {
      SortThreats(enemies, false);
      CullThreats(enemies);
      // No guard order is queued first, unlike in ThinkNormal, so nothing ties the army to the
      // place where the fight began.
      if (!enemies.empty()) AttackWithFriends(enemies[0], seen.m_friends, 4);
      return;
    }
    const int32_t vision = army->m_stats.m_vision[cObjectStats::FINAL];
    bool fromSecond = false;
    if (const cOrder* guard = FirstOrSecond(army->m_orders, ORDER_GUARD, fromSecond)) {
      DefendGuarded(guard->GetTargetId(), vision, seen, fromSecond);
      return;
    }
    // The second false keeps an army on its way into a building from breaking off to fight, which
    // ThinkNormal allows.
    FightFromOrder(*first, false, false, seen);
  });
}

void cUnitAI::ThinkRetreat() {
  cArmyInstance* const army = m_owner;
  const InstanceId self = army->m_id;
  ThinkWith(kRetreatPeriod, false, [&](cVisibleUnits& seen) {
    VectorDynArray<int32_t>& enemies = seen.m_enemies;
    SortFriends(enemies);
    const cOrder* first = army->m_orders.At(0);
    // A walk into a building or an order that is not one-shot is left to run; other orders do not
    // prevent the flight.
    if (first && (first->m_type == ORDER_GARRISON || !first->m_oneShot)) return;
    CullFriends(seen.m_friends);
    if (Lives(self, army) && !enemies.empty()) Retreat(enemies[0], seen.m_friends);
  });
}

void cUnitAI::ThinkManual() {
  const uint32_t now = static_cast<uint32_t>(cArmyInstance::Now());
  if (now < m_nextThink) return;
  m_pending = 0;
  // Only the timer and the pending mark are kept up here: no search is made and no think slot is
  // used.
  m_nextThink = now + static_cast<uint32_t>(kManualPeriod + Stagger());
}

int16_t cUnitAI::Save(cFile& stream, const StoredContext& at) const { return WriteRecord(stream, *this, at); }

int16_t cUnitAI::Load(cFile& stream, const StoredContext& at) {
  cUnitAI scratch(m_owner);
  // Records of version 40 or older hold no attitude, so the scratch copy starts with the present
  // one and hands it back unchanged.
  scratch.m_attitude = m_attitude;
  const int16_t status = ReadRecord(stream, scratch, at);
  if (status != kStoredOk) return status;
  m_attitude = scratch.m_attitude;
  // Zero is due at any clock value, since the times compare unsigned.
  m_nextThink = 0;
  m_thinkPeriod = kEngagedPeriod;
  return kStoredOk;
}
