// Which enemy a unit fights and how: the target orders, the culling of enemies it cannot hit or
// reach, the attack decision and the friends it calls in. Lists handed in here were filled in the
// same think, but a script may have run since: every entry is looked up again before use.
#include <algorithm>
#include <memory>

#include "Game/AI/SideManager.h"
#include "Game/AI/UnitAIOrderings.h"
#include "Game/AI/cUnitAI.h"
#include "Game/AI/cUnitTargetOrder.h"
#include "Game/AI/cVisibleUnitsPool.h"
#include "Game/Armies/PathFinder.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Armies/cAttackOrder.h"
#include "Game/GameData/cArmy.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Objects/cObjectSettings.h"
#include "Game/Scenario/StartupLogLine.h"
#include "Game/Scenario/cGameScenarioData.h"

namespace {

const cActiveObjectInstanceManager* Table() { return cActiveObjectInstanceManager::GetInstance(); }

cMapObjectActiveInstance* FindTarget(InstanceId id) {
  return cActiveObjectInstanceManager::GetInstance()->GetObject(id);
}

int32_t Distance2(const cMapObjectActiveInstance& o, GridPos cell) {
  return GetGridDistanceSquared(&o.m_gridPos, &cell);
}

bool IsDemonstone(const cMapObjectActiveInstance& o) {
  return o.m_activeKind == KIND_BUILDING && static_cast<const cBuildingInstance&>(o).m_kind == BK_DEMONSTONE;
}

// Both objects exist: the rules decide. Otherwise the one that exists comes first.
template <class Rules>
bool Compare(const cActiveObjectInstanceManager* table, InstanceId a, InstanceId b, Rules rules) {
  // Two missing ids compare as false both ways, so they count as equal. std::sort needs that
  // consistency, and the missing ids gather at the end of the list.
  const cMapObjectActiveInstance* x = table->GetObject(a);
  const cMapObjectActiveInstance* y = table->GetObject(b);
  if (!x || !y) return x && !y;
  return rules(*x, *y);
}

bool AttacksObject(const cMapObjectActiveInstance& o, InstanceId target) {
  if (o.m_activeKind != KIND_ARMY) return false;
  // Only the front order counts: an attack waiting further back in the queue does not make the
  // army an attacker yet.
  const cOrder* first = static_cast<const cArmyInstance&>(o).m_orders.Front();
  return first && first->m_type == ORDER_ATTACK && first->GetTargetId() == target;
}

int32_t DebugLevel() { return cObjectSettings::Get().GetAiDebugLevel(); }

template <class Order>
void SortList(VectorDynArray<int32_t>& list, const Order& order) {
  // The size test also keeps `&list[0]` from being taken on an empty list. std::sort is not
  // stable, so entries that tie on every key may change places.
  if (list.size() > 1) std::sort(&list[0], &list[0] + list.size(), order);
}

}  // namespace

// --- orderings ----------------------------------------------------------------------------

ViewerOrder::ViewerOrder(const cMapObjectActiveInstance& viewer)
    : m_table(Table()), m_viewerId(viewer.m_id), m_viewerCell(viewer.m_gridPos) {}

ThreatOrder::ThreatOrder(const cMapObjectActiveInstance& viewer)
    : ViewerOrder(viewer), m_stonesFirst((viewer.m_stats.m_class & 0x400) != 0) {}

// Each key decides only when those before it tie. An armed enemy at squared distance 9 comes
// before an armed one at 16, however little life the second has left; life counts only at equal
// distance.
bool ThreatOrder::operator()(InstanceId a, InstanceId b) const {
  return Compare(m_table, a, b, [this](const cMapObjectActiveInstance& x, const cMapObjectActiveInstance& y) {
    if (m_stonesFirst && IsDemonstone(x) != IsDemonstone(y)) return IsDemonstone(x);
    if (x.CanAttack() != y.CanAttack()) return x.CanAttack();
    const int32_t dx = Distance2(x, m_viewerCell), dy = Distance2(y, m_viewerCell);
    if (dx != dy) return dx < dy;
    return x.m_stats.m_life < y.m_stats.m_life;
  });
}

bool FriendOrder::operator()(InstanceId a, InstanceId b) const {
  return Compare(m_table, a, b, [this](const cMapObjectActiveInstance& x, const cMapObjectActiveInstance& y) {
    if (x.CanAttack() != y.CanAttack()) return x.CanAttack();
    const int32_t dx = Distance2(x, m_viewerCell), dy = Distance2(y, m_viewerCell);
    if (dx != dy) return dx < dy;
    // The reverse of the threat order's last key: among equally near friends the healthier comes
    // first, so the weaker one is cut first when CullFriends shortens the list.
    return x.m_stats.m_life > y.m_stats.m_life;
  });
}

GuardThreatOrder::GuardThreatOrder(const cMapObjectActiveInstance& unit, InstanceId guarded)
    : m_table(Table()), m_unitCell(unit.m_gridPos), m_guardedId(guarded) {
  const cMapObjectActiveInstance* g = m_table->GetObject(guarded);
  // With the guarded object gone, distances are measured from the unit's own cell.
  m_guardedCell = g ? g->m_gridPos : unit.m_gridPos;
}

bool GuardThreatOrder::operator()(InstanceId a, InstanceId b) const {
  return Compare(m_table, a, b, [this](const cMapObjectActiveInstance& x, const cMapObjectActiveInstance& y) {
    const bool ax = AttacksObject(x, m_guardedId), ay = AttacksObject(y, m_guardedId);
    if (ax != ay) return ax;
    // Past the test above, both enemies attack the guarded object or neither does, so one origin
    // serves for both. Attackers are ranked by their distance to the guarded object, the rest by
    // their distance to the unit.
    const GridPos from = ax ? m_guardedCell : m_unitCell;
    return Distance2(x, from) < Distance2(y, from);
  });
}

namespace {

// The computer players' order, seen from the unit: its radius is its attack range, at least 6.
cUnitTargetOrder ComputerOrder(cMapObjectActiveInstance& viewer) {
  const int32_t range = viewer.m_activeKind == KIND_ARMY ? viewer.GetAttackRange() : 6;
  return cUnitTargetOrder(viewer.m_id, Table(), viewer.m_gridPos, range);
}

}  // namespace

// --- sorting ------------------------------------------------------------------------------

void cUnitAI::SortThreats(VectorDynArray<int32_t>& enemies, bool computerOrder) {
  if (computerOrder)
    ComputerOrder(*m_owner).Sort(enemies);
  else
    SortList(enemies, ThreatOrder(*m_owner));
}

void cUnitAI::SortForGuard(VectorDynArray<int32_t>& enemies, InstanceId guarded) {
  SortList(enemies, GuardThreatOrder(*m_owner, guarded));
}

void cUnitAI::SortFriends(VectorDynArray<int32_t>& list) { SortList(list, FriendOrder(*m_owner)); }

// --- attacks ------------------------------------------------------------------------------

// Only the machine that controls the army gives it orders. The others learn of its attacks from
// the swings it sends: an attack order in another machine's copy, say the host's answer to the
// hit it dealt the army, is never carried out there, and the host, which steps the army, would
// hold it in an attack it cannot begin for as long as the foe stood within reach.
bool cUnitAI::AttackTarget(InstanceId targetId, bool fromSecond) {
  cArmyInstance* const army = m_owner;
  cMapObjectActiveInstance* target = targetId == kNoInstance ? nullptr : FindTarget(targetId);
  if (!army || !target || !army->m_alive || target->m_invincible || !army->IsLocallyControlled()) return false;
  if (cGameScenarioData::GetInstance()->AreAllied(target->m_side, army->m_side)) return false;
  const cArmy* type = army->ArmyType();
  if (!type || !type->m_canThreatAssess) return false;
  if (army->m_concealed > 0 && !army->IsComputerControlled()) return false;

  if (!army->IsOnMap()) {
    // Garrisoned: the unit strikes from inside its building, once at a time.
    if (army->m_garrisonBuildingId == kNoInstance || army->GetAction().action == ACTION_ATTACK) return false;
    // The strike may remove its own target, so the id is looked up again before SetAction gets the
    // pointer. If the target is gone, the answer is false although the strike was made.
    if (army->Attack(targetId) <= 0) return false;
    target = FindTarget(targetId);
    if (!target) return false;
    army->SetAction(ACTION_ATTACK, -1, -1, target);
    army->ProcessAction();
    return true;
  }
  // Tested only after the garrison branch: a unit inside a building strikes whatever its attitude.
  if (m_attitude != ubsNORMAL && m_attitude != ubsAGRESSIVE) return false;

  // A guard radius other than zero replaces sight as the base of the leash.
  const int32_t r =
      army->m_guardRadius != 0 ? int32_t(army->m_guardRadius) : army->m_stats.m_vision[cObjectStats::FINAL];
  // The leash of a guarded place: how far from its centre a target may stand to be fought.
  auto withinLeash = [&](const cOrder* area) {
    // With r 8, a target of attack range 5 and radius 1 may stand up to 14 cells from the centre.
    // The cast holds only for an order that carries a cell, so callers check for ORDER_GUARD_AREA
    // first.
    const GridPos centre = static_cast<const cCellOrder*>(area)->m_cell;
    return IsGridWithinRange(target->m_gridPos, centre, target->GetAttackRange() + r + target->GetRadius());
  };
  const cOrder* first = army->m_orders.At(0);
  if (!first) {
    if (m_attitude == ubsNORMAL) {
      // Queued before the attack, so that the guard order stands second behind it. That second
      // order is what the leash test reads when another target is proposed later.
      QueueGuardHere();
      if (!FindTarget(targetId) || !army->m_alive) return false;
    }
    // Passes false whatever the caller asked: true would make OrderAttack remove the guard order
    // just queued.
    return OrderAttack(targetId, false);
  }
  if (first->m_type == ORDER_ATTACK) {
    const InstanceId currentId = first->GetTargetId();
    cMapObjectActiveInstance* current = FindTarget(currentId);
    if (!current) return OrderAttack(targetId, fromSecond);
    const cOrder* second = army->m_orders.At(1);
    if (second && second->m_type == ORDER_GUARD_AREA && !withinLeash(second)) return false;
    // Only a one-shot attack gives way to another target. OrderAttack marks its own orders so,
    // which keeps them replaceable, while an attack without the mark stays.
    if (!first->m_oneShot || targetId == currentId) return false;
    bool better;
    // Outside a taskforce nearer is better: squared distance 9 beats 16, and a tie keeps the
    // current target. Within one, the computer players' order decides, with a range of at least 6.
    if (army->GetTaskforceId() == -1)
      better = Distance2(*target, army->m_gridPos) < Distance2(*current, army->m_gridPos);
    else
      better = cUnitTargetOrder(army->m_id, Table(), army->m_gridPos, std::max<int32_t>(army->GetAttackRange(), 6))(
          targetId, currentId);
    // Being able to attack outweighs `better`: an armed target replaces an unarmed one even in
    // mid-attack, and an unarmed one never replaces an armed one. Between two of the same sort,
    // the change waits until no attack action is running and needs the better target.
    if (target->CanAttack() && !current->CanAttack()) return OrderAttack(targetId, fromSecond);
    if (target->CanAttack() != current->CanAttack()) return false;
    if (army->GetAction().action == ACTION_ATTACK || !better) return false;
    return OrderAttack(targetId, fromSecond);
  }
  // What may be interrupted: any one-shot order, a guard order, and an area guard while the target
  // is within its leash. Any other front order is kept and the target refused.
  if (first->m_oneShot || first->m_type == ORDER_GUARD || (first->m_type == ORDER_GUARD_AREA && withinLeash(first)))
    return OrderAttack(targetId, fromSecond);
  return false;
}

bool cUnitAI::OrderAttack(InstanceId targetId, bool fromSecond) {
  cArmyInstance* const army = m_owner;
  std::unique_ptr<cAttackOrder> order = cAttackOrder::For(*army, targetId);
  // Tested before the queue is touched, so a refused order leaves the unit's present orders as
  // they were.
  if (!order) return false;
  order->m_oneShot = 1;
  if (fromSecond) army->m_orders.RemoveAt(0);
  army->m_orders.AddOrder(std::move(order), cOrderQueue::ADD_FRONT, true);
  return true;
}

void cUnitAI::QueueGuardHere() { m_owner->QueueGuardAreaOrder(m_owner->m_gridPos.Packed(), 0, false, false); }

void cUnitAI::AttackWithFriends(InstanceId targetId, const VectorDynArray<int32_t>& friends, int32_t limit) {
  cArmyInstance* const army = m_owner;
  const InstanceId self = army->m_id;
  if (!FindTarget(targetId)) return;
  // Two limits apply: `asked` bounds how many entries are tried, `limit` how many may join.
  // Entries are tried from the front, so the list's order decides who is asked.
  const int32_t asked = std::min(friends.size(), int(kMostFriendsAsked));
  int32_t joined = 0;
  for (int32_t i = 0; i < asked && joined < limit; ++i) {
    cMapObjectActiveInstance* f = FindTarget(friends[i]);
    if (!f || f->m_activeKind != KIND_ARMY) continue;
    // Each friend decides by its own attitude, orders and leash, and a refusal does not count
    // toward the limit. False keeps the friend's present front order in its queue, behind the
    // attack.
    if (static_cast<cArmyInstance*>(f)->m_unitAI.AttackTarget(targetId, false)) ++joined;
    // A friend's decision can run code that deletes this army or the target. Comparing the
    // looked-up pointer with `army` comes first, since reading m_alive through a stale pointer
    // would be invalid.
    if (FindTarget(self) != army || !army->m_alive || !FindTarget(targetId)) return;
  }
  const cOrder* first = army->m_orders.Front();
  if (first && first->m_type == ORDER_ATTACK && first->GetTargetId() == targetId) return;
  OrderAttack(targetId, false);
}

// --- culling ------------------------------------------------------------------------------

void cUnitAI::CullThreats(VectorDynArray<int32_t>& enemies) {
  const cArmy* type = m_owner->ArmyType();
  const int32_t attacks = type ? static_cast<int32_t>(type->m_attacks.attacks.size()) : 0;
  int32_t removed = 0;
  // Stops at the first enemy that passes and leaves the rest unchecked: of 5, 9, 4 with only 5 out
  // of reach, 9 and 4 remain. The list should therefore be sorted beforehand, and only its front
  // is known to be a usable target.
  while (!enemies.empty()) {
    const InstanceId front = enemies[0];
    bool hittable = false;
    // One attack that can hit is enough. A unit without a type has no attacks, so its whole list
    // is emptied.
    for (int16_t i = 0; i < attacks && !hittable; ++i) hittable = m_owner->CanAttackTarget(front, i);
    // Reachability comes last because it may cost a path search.
    if (hittable && FindTarget(front) && IsTargetReachable(front)) break;
    enemies.erase(0);
    ++removed;
  }
  if (removed > 0 && DebugLevel() >= 1)
    StartupLogLine("DEBUG: culled %d units from vis threat list. left with %d\n", removed, enemies.size());
}

bool cUnitAI::IsTargetReachable(InstanceId targetId) {
  const cArmyInstance* army = m_owner;
  const cMapObjectActiveInstance* target = FindTarget(targetId);
  // Cleared first, so an answer given without a search reports 0 iterations.
  m_lastSearchIterations = 0;
  if (!target) return false;
  const int32_t range = army->m_stats.m_range[cObjectStats::FINAL];
  const int32_t radius = army->GetRadius();
  // Near enough to strike: with range 5 and radius 1, a target within 7 cells needs no search.
  if (IsGridWithinRange(target->m_gridPos, army->m_gridPos, radius + range + 1)) return true;
  // Beyond sight the target counts as reachable without a search, so paths are sought only for
  // targets between striking distance and the edge of vision.
  if (!IsGridWithinRange(target->m_gridPos, army->m_gridPos, army->m_stats.m_vision[cObjectStats::FINAL])) return true;
  PathRequest request = army->MakePathRequest(false);
  request.dst = target->m_gridPos;
  // The same sum as in the near test: the path need only end where the unit could strike, not on
  // the target's own cell.
  request.goalRadius = range + radius + 1;
  request.maxIterations = kReachIterations;
  // Kept between searches: a path has a fixed size of a few kilobytes, too much for every
  // think's stack, and a think allocates nothing.
  static GridPath path;
  // The shared path is overwritten by the next search, so its results are read out right here.
  PathFinder::GetInstance()->SearchGrid(request, path);
  m_lastSearchIterations = path.request.maxIterations;
  const bool reached = path.request.width == -1;
  if (DebugLevel() >= 2)
    StartupLogLine(reached ? "DEBUG: unit%d target(%d) reachable in %d iterations\n"
                           : "DEBUG: unit%d target(%d) not reachable in %d iterations\n",
                   army->m_id, targetId, static_cast<int32_t>(m_lastSearchIterations));
  return reached;
}

int32_t cUnitAI::CullFriends(VectorDynArray<int32_t>& friends) {
  const cArmyInstance* army = m_owner;
  int32_t removed = 0;
  int32_t kept = 0;
  for (int32_t i = 0; i < friends.size(); ++i) {
    const cMapObjectActiveInstance* f = FindTarget(friends[i]);
    const bool keep =
        f && f->m_alive && f->CanAttack() && f != army &&
        !(f->m_activeKind == KIND_ARMY && static_cast<const cArmyInstance*>(f)->m_unitAI.m_attitude == ubsRETREAT);
    // Compacts in place: `kept` never runs ahead of `i`, so no entry is overwritten before it is
    // read.
    if (keep)
      friends[kept++] = friends[i];
    else
      ++removed;
  }
  friends.resize(kept);
  // Sorted after the unfit are gone and before the cut, so the places go to the best friends by
  // FriendOrder and the surplus falls off the end.
  SortFriends(friends);
  if (friends.size() > kMostFriendsKept) {
    removed += friends.size() - kMostFriendsKept;
    friends.resize(kMostFriendsKept);
  }
  if (removed > 0 && DebugLevel() >= 1)
    StartupLogLine("DEBUG: culled %d units from vis friend list. left with %d\n", removed, friends.size());
  return removed;
}

void cUnitAI::FilterByHome(InstanceId home, int32_t radius, VectorDynArray<int32_t>& list) {
  const cMapObjectActiveInstance* h = FindTarget(home);
  if (!h) return;
  int32_t kept = 0;
  for (int32_t i = 0; i < list.size(); ++i) {
    const cMapObjectActiveInstance* o = FindTarget(list[i]);
    // Entries whose object is gone are kept, so callers must still look each id up. The order of
    // the list is preserved.
    if (!o || IsGridWithinRange(o->m_gridPos, h->m_gridPos, radius)) list[kept++] = list[i];
  }
  list.resize(kept);
}

void cUnitAI::Engage(InstanceId target, const cVisibleUnits& seen, bool fromSecond) {
  cArmyInstance* const army = m_owner;
  const InstanceId self = army->m_id;
  // Friends are called only once the unit itself has taken up the attack, and at most 4 may join.
  // The id was saved beforehand so that the army's presence can be checked without touching the
  // pointer.
  if (AttackTarget(target, fromSecond) && FindTarget(self) == army && army->m_alive)
    AttackWithFriends(target, seen.m_friends, 4);
}
