/*
 * Holds what the kinds of order share: making one from its stored type code, saving and loading
 * its fields, and the steps that CheckState methods are built from. Those steps read the owner and
 * set its task, so m_owner must be set before the first check. Targets are kept as ids and looked
 * up again when needed, which is how an order notices that its object has gone. An approaching
 * order calls FirstCheck before ApproachStep, because the count of tries starts there.
 */
#include "Game/Armies/cOrder.h"

#include <cstdarg>
#include <cstdio>

#include "Game/AI/cUnitAI.h"
#include "Game/Armies/PathFinder.h"
#include "Game/Armies/cActivateOrder.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Armies/cAttackOrder.h"
#include "Game/Armies/cGarrisonOrder.h"
#include "Game/Armies/cGuardAreaOrder.h"
#include "Game/Armies/cGuardOrder.h"
#include "Game/Armies/cMoveOrder.h"
#include "Game/Armies/cSpellCastOrder.h"
#include "Game/Armies/cUngarrisonOrder.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Scenario/StartupLogLine.h"

bool cOrder::s_developerLines = false;

namespace {
// Not owned: a registered maker must outlive its use here. While this is null, no new line views
// are made.
cOrderLineMaker* s_lineMaker = nullptr;
}  // namespace

void cOrderLineMaker::Register(cOrderLineMaker* maker) { s_lineMaker = maker; }
cOrderLineMaker* cOrderLineMaker::Registered() { return s_lineMaker; }

namespace {
// A one-shot order that had to send its army on this often gives up.
constexpr int32_t kMostTries = 20;
// How long an approaching order expects to take from its first check.
constexpr int32_t kFirstDeadline = 15000;
}  // namespace

// Each case must build the class whose constructor passes the same code, since reading the record
// checks its own type field against m_type.
std::unique_ptr<cOrder> cOrder::Make(int32_t type) {
  switch (type) {
    case ORDER_MOVE: return std::make_unique<cMoveOrder>();
    case ORDER_ATTACK: return std::make_unique<cAttackOrder>();
    case ORDER_GUARD: return std::make_unique<cGuardOrder>();
    case ORDER_GUARD_AREA: return std::make_unique<cGuardAreaOrder>();
    case ORDER_GARRISON: return std::make_unique<cGarrisonOrder>();
    case ORDER_UNGARRISON: return std::make_unique<cUngarrisonOrder>();
    case ORDER_ACTIVATE: return std::make_unique<cActivateOrder>();
    case ORDER_CAST_SPELL: return std::make_unique<cSpellCastOrder>();
    default: return nullptr;
  }
}

int16_t cOrder::Save(cFile& stream, const StoredContext& at) const {
  FieldWriter out(stream);
  const_cast<cOrder*>(this)->VisitFields(out, at);
  return out.Status();
}

int16_t cOrder::Load(cFile& stream, const StoredContext& at) {
  FieldReader in(stream);
  VisitFields(in, at);
  return in.Status();
}

void cOrder::WarnUnstorable(int32_t id) const {
  StartupLogLine("WARNING: unit%d's order on object %d cannot be saved; it is saved without its target\n",
                 m_owner ? m_owner->m_id : -1, id);
}

void cOrder::GetTargetPosition(float out[3]) const {
  const int32_t id = GetTargetId();
  const cMapObjectActiveInstance* target =
      id >= 0 ? cActiveObjectInstanceManager::GetInstance()->GetObject(id) : nullptr;
  if (!target) return;
  for (int i = 0; i < 3; ++i) out[i] = target->m_position[i];
}

void cOrder::CellPosition(GridPos cell, float out[3]) {
  const cMapSystem* map = cArmyInstance::Map();
  out[0] = static_cast<float>(cell.x * kCellSize);
  out[1] = static_cast<float>(cell.y * kCellSize);
  out[2] = map->GetGrid(cell) ? map->GetGridHeight(cell.x, cell.y) : 0.0f;
}

cMapObjectActiveInstance* cOrder::PresentTarget(int32_t id) {
  if (id < 0) return nullptr;
  cMapObjectActiveInstance* target = cActiveObjectInstanceManager::GetInstance()->GetObject(id);
  // Finding the object is not enough: a dead one stays in the table while its body fades.
  if (!target || !target->m_alive || target->m_gridPos.IsNone()) return nullptr;
  return target;
}

bool cOrder::LeaveBuildingStep(bool& finished) const {
  if (m_owner->IsOnMap()) return false;
  finished = m_owner->m_garrisonBuildingId == kNoInstance;
  if (!finished) m_owner->SetAction(ACTION_LEAVE_BUILDING, -1, -1, nullptr);
  return true;
}

bool cOrder::DeadPath(GridPos cell) const {
  const GridPath& path = m_owner->m_path;
  // A path left over from another destination proves nothing about this cell, and an invalid one
  // counts only once the owner's wait has run out.
  return path.request.dst == cell && m_owner->m_waitUntil <= cArmyInstance::Now() && !path.IsValid();
}

void cOrder::LogUncompleteable(const char* order, GridPos cell) const {
  if (cArmyInstance::Finder().m_debugLines)
    StartupLogLine("DEBUG: unit%d %s order to %d,%d uncompleteable. stopping order\n", m_owner->m_id, order, cell.x,
                   cell.y);
}

void cOrder::DeveloperLine(const char* format, ...) const {
  if (!s_developerLines) return;
  char line[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  // The finished text goes through "%s" so that a percent sign in it is not read as a format
  // again.
  StartupLogLine("%s", line);
}

void cOrder::WakeOwnerAI() const { cUnitAI::WakeUp(m_owner); }

GridPos cOrder::Destination(const cMapObjectActiveInstance& target, bool* kept) const {
  const int32_t vision = m_owner->m_stats.m_vision[cObjectStats::FINAL];
  // Widened before multiplying: a vision of 50000 squares to 2500000000, too much for 32 bits.
  const int64_t reach = static_cast<int64_t>(vision) * vision;
  // With a vision of 5, reach is 25: a target 6 cells away in a straight line (36) lets the owner
  // keep a course that ends 4 cells from it (16), but not one ending 5 away (25).
  const ActionState& task = m_owner->m_action;
  *kept = GetGridDistanceSquared(&m_owner->m_gridPos, &target.m_gridPos) > reach && task.action == ACTION_MOVE &&
          GetGridDistanceSquared(&task.targetCell, &target.m_gridPos) < reach;
  return *kept ? task.targetCell : target.m_gridPos;
}

void cApproachOrder::FirstCheck() {
  // A loaded order that had already started keeps its stored count and deadline.
  if (m_tries != -1) return;
  m_tries = 0;
  m_deadline = cArmyInstance::Now() + kFirstDeadline;
}

bool cApproachOrder::ApproachStep(GridPos cell) {
  ++m_tries;
  // Tries 1 to 20 send the owner on; the 21st ends the order.
  if (m_oneShot && m_tries > kMostTries) {
    m_owner->SetAction(ACTION_IDLE, -1, -1, nullptr);
    return true;
  }
  m_owner->SetAction(ACTION_MOVE, cell.x, cell.y, nullptr);
  return false;
}
