/*
 * Decides at each check whether an army's attack goes on and which task comes next. CheckState
 * first weeds out the reasons to end: no target, invincibility, an alliance, the leash. Only then
 * does it ask the army to attack, and an answer of 0 leads on to the approach. A true result means
 * the order is over, false that it stays for another check.
 */
#include "Game/Armies/cAttackOrder.h"

#include <algorithm>
#include <cstdlib>

#include "Game/Armies/cArmyInstance.h"
#include "Game/Armies/cGuardAreaOrder.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Scenario/cGameScenarioData.h"

namespace {
// A launched attack gives the order at least this long again.
constexpr int32_t kAttackDeadline = 5000;
}  // namespace

std::unique_ptr<cAttackOrder> cAttackOrder::For(const cArmyInstance& army, int32_t targetId) {
  const cMapObjectActiveInstance* target =
      targetId >= 0 ? cActiveObjectInstanceManager::GetInstance()->GetObject(targetId) : nullptr;
  if (!target || target->m_invincible || army.m_status.m_attackDisabled) return nullptr;
  return std::make_unique<cAttackOrder>(targetId, target->m_side);
}

// Walks the straight line in integer steps, one cell per turn on the longer axis and a sideways
// one when the error term reaches 0. From (10,10) towards (15,12) it tests (10,10), (11,10),
// (12,11), (13,11) and (14,12); `from` itself is not tested. When both cells are equal no turn is
// made.
GridPos cAttackOrder::ApproachCell(const cMapObjectActiveInstance& building, GridPos from) {
  const cMapSystem* map = cArmyInstance::Map();
  const GridPos start = building.m_gridPos;
  const int32_t dx = from.x - start.x, dy = from.y - start.y;
  const bool alongX = std::abs(dx) >= std::abs(dy);
  const int32_t n = alongX ? std::abs(dx) : std::abs(dy);
  const int32_t m = alongX ? std::abs(dy) : std::abs(dx);
  const int16_t stepX = static_cast<int16_t>(dx < 0 ? -1 : 1), stepY = static_cast<int16_t>(dy < 0 ? -1 : 1);
  int32_t error = 2 * m - n;
  GridPos cell = start;
  for (int32_t i = 0; i < n; ++i) {
    const cMapGrid* grid = map->GetGrid(cell);
    // A cell without grid data is passed over like a covered one.
    if (grid && static_cast<const cMapObjectActiveInstance*>(grid->m_building) != &building) return cell;
    if (alongX)
      cell.x = static_cast<int16_t>(cell.x + stepX);
    else
      cell.y = static_cast<int16_t>(cell.y + stepY);
    if (error >= 0) {
      if (alongX)
        cell.y = static_cast<int16_t>(cell.y + stepY);
      else
        cell.x = static_cast<int16_t>(cell.x + stepX);
      error += 2 * m - 2 * n;
    } else {
      error += 2 * m;
    }
  }
  return start;
}

bool cAttackOrder::BeyondLeash(const cMapObjectActiveInstance& target) const {
  const cGuardAreaOrder* post = dynamic_cast<const cGuardAreaOrder*>(m_owner->m_orders.At(1));
  if (!post) return false;
  // Without a guard radius above 0 the army's vision counts. The target's own range and radius
  // widen the leash: guard 8, range 3 and radius 1 make 12, measured from the post and not from
  // the army.
  const int32_t guard =
      m_owner->m_guardRadius > 0 ? int32_t(m_owner->m_guardRadius) : m_owner->m_stats.m_vision[cObjectStats::FINAL];
  cMapObjectActiveInstance& reach = const_cast<cMapObjectActiveInstance&>(target);
  const int32_t leash = guard + reach.GetAttackRange() + target.GetRadius();
  return !IsGridWithinRange(&target.m_gridPos, &post->m_cell, leash);
}

bool cAttackOrder::CheckState() {
  if (m_targetId == -1 || m_owner->m_status.m_attackDisabled) return true;
  cMapObjectActiveInstance* target = PresentTarget(m_targetId);
  if (!target) {
    DeveloperLine("DEBUG: cAttackOrder::CheckState unit%d target gone. removing order\n", m_owner->m_id);
    WakeOwnerAI();
    return true;
  }
  // The target may have become invincible since the order was given.
  if (target->m_invincible) return true;
  bool finished = false;
  if (LeaveBuildingStep(finished)) return finished;
  FirstCheck();
  const cGameScenarioData* scenario = cGameScenarioData::GetInstance();
  // A player may go on attacking an ally's object he chose; a captured one, or a computer's
  // target that became an ally, is left alone.
  if (scenario->AreAllied(m_owner->m_side, target->m_side) &&
      (target->m_side != m_targetSide || m_owner->IsComputerControlled())) {
    DeveloperLine("DEBUG: cAttackOrder::CheckState unit%d target is captured. removing order\n", m_owner->m_id);
    return true;
  }
  // The army goes back to its post through the next order.
  if (BeyondLeash(*target)) return true;
  bool kept = false;
  GridPos destination = Destination(*target, &kept);
  const int8_t attack = m_owner->Attack(m_targetId);
  if (attack >= 1) {
    m_owner->SetAction(ACTION_ATTACK, -1, -1, target);
    // A later deadline is kept: at time 20000 one of 22000 becomes 25000, while one of 30000
    // stays.
    m_deadline = std::max(m_deadline, cArmyInstance::Now() + kAttackDeadline);
    return false;
  }
  // -1 must be tested before the other negative answers: it ends the order, while they keep it and
  // leave the army's task as it is.
  if (attack == -1) return true;
  if (attack < 0) return false;
  // A building is reached from its nearest free cell, never inside it.
  if (!kept && target->m_activeKind == KIND_BUILDING) destination = ApproachCell(*target, m_owner->m_gridPos);
  if (m_owner->m_gridPos == destination) return false;
  return ApproachStep(destination);
}
