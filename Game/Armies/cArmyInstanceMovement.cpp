// An army's movement along its path: straight segments from cell centre to cell centre with a
// turn per tick, the claim on each next cell, and what the army does when something stands in
// it (passing, swapping, a detour, waiting, giving up). Only the host searches and steps; a
// client moves by the host's ticks and stops and waits between them.
#include <algorithm>
#include <climits>
#include <cmath>

#include "Game/Armies/PathFinder.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Armies/cMoveOrder.h"
#include "Game/GameData/cArmy.h"
#include "Game/Map/cGridIterator.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Multiplayer/cHostOutbox.h"
#include "Game/Displays/cArmyDisplay.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Scenario/GameMode.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameTimer.h"

namespace {

constexpr int32_t kCell = 60;
constexpr int32_t kReleased = 0x7FFFFFFF;
// The most slices a long frame walks an army's move in (see UpdateMoveOverFrame).
constexpr int32_t kMostSlices = 16;
constexpr float kDegreesToRadians = 0.017453292f;

// The host steps every army and tells the others each step (through the outbox, which alone
// knows which machine decides); a client moves an army only by the host's word.
bool StepsArmies() { return cHostOutbox::Level().Decides(); }

int16_t Sign(int32_t v) { return static_cast<int16_t>((v > 0) - (v < 0)); }

bool IsWaiting(const cArmyInstance& army, int32_t now) { return army.m_waitUntil > now || army.m_waitCount > 0; }

int32_t SquaredDistance(GridPos a, GridPos b) {
  const int32_t dx = a.x - b.x, dy = a.y - b.y;
  return dx * dx + dy * dy;
}

// The army's current order when it is a move: its cell follows where the move really leads.
cMoveOrder* FrontMoveOrder(const cArmyInstance& army) { return dynamic_cast<cMoveOrder*>(army.m_orders.Front()); }

}  // namespace

// --- speed, turning and segments ------------------------------------------------------------

int32_t cArmyInstance::SpeedStep() const {
  const uint32_t step = static_cast<uint32_t>(static_cast<int32_t>(m_stats.m_moveSpeed[cObjectStats::FINAL]));
  return step > 22 ? 22 : static_cast<int32_t>(step);
}

int32_t cArmyInstance::GetMsPerCell() const {
  return static_cast<int32_t>(500.0 / static_cast<double>(SpeedFactor(SpeedStep())));
}

void cArmyInstance::TurnStep() {
  // In double, as the time per cell is: in single precision 1.4f x 15 rounds up to 21 where
  // the factor's true value gives 20.
  const int32_t step = static_cast<int32_t>(static_cast<double>(SpeedFactor(SpeedStep())) * 15.0);
  int32_t h = m_headingDegrees;
  const int32_t t = m_targetHeading;
  const bool up = (h < t && t - h <= 180) || (t < h && h - t > 180);
  if (up) {
    h += step;
    if (h >= 360) h -= 360;
    if (h - t < step && t < h) h = t;
  } else {
    h -= step;
    if (h < 0) h += 360;
    if (t - h < step && h < t) h = t;
  }
  m_headingDegrees = static_cast<int16_t>(h);
}

void cArmyInstance::RotateActors() {
  m_heading = static_cast<float>(m_headingDegrees) * kDegreesToRadians;
  if (m_actor) m_actor->set_heading(m_heading);
  for (int32_t i = 0; i < static_cast<int32_t>(m_extraActors.size()); ++i)
    if (Actor* extra = m_extraActors[i]) extra->set_heading(m_heading);
}

void cArmyInstance::SetMovePosition(const float at[3]) {
  for (int i = 0; i < 3; ++i) m_position[i] = at[i];
  if (m_actor) {
    m_actor->set_position(at[0], at[1], at[2]);
    if (m_display && m_display->m_tilt) {
      float pitch = 0.0f, roll = 0.0f;
      Map()->GetGroundTilt(at[0], at[1], m_actor->get_heading(), &pitch, &roll);
      m_actor->set_pitch(pitch);
      m_actor->set_roll(roll);
    }
  }
  for (int32_t i = 0; i < static_cast<int32_t>(m_extraActors.size()); ++i)
    if (Actor* extra = m_extraActors[i]) extra->set_position(at[0], at[1], at[2]);
}

void cArmyInstance::BeginSegment(int16_t x, int16_t y, int32_t animation) {
  int16_t& speed = m_stats.m_moveSpeed[cObjectStats::FINAL];
  speed = speed < 0 ? int16_t(0) : speed > 20 ? int16_t(20) : speed;
  const float px = static_cast<float>(x * kCell), py = static_cast<float>(y * kCell);
  int32_t target = static_cast<int32_t>(std::atan2(py - m_position[1], px - m_position[0]) / kDegreesToRadians);
  while (target < 0) target += 360;
  m_targetHeading = static_cast<int16_t>(target % 360);
  if (m_actor) {
    int32_t current = static_cast<int32_t>(m_actor->get_heading() / kDegreesToRadians) % 360;
    m_headingDegrees = static_cast<int16_t>(current < 0 ? current + 360 : current);
  }
  if (m_targetHeading != m_headingDegrees) {
    TurnStep();
    RotateActors();
  }
  float h = 0.0f;
  if (const cMapGrid* cell = Map()->GetGrid(x, y)) h = static_cast<float>(cell->SurfaceHeight());
  const cArmy* type = ArmyType();
  for (int i = 0; i < 3; ++i) m_segmentStart[i] = m_movePosition[i] = m_position[i];
  m_segmentEnd[0] = px;
  m_segmentEnd[1] = py;
  m_segmentEnd[2] = h + (type ? type->m_stats.m_heightOffset : 0.0f);
  m_segmentTimeShift = 0;
  m_pauseStart = 0;
  m_segmentSpeed = speed;
  m_stepPhase = 0.0f;
  PlayAnimation(animation, nullptr);
}

void cArmyInstance::StartSegment(int16_t x, int16_t y) { BeginSegment(x, y, ACTION_MOVE); }

bool cArmyInstance::NearAMoveTargetWithAnotherMoveBehind() const {
  const cMoveOrder* first = m_orders.GetCount() >= 2 ? dynamic_cast<const cMoveOrder*>(m_orders.At(0)) : nullptr;
  if (!first || !dynamic_cast<const cMoveOrder*>(m_orders.At(1))) return false;
  const int32_t dx = m_gridPos.x - first->m_cell.x, dy = m_gridPos.y - first->m_cell.y;
  const int32_t reach = GetRadius() + 3;
  return dx * dx + dy * dy <= reach * reach;
}

void cArmyInstance::StartCautiousSegment(int16_t x, int16_t y) { BeginSegment(x, y, ACTION_CAUTIOUS_MOVE); }

void cArmyInstance::RestartSegment() {
  for (int i = 0; i < 3; ++i) m_segmentStart[i] = m_position[i];
  m_segmentTimeShift = 0;
  m_pauseStart = 0;
  m_stepPhase = 0.0f;
  m_segmentSpeed = m_stats.m_moveSpeed[cObjectStats::FINAL];
  if (m_animAction == ACTION_MOVE) PlayAnimation(ACTION_MOVE, nullptr);
}

GridPos cArmyInstance::GetHeadingCell(float wx, float wy) const {
  if (!IsOnMap() || m_action.action != ACTION_MOVE) return m_gridPos;
  // The first cell centre at or beyond the point along the way it goes, on the line from where
  // the army stands: an army that leaves its centre already heads into the next cell.
  const double ex = m_segmentEnd[0] - wx, ey = m_segmentEnd[1] - wy;
  const double ax = m_position[0], ay = m_position[1];
  int32_t cx = 0, cy = 0;
  if (std::fabs(ey) > std::fabs(ex)) {
    cy = static_cast<int32_t>(ey <= 0 ? std::floor(wy / kCell) : std::ceil(wy / kCell));
    cx = static_cast<int32_t>(std::floor(((cy * kCell - ay) * ex / ey + ax) / kCell + 0.5));
  } else if (std::fabs(ex) > 0) {
    cx = static_cast<int32_t>(ex <= 0 ? std::floor(wx / kCell) : std::ceil(wx / kCell));
    cy = static_cast<int32_t>(std::floor(((cx * kCell - ax) * ey / ex + ay) / kCell + 0.5));
  } else {
    cx = static_cast<int32_t>(std::floor(wx / kCell));
    cy = static_cast<int32_t>(std::floor(wy / kCell));
  }
  if (m_path.GetCount() > 0) {
    // Kept on the grid line from the segment's start cell to the next waypoint.
    const int32_t sx = static_cast<int32_t>(m_segmentStart[0]) / kCell,
                  sy = static_cast<int32_t>(m_segmentStart[1]) / kCell;
    const GridPos n = m_path.PeekNext();
    const int32_t dx = n.x - sx, dy = n.y - sy;
    if (std::abs(dx) < std::abs(dy)) {
      const int32_t q = (cy - sy) * dx / dy, r = (cy - sy) * dx % dy;
      int32_t lo = sx + q, hi = sx + q;
      if (r != 0 && sx < n.x) ++hi;
      if (r != 0 && sx >= n.x) --lo;
      cx = std::min(hi, std::max(lo, cx));
    } else if (n.x == sx) {
      cx = n.x;
      cy = n.y;
    } else {
      const int32_t q = (cx - sx) * dy / dx, r = (cx - sx) * dy % dx;
      int32_t lo = sy + q, hi = sy + q;
      if (r != 0 && sy >= n.y) --lo;
      if (r != 0 && sy < n.y) ++hi;
      cy = std::min(hi, std::max(lo, cy));
    }
  }
  // A tick never carries the army past the cell next to its own.
  return GridPos(static_cast<int16_t>(m_gridPos.x + Sign(cx - m_gridPos.x)),
                 static_cast<int16_t>(m_gridPos.y + Sign(cy - m_gridPos.y)));
}

bool cArmyInstance::AdvanceSegment(int32_t now, GridPos& heading) {
  float v[3];
  for (int i = 0; i < 3; ++i) v[i] = m_segmentEnd[i] - m_segmentStart[i];
  const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]) / kCell;
  const int32_t ms = GetMsPerCell();
  const float t = static_cast<float>(now - m_animStart - m_segmentTimeShift) / static_cast<float>(ms > 0 ? ms : 1);
  const bool finished = t + 0.00001f >= length;
  for (int i = 0; i < 3; ++i) m_movePosition[i] = finished ? m_segmentEnd[i] : m_segmentStart[i] + v[i] * (t / length);
  const cArmy* type = ArmyType();
  m_movePosition[2] =
      Map()->GetInterpolatedHeight(m_movePosition[0], m_movePosition[1]) + (type ? type->m_stats.m_heightOffset : 0.0f);
  heading = GetHeadingCell(m_movePosition[0], m_movePosition[1]);
  return finished;
}

int32_t cArmyInstance::UpdateMove(int32_t now) {
  if (!IsOnMap()) {
    ProcessAction();
    return 0;
  }
  if (now < m_waitUntil) {
    PlayIdleAnimation();
    ProcessAction();
    return 0;
  }
  if (m_targetHeading != m_headingDegrees) {
    TurnStep();
    RotateActors();
  }
  if (m_segmentSpeed != m_stats.m_moveSpeed[cObjectStats::FINAL]) RestartSegment();
  GridPos heading;
  const bool finished = AdvanceSegment(now, heading);
  const bool host = StepsArmies();
  if (host && heading != m_gridPos && !CanOccupy(heading.x, heading.y, false)) return FollowPath();
  SetMovePosition(m_movePosition);
  SpawnFootstepEffects(now);
  if (heading == m_gridPos || !host) {
    if (!finished) return heading == m_gridPos ? 0 : 1;
    if (!host) {
      PlayIdleAnimation();
      ProcessAction();
      return 0;
    }
    if (m_path.GetCount() > 0) {
      Finder().Log("DEBUG: unit%d finished path seg on %d,%d", m_id, m_gridPos.x, m_gridPos.y);
      m_path.PopNext();
    }
  }
  return FollowPath();
}

void cArmyInstance::UpdateMoveOverFrame(int32_t now) {
  // An army enters at most the cell next to its own in one update, while its figure goes as far
  // as the time allows: a long frame (a slow machine's, or the fastest speed) would carry the
  // figure cells beyond its cell, which then never catches up with a segment's end. Walked in
  // slices of half a cell's time, the army takes every cell on its way as under short frames.
  // The slices are counted on the game clock, not the wall clock. A frame after a hitch of
  // seconds walks only its last kMostSlices slices so: slicing it whole would make that frame
  // longer still, and the next one with it.
  const auto moving = [this] { return m_animAction == ACTION_MOVE || m_animAction == ACTION_CAUTIOUS_MOVE; };
  const auto step = [this](int32_t at) {
    if (m_animAction == ACTION_MOVE)
      UpdateMove(at);
    else
      UpdateCautiousMove(at);
  };
  const int32_t slice = std::max<int32_t>(1, GetMsPerCell() / 2);
  const int32_t from = std::max(now - cGameTimer::GetInstance()->m_scaledDelta, now - kMostSlices * slice);
  for (int32_t at = from + slice; at < now && moving(); at += slice) {
    step(at);
    // A segment begun in a slice starts on the clock's reading for the frame: counted from the
    // slice instead, the frame's remaining time is walked on it, not lost.
    if (moving() && m_animStart == now && m_segmentTimeShift == 0 && m_pauseStart == 0) m_segmentTimeShift = at - now;
  }
  if (moving()) step(now);
}

int32_t cArmyInstance::UpdateCautiousMove(int32_t now) {
  if (!IsOnMap()) {
    ProcessAction();
    return 0;
  }
  if (m_targetHeading != m_headingDegrees) {
    TurnStep();
    RotateActors();
  }
  GridPos heading;
  const bool finished = AdvanceSegment(now, heading);
  const bool host = StepsArmies();
  if (host && heading != m_gridPos && !CanOccupy(heading.x, heading.y, false)) {
    // The army stands still on its segment until the cell ahead is free.
    m_segmentTimeShift = now - m_animStart;
    FollowPath();
    if (m_path.GetCount() == 0 || now < m_waitUntil) ProcessAction();
    return 0;
  }
  SetMovePosition(m_movePosition);
  if (host && heading != m_gridPos) {
    // Once the next cell is reached the army walks on at its normal pace.
    if (m_path.GetCount() == 0) {
      PlayIdleAnimation();
      ProcessAction();
      return 0;
    }
    StartSegment(m_path.PeekNext().x, m_path.PeekNext().y);
    return FollowPath();
  }
  if (!finished) return heading == m_gridPos ? 0 : 1;
  if (!host) {
    PlayIdleAnimation();
    ProcessAction();
    return 0;
  }
  if (m_path.GetCount() > 0) m_path.PopNext();
  return FollowPath();
}

// --- waiting ----------------------------------------------------------------------------------

void cArmyInstance::WaitFor(int32_t ms) {
  Finder().Log("DEBUG: unit%d waiting %d ms", m_id, ms);
  ++m_waitCount;
  const int32_t until = SaturatingSub(Now(), -ms);
  if (until > m_waitUntil) m_waitUntil = until;
}

void cArmyInstance::WaitUntilReleased() {
  Finder().Log("DEBUG: unit%d waiting.", m_id);
  ++m_waitCount;
  m_waitUntil = kReleased;
  m_heldSince = Now();
}

void cArmyInstance::ResetWait() {
  m_waitCount = 0;
  m_waitUntil = SaturatingSub(Now(), 1);
}

void cArmyInstance::EndWait() {
  const int32_t now = Now();
  if (m_waitUntil > now) m_waitUntil = SaturatingSub(now, 1);
}

bool cArmyInstance::ReleaseFromSilentHost(int32_t now) {
  if (StepsArmies() || m_waitUntil != kReleased || SaturatingSub(now, m_heldSince) < kHostSilence) return false;
  // The host's answer was lost or never comes: a client's own army asks again through its
  // order, another's is let go until the host's next step moves it.
  ResetWait();
  if (IsLocallyControlled() && m_orders.GetCount() > 0) {
    // No goal left, so that the order takes the silence for no answer, not for no way.
    m_path.Clear();
    m_path.request.dst = GridPos();
    SetAction(ACTION_IDLE, -1, -1, nullptr);
  }
  return true;
}

bool cArmyInstance::ShouldInterruptIdle(int32_t now) {
  if (ReleaseFromSilentHost(now)) return true;
  if (m_waitCount == 0 || !StepsArmies()) return false;
  bool interrupt = false;
  if (m_action.action == ACTION_MOVE && (m_position[0] != m_movePosition[0] || m_position[1] != m_movePosition[1])) {
    const int16_t x = static_cast<int16_t>(std::floor((m_movePosition[0] + kCell / 2) / kCell));
    const int16_t y = static_cast<int16_t>(std::floor((m_movePosition[1] + kCell / 2) / kCell));
    interrupt = CanOccupy(x, y, false);
  }
  if (!interrupt) interrupt = now >= m_waitUntil;
  if (interrupt && m_waitUntil > now) EndWait();
  return interrupt;
}

// --- paths ------------------------------------------------------------------------------------

PathRequest cArmyInstance::MakePathRequest(bool avoidArmies) const {
  PathRequest r;
  const cMapSystem* map = Map();
  const int16_t w = map->m_width, h = map->m_height;
  r.src = GridPos(m_gridPos.x < 0    ? int16_t(0)
                  : m_gridPos.x >= w ? int16_t(w - 1)
                                     : m_gridPos.x,
                  m_gridPos.y < 0    ? int16_t(0)
                  : m_gridPos.y >= h ? int16_t(h - 1)
                                     : m_gridPos.y);
  const int32_t width = 2 * GetRadius();
  r.width = width < 1 ? 1 : width;
  if (!IsFlyer()) {
    r.canStep = avoidArmies ? &PathRules::CanStepFootprintAvoidingArmies : &PathRules::CanStepFootprint;
    r.cellPassable = &PathRules::CellPassable;
    r.stepCost = &PathRules::StepCostTurning;
  } else {
    r.canStep = avoidArmies ? &PathRules::CanStepOverWaterAvoidingArmies : &PathRules::CanStepOverWater;
    r.cellPassable = &PathRules::CellPassableOverWater;
    r.stepCost = &PathRules::StepCostFlat;
  }
  return r;
}

bool cArmyInstance::RequestPath(GridPos goal, bool share, bool force) {
  if (!force && !IsLocallyControlled()) return false;
  if ((goal.x < 0 && goal.y < 0) || goal == m_gridPos) return false;
  PathRequest r = MakePathRequest(false);
  r.dst = goal;
  r.maxIterations = 1000;
  m_waitCount = 0;
  Finder().Log("DEBUG: unit%d told to move to grid<%d,%d>. clearing and finding path", m_id, goal.x, goal.y);
  m_path.Clear();
  if (r.src == r.dst)
    m_path.request = r;
  else if (!(share && SharePathOfNeighbour(r)))
    Finder().FindPath(r, m_path);
  if (!StepsArmies()) WaitUntilReleased();
  if (cMoveOrder* move = m_path.EndsAtGoal() ? FrontMoveOrder(*this) : nullptr) move->m_cell = m_path.request.dst;
  if (!m_path.IsValid()) {
    Finder().Log("DEBUG: unit%d found invalid path to grid<%d,%d>(ie <%d,%d>) in %d iterations", m_id, goal.x, goal.y,
                 m_path.request.dst.x, m_path.request.dst.y, static_cast<int32_t>(m_path.request.maxIterations));
    WaitFor(100);
    return false;
  }
  Finder().Log("DEBUG: unit%d found a valid path to grid<%d,%d>(ie <%d,%d>) in %d iterations", m_id, goal.x, goal.y,
               m_path.request.dst.x, m_path.request.dst.y, static_cast<int32_t>(m_path.request.maxIterations));
  SendPath();
  m_path.Smooth(Finder(), r);
  m_action.targetCell = m_path.request.dst;
  return true;
}

bool cArmyInstance::SharePathOfNeighbour(const PathRequest& request) {
  const cMapSystem* map = Map();
  if (!IsOnMap()) return false;
  const int32_t half = GetRadius() + 4;
  const int32_t x0 = std::max(0, m_gridPos.x - half), x1 = std::min(map->m_width - 1, m_gridPos.x + half);
  const int32_t y0 = std::max(0, m_gridPos.y - half), y1 = std::min(map->m_height - 1, m_gridPos.y + half);
  const cArmyInstance* leader = nullptr;
  int32_t nearest = INT32_MAX;
  for (int32_t y = y0; y <= y1; ++y)
    for (int32_t x = x0; x <= x1; ++x) {
      const GridPos at(static_cast<int16_t>(x), static_cast<int16_t>(y));
      const cMapGrid* cell = map->GetGrid(at);
      const cArmyInstance* other = cell ? cell->m_army : nullptr;
      if (!other || other == this || other->m_side != m_side || other->m_action.action != ACTION_MOVE ||
          other->m_gridPos != at || !other->m_path.IsValid())
        continue;
      const PathRequest& q = other->m_path.request;
      if (std::abs(q.src.x - request.src.x) > 4 || std::abs(q.src.y - request.src.y) > 4 ||
          std::abs(q.dst.x - request.dst.x) > 4 || std::abs(q.dst.y - request.dst.y) >= 5)
        continue;
      const int32_t d = SquaredDistance(at, m_gridPos);
      if (d <= nearest) {
        nearest = d;
        leader = other;
      }
    }
  if (!leader) return false;
  m_path.Clear();
  m_path.request = request;
  m_path.FollowOffset(leader->m_path, map->m_width, map->m_height);
  // A leader's path that cannot be shifted here leaves the army to search its own.
  return m_path.GetCount() > 0;
}

int32_t cArmyInstance::FollowPath() {
  const int32_t now = Now();
  if (now < m_waitUntil) {
    m_pauseStart = 0;
    if (m_animAction != ACTION_CAUTIOUS_MOVE) PlayIdleAnimation();
    return 0;
  }
  if (m_pauseStart != 0) m_segmentTimeShift += now - m_pauseStart;
  m_pauseStart = 0;
  if (m_path.GetCount() == 0 && !m_path.NeedsRecalc()) return EndOfPath();
  const bool recalc = m_path.NeedsRecalc();
  m_path.currentRecalc = 0;
  const bool atSegmentEnd = m_position[0] == m_segmentEnd[0] && m_position[1] == m_segmentEnd[1];
  const bool gliding = m_animAction == ACTION_MOVE || m_animAction == ACTION_CAUTIOUS_MOVE;
  const bool host = StepsArmies();
  if (m_path.GetCount() > 0 && (!gliding || atSegmentEnd)) {
    // A new segment towards the next waypoint.
    const GridPos next = m_path.PeekNext();
    if (!host) {
      if (MoveToCell(next.x, next.y, 0)) {
        StartSegment(next.x, next.y);
        m_path.PopNext();
      } else {
        WaitUntilReleased();
      }
      return 0;
    }
    GridPos first = next;
    if (next != m_gridPos) {
      cGridIterator line(m_gridPos, next, cGridIterator::kLine);
      const GridPos* cell = line.Next();
      if (cell && *cell == m_gridPos) cell = line.Next();
      first = cell ? *cell : next;
    }
    if (CanOccupy(first.x, first.y, false) || first == m_gridPos) {
      StartSegment(next.x, next.y);
    } else if (NearAMoveTargetWithAnotherMoveBehind()) {
      m_path.Clear();  // the blocked last steps are not worth a detour: the next move takes over
    } else {
      StartCautiousSegment(next.x, next.y);
    }
    return 1;
  }
  if (!host) {
    if (m_path.GetCount() > 0) {
      const GridPos next = m_path.PeekNext();
      if (MoveToCell(next.x, next.y, 0)) StartSegment(next.x, next.y);
      m_path.PopNext();
    }
    WaitUntilReleased();
    return 0;
  }
  // An army sent to attack strikes as soon as its target comes within reach on the way. Only where
  // the army is controlled: its orders are that machine's alone, and the host, which steps every
  // army, would otherwise hold a client's army in an attack that no machine begins for as long as
  // its foe stood within reach, the army standing on its cell under the host's steps.
  if (const cOrder* order = IsLocallyControlled() ? m_orders.Front() : nullptr;
      order && order->m_type == ORDER_ATTACK) {
    const int32_t targetId = order->GetTargetId();
    if (Attack(targetId) > 0) {
      if (cMapObjectActiveInstance* target = cOrder::PresentTarget(targetId)) {
        SetAction(ACTION_ATTACK, -1, -1, target);
        ProcessAction();
        return 0;
      }
    }
  }
  if (recalc && atSegmentEnd && m_gridPos != m_path.request.dst && !m_path.request.dst.IsNone()) {
    const GridPos goal = m_path.request.dst;
    Finder().Log("DEBUG: unit%d recalcing path to %d,%d", m_id, goal.x, goal.y);
    RequestPath(goal, false, !IsLocallyControlled());
    if (m_path.GetCount() == 0) {
      GiveUpMove(false);
      return 0;
    }
    StartSegment(m_path.PeekNext().x, m_path.PeekNext().y);
  }
  const GridPos heading = GetHeadingCell(m_movePosition[0], m_movePosition[1]);
  if (heading == m_gridPos) return 0;
  bool started = false, giveUp = false;
  if (TryEnterCell(heading.x, heading.y, started, giveUp)) {
    if (started) StartSegment(m_path.PeekNext().x, m_path.PeekNext().y);
    m_waitCount = 0;
    return 1;
  }
  if (started) {
    StartSegment(m_path.PeekNext().x, m_path.PeekNext().y);
    return 1;
  }
  if (giveUp || m_waitCount > 10) {
    Finder().Log("DEBUG: unit%d waited too long on %d,%d for grid %d,%d when moving to %d,%d", m_id, m_gridPos.x,
                 m_gridPos.y, heading.x, heading.y, m_path.request.dst.x, m_path.request.dst.y);
    GiveUpMove(true);
    return 0;
  }
  if (now < m_waitUntil) m_pauseStart = now;
  return 0;
}

void cArmyInstance::GiveUpMove(bool) {
  m_path.Clear();
  ResetWait();
  if (cMoveOrder* move = m_path.request.dst.IsNone() ? nullptr : FrontMoveOrder(*this))
    move->m_cell = m_path.request.dst;
  SendStop();
  SetAction(ACTION_IDLE, -1, -1, nullptr);
  ProcessAction();
}

int32_t cArmyInstance::EndOfPath() {
  if (StepsArmies() && !m_requestedGoal.IsNone() && m_requestedGoal != m_gridPos) {
    if (RequestPath(m_requestedGoal, false, false) && m_path.GetCount() > 0) {
      StartSegment(m_path.PeekNext().x, m_path.PeekNext().y);
      return 1;
    }
  }
  Finder().Log("DEBUG: unit%d finished path to %d,%d. now at %d,%d", m_id, m_path.request.dst.x, m_path.request.dst.y,
               m_gridPos.x, m_gridPos.y);
  SendStop();
  if (IsLocallyControlled() && m_gridPos == m_path.request.dst) m_path.request.dst = GridPos();
  SetAction(ACTION_IDLE, -1, -1, nullptr);
  ProcessAction();
  return 0;
}

// --- entering the next cell ---------------------------------------------------------------------

bool cArmyInstance::CanSwapWith(GridPos cell, const cArmyInstance& other, GridPos& swapCell) const {
  if (other.m_gridPos != cell || other.GetHeadingCell(other.m_movePosition[0], other.m_movePosition[1]) != m_gridPos)
    return false;
  swapCell = m_gridPos;
  return true;
}

bool cArmyInstance::TryEnterCell(int16_t x, int16_t y, bool& started, bool& giveUp) {
  started = giveUp = false;
  const int32_t now = Now();
  const int32_t r = GetRadius();
  const cMapSystem* map = Map();
  if (!StepsArmies() || CanOccupy(x, y, false)) {
    if (!CanOccupy(x, y, false)) return false;
    SendPathTick(x, y);
    if (!MoveToCell(x, y, 0)) return false;
    m_waitCount = 0;
    return true;
  }
  // What stands in the way: the nearest other army within the footprint, when armies are all.
  GridPos blockerCell(x, y);
  cArmyInstance* blocker = nullptr;
  if (CanOccupy(x, y, true)) {
    for (int32_t j = y - r; j <= y + r && !blocker; ++j)
      for (int32_t i = x - r; i <= x + r; ++i) {
        const cMapGrid* cell = map->GetGrid(static_cast<int16_t>(i), static_cast<int16_t>(j));
        if (!cell || !cell->m_army || cell->m_army == this) continue;
        if ((i - x) * (i - x) + (j - y) * (j - y) > r * r) continue;
        blocker = cell->m_army;
        blockerCell = GridPos(static_cast<int16_t>(i), static_cast<int16_t>(j));
        break;
      }
  }
  const cGameScenarioData* scenario = cGameScenarioData::GetInstance();
  auto allied = [&](const cArmyInstance& other) {
    return other.m_side == m_side || (scenario && scenario->AreAllied(other.m_side, m_side));
  };
  if (blocker && allied(*blocker) && blocker->m_action.action == ACTION_MOVE) {
    // A walker and a flyer pass through each other.
    const bool passes = blocker->IsFlyer() != IsFlyer();
    if (passes) {
      Finder().Log("DEBUG: unit%d Waiting for unit %d to go around%s", m_id, blocker->m_id, ".");
      if (GridPos(x, y) != m_path.PeekNext() && MoveToCell(x, y, 2)) {
        m_waitCount = 0;
        return true;
      }
    }
    // Two movers head to head, one of them already waiting, change places.
    GridPos swapCell;
    if (IsWaiting(*blocker, now) && CanSwapWith(GridPos(x, y), *blocker, swapCell) && MoveToCell(x, y, 1)) {
      blocker->MoveToCell(swapCell.x, swapCell.y, 1);
      m_waitCount = 0;
      return true;
    }
    if (passes && m_waitCount < 10) {
      WaitFor(m_waitCount >= 9 ? 500 : 10);
      return false;
    }
  }
  if (FindAlternateSegment()) {
    started = true;
    // An army that had set off towards the blocked cell first goes back to its cell's centre.
    const bool atCentre = m_position[0] == static_cast<float>(m_gridPos.x * kCell) &&
                          m_position[1] == static_cast<float>(m_gridPos.y * kCell);
    if (!atCentre && m_path.PeekNext() != m_gridPos) m_path.Append(m_gridPos, 0);
    return false;
  }
  const cMapGrid* cell = map->GetGrid(blockerCell);
  cArmyInstance* other = cell && cell->m_army != this ? cell->m_army : nullptr;
  if (other && allied(*other) && other->m_action.action == ACTION_MOVE && other->m_path.GetCount() > 0 &&
      other->m_waitUntil <= now && other->m_id < m_id && m_waitCount < 5) {
    const cMapGrid* next = map->GetGrid(other->m_path.PeekNext());
    if (!next || next->m_army != this) {
      Finder().Log("DEBUG: Unit %d is waiting for unit %d to move%s", m_id, other->m_id, ".");
      WaitFor(100);
      return false;
    }
  }
  if (other && other->m_action.action == ACTION_IDLE && other->m_side == m_side && other->m_waitUntil <= now &&
      m_waitCount < 10) {
    Finder().Log(
        "DEBUG: AI: unit%d: Grid %d,%d blocked. Couldnt find alternate path segment: a friendly unit is "
        "blocking us...",
        m_id, x, y);
    WaitFor(600);
    return false;
  }
  if (!cell || cell->m_building || cell->m_blockerCount > 0) {
    // A fixed obstacle, or the edge of the map: waited for once, then the move is given up.
    if (m_waitCount == 0) {
      WaitFor(10);
    } else {
      m_waitCount += 10;
      giveUp = true;
    }
    return false;
  }
  Finder().Log("DEBUG: AI: unit%d: Grid %d,%d blocked. Couldnt find alternate path segment. Finding new path", m_id, x,
               y);
  m_path.Clear();
  m_path.request.dst = GridPos();
  WaitFor(2000);
  return false;
}

bool cArmyInstance::FindAlternateSegment() {
  cMapSystem* map = Map();
  if (!IsOnMap()) return false;
  const int16_t r = GetRadius();
  const GridPos dst = m_path.request.dst;
  const int32_t count = m_path.GetCount();
  // Near the goal the way round leads to the goal itself (or beside it); farther off to a free
  // cell a little way along the path, looked for from the farthest of the next 19 waypoints.
  GridPos target;
  const cMapObjectActiveInstance* goalBuilding = nullptr;
  if ((!dst.IsNone() && SquaredDistance(m_gridPos, dst) <= 10 * 10) || (count < 20 && m_path.EndsAtGoal())) {
    target = dst;
    if (const cOrder* order = m_orders.Front()) {
      if (order->m_type == ORDER_ATTACK) {
        if (cMapObjectActiveInstance* goal = cOrder::PresentTarget(order->GetTargetId())) {
          const GridPos approach = goal->FindApproachCell(m_gridPos, r, goal->GetRadius() + 4, 0, this);
          if (!approach.IsNone()) target = approach;
          if (goal->m_activeKind == KIND_BUILDING) goalBuilding = goal;
        }
      } else if (order->m_type != ORDER_GARRISON) {
        map->FindFreeGrid(&target, dst, r, 20, this, m_gridPos);
      }
    }
  } else if (count > 0) {
    const int32_t farthest = std::min(count - 1, 19);
    for (int32_t i = farthest; i >= 1 && target.IsNone(); --i) {
      GridPos free;
      map->GetFreeLocation(&free, m_path.At(i).cell, r, i);
      if (!free.IsNone() && CanOccupy(free.x, free.y, false) && SquaredDistance(free, m_gridPos) <= 20 * 20)
        target = free;
    }
    if (target.IsNone()) map->FindFreeGrid(&target, m_path.At(farthest).cell, r, 10, this, m_gridPos);
  }
  if (target.IsNone() || target == m_gridPos) return false;

  PathRequest q = m_path.request;
  q.src = m_gridPos;
  q.dst = target;
  q.width = r > 0 ? 2 * r : 1;
  q.goalRadius = 0;
  q.canStep = IsFlyer() ? &PathRules::CanStepOverWaterAvoidingArmies : &PathRules::CanStepFootprintAvoidingArmies;
  q.maxIterations = 100;
  if (goalBuilding) {
    q.heuristic = &PathRules::SquaredDistanceToBuilding;
    // The goal is the building's nearest cell on the way from the target to its own cell.
    const GridPos home = goalBuilding->m_gridPos;
    for (int32_t guard = 0; q.dst != home && guard < 4096; ++guard) {
      const cMapGrid* cell = map->GetGrid(q.dst);
      if (cell && static_cast<const cMapObjectActiveInstance*>(cell->m_building) == goalBuilding) break;
      if (std::abs(home.y - q.dst.y) > std::abs(home.x - q.dst.x))
        q.dst.y = static_cast<int16_t>(q.dst.y + Sign(home.y - q.dst.y));
      else
        q.dst.x = static_cast<int16_t>(q.dst.x + Sign(home.x - q.dst.x));
    }
  }
  GridPath detour;
  Finder().FindPath(q, detour);
  bool ok = detour.IsValid() && CanOccupy(detour.At(0).cell.x, detour.At(0).cell.y, false);
  // A way round that brings the army no nearer its target only moves the jam.
  if (ok && !goalBuilding)
    ok = SquaredDistance(target, detour.At(detour.GetCount() - 1).cell) < SquaredDistance(target, m_gridPos);
  if (!ok) {
    Finder().Log("DEBUG: unit%d couldn't find alternate path (%d,%d) to (%d,%d) in %d iterations", m_id, q.src.x,
                 q.src.y, q.dst.x, q.dst.y, static_cast<int32_t>(detour.request.maxIterations));
    return false;
  }
  const uint32_t iterations = detour.request.maxIterations;
  detour.At(detour.GetCount() - 1).recalc = 1;
  detour.request = m_path.request;
  if (cMoveOrder* move = m_path.EndsAtGoal() ? FrontMoveOrder(*this) : nullptr) move->m_cell = m_path.request.dst;
  m_path = detour;
  SendPath();
  Finder().Log("DEBUG: unit%d found alternate path (%d,%d) to (%d,%d) in %d iterations", m_id, q.src.x, q.src.y,
               q.dst.x, q.dst.y, static_cast<int32_t>(iterations));
  return true;
}

void cArmyInstance::MoveStraightTo(int16_t x, int16_t y) {
  GridPath path;
  path.request = MakePathRequest(false);
  path.request.dst = GridPos(x, y);
  // Stored last waypoint first: from the goal back towards the army, diagonal steps first.
  GridPos at(x, y);
  while (at != m_gridPos && IsOnMap()) {
    if (!path.Append(at, 0)) break;
    at = GridPos(static_cast<int16_t>(at.x + Sign(m_gridPos.x - at.x)),
                 static_cast<int16_t>(at.y + Sign(m_gridPos.y - at.y)));
  }
  const uint8_t recalc = m_path.currentRecalc;
  m_path = path;
  m_path.currentRecalc = recalc;
  bool started = false, giveUp = false;
  if (m_path.IsValid() && TryEnterCell(m_path.PeekNext().x, m_path.PeekNext().y, started, giveUp))
    StartSegment(m_path.PeekNext().x, m_path.PeekNext().y);
}

// --- the host's word on a client, and a client's request on the host ---------------------------

void cArmyInstance::InstallHostPath(GridPos at, const GridPath& path, int32_t time) {
  SettleSwingOnHostsWord(time);
  if (IsOnMap()) MoveToCell(at.x, at.y, 0);
  const PathRequest own = m_path.request;
  m_path = path;
  if (m_side == cGameMode::Get().GetLocalSide()) {
    // The player's own goal stays; a path that stops short asks again at its end.
    m_path.request = own;
    if (!m_path.EndsAtGoal() && m_path.GetCount() > 1) m_path.At(m_path.GetCount() - 1).recalc = 1;
  }
  WaitUntilReleased();
}

// The host's path, step or stop gave up the swing the army made there at `time`: here it ends as
// it ended there, struck or not, whichever of the two clocks ran ahead. So it does on the machine
// whose player the army is: the host may have given the swing up before its strike, or after it
// where this machine's walk took the swing's place first. Over, it plays no more of its moments;
// an army the host moves for another machine idles until the host's steps move it.
void cArmyInstance::SettleSwingOnHostsWord(int32_t time) {
  if (m_animAction != ACTION_ATTACK || time < 0 || m_swingBegan > time) return;
  SettleSwingAt(time);
  m_animAction = ACTION_NONE;
  if (IsLocallyControlled()) return;
  SetAction(ACTION_IDLE, -1, -1, nullptr);
  ProcessAction();
}

// Two armies that change places on the host each step onto the other's cell in one tick, and
// here the word of each finds its cell still held by the other: taken one at a time, both would
// be refused for good. The second word finds the first army's refused wish to be its own cell,
// and the two change places as on the host, each claim taking the whole of its cell.
bool cArmyInstance::TakeHeldCell(GridPos cell) {
  const cMapGrid* grid = Map()->GetGrid(cell);
  cArmyInstance* holder = grid ? grid->m_army : nullptr;
  if (!IsOnMap() || !holder || holder == this || holder->m_refusedHostCell != m_gridPos) {
    m_refusedHostCell = cell;
    return false;
  }
  const GridPos mine = m_gridPos;
  MoveToCell(cell.x, cell.y, 1);
  holder->MoveToCell(mine.x, mine.y, 1);
  holder->m_refusedHostCell = GridPos();
  m_refusedHostCell = GridPos();
  return true;
}

void cArmyInstance::TakePathTick(GridPos to, int32_t time) {
  SettleSwingOnHostsWord(time);
  if (m_path.GetCount() > 0) {
    m_refusedHostCell = GridPos();
    m_path.At(0).cell = to;
    ForceToCell(to.x, to.y);
    ResetWait();
    FollowPath();
  } else if (MoveToCell(to.x, to.y, 0) || TakeHeldCell(to)) {
    m_refusedHostCell = GridPos();
    StartSegment(to.x, to.y);
  }
}

void cArmyInstance::TakeStop(GridPos cell, int32_t time) {
  SettleSwingOnHostsWord(time);
  if (IsOnMap() && m_gridPos != cell && m_garrisonBuildingId == kNoInstance && !MoveToCell(cell.x, cell.y, 0))
    TakeHeldCell(cell);
  if (m_gridPos == cell) m_refusedHostCell = GridPos();
  // A stop that comes before the last glide ends leaves the army on its cell, not short of it.
  if (IsOnMap() && m_gridPos == cell && m_segmentEnd[0] == static_cast<float>(cell.x * kCell) &&
      m_segmentEnd[1] == static_cast<float>(cell.y * kCell))
    SetMovePosition(m_segmentEnd);
  m_path.Clear();
  SetAction(ACTION_IDLE, -1, -1, nullptr);
  ProcessAction();
}

bool cArmyInstance::CanWalkProposedPath(const GridPath& proposed) const {
  const int32_t n = proposed.GetCount();
  if (n == 0 || !IsOnMap()) return false;
  const GridPos start = proposed.At(0).cell;
  if (std::abs(start.x - m_gridPos.x) > 1 || std::abs(start.y - m_gridPos.y) > 1) return false;
  for (int32_t i = 0; i < n; ++i) {
    const GridPos at = proposed.At(i).cell;
    if (at != m_gridPos && !CanOccupy(at.x, at.y, true)) return false;
  }
  return true;
}

bool cArmyInstance::AcceptPathRequest(const GridPath& proposed, GridPos goal) {
  PathRequest q = MakePathRequest(false);
  q.dst = goal;
  q.maxIterations = 1000;
  GridPath found;
  Finder().FindPath(q, found);
  // The host's own search wins when it leads somewhere the army can go; a client's path only
  // stands in when the host finds none, and is stepped with the same tests as any other.
  const bool own =
      found.GetCount() > 0 && found.GetCount() < 201 && CanOccupy(found.At(0).cell.x, found.At(0).cell.y, true);
  // A client's path through walls or from elsewhere would carry the army where it cannot go.
  if (!own && !CanWalkProposedPath(proposed)) return false;
  m_requestedGoal = goal;
  if (own) {
    found.At(found.GetCount() - 1).recalc = 1;
    m_path = found;
  } else {
    m_path = proposed;
    q.dst = proposed.request.dst;
    m_path.request = q;
  }
  SendPath();
  if (m_path.GetCount() > 0 && m_path.PeekNext() == m_gridPos) m_path.PopNext();
  ResetWait();
  // The walk takes the place of a swing the army makes: the swing ends as of now, the time the
  // path carries, so that every machine ends it alike, struck when its moment has come. Its blow
  // lands on no one: the player sent the army elsewhere.
  GiveUpSwingAt(Now());
  SetAction(ACTION_MOVE, m_path.request.dst.x, m_path.request.dst.y, nullptr);
  ProcessAction();
  // The client's player chose this walk: the army's own AI leaves it be for a while.
  m_unitAI.SetThinkDelay(4000);
  return true;
}
