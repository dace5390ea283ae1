// The movements the unit AI chooses by itself: a retreating unit's flight and a neutral
// creature's stroll.
#include <cmath>
#include <cstdint>

#include "Game/AI/cUnitAI.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cListManager.h"
#include "Platform/win32/CRuntime.h"

namespace {

constexpr float kFlight = 12.0f;

const cMapObjectActiveInstance* FindObject(InstanceId id) {
  return cActiveObjectInstanceManager::GetInstance()->GetObject(id);
}

// The direction scaled to 12 cells, each component cut toward zero; (1, 0) for no direction.
GridPos Step(int32_t dx, int32_t dy) {
  if (dx == 0 && dy == 0) dx = 1;
  const float length = std::sqrt(float(dx * dx + dy * dy));
  return GridPos(int16_t(float(dx) * kFlight / length), int16_t(float(dy) * kFlight / length));
}

GridPos Clamped(int32_t x, int32_t y, const cMapSystem& map) {
  x = x < 0 ? 0 : x >= map.m_width ? map.m_width - 1 : x;
  y = y < 0 ? 0 : y >= map.m_height ? map.m_height - 1 : y;
  return GridPos(int16_t(x), int16_t(y));
}

// A coordinate pushed over the edge slides along it: to the threat's line ± h near a corner, else
// by the overshoot away from the unit's own line.
int32_t Slide(int32_t c, int32_t overshoot, int32_t threat, int32_t own, int32_t size, int32_t h) {
  if (c < h && threat < h) return threat + h;
  if (c >= size - h && threat >= size - h) return threat - h;
  return c < own ? c - overshoot : c + overshoot;
}

// How near the threat comes to the straight run from p to k, squared.
int64_t ClosestApproach(GridPos p, GridPos k, GridPos q) {
  const int64_t vx = k.x - p.x, vy = k.y - p.y, wx = q.x - p.x, wy = q.y - p.y;
  const int64_t m = wx * vx + wy * vy, n = vx * vx + vy * vy;
  if (m <= 0) return wx * wx + wy * wy;
  if (m < n) {
    const int64_t cross = wx * vy - wy * vx;
    // Rounded to the nearest whole number, halves away from zero.
    return (cross * cross + n / 2) / n;
  }
  const int64_t ex = q.x - k.x, ey = q.y - k.y;
  return ex * ex + ey * ey;
}

}  // namespace

bool cUnitAI::Retreat(InstanceId threatId, const VectorDynArray<int32_t>& friends) {
  cArmyInstance* const army = m_owner;
  const cMapObjectActiveInstance* threat = FindObject(threatId);
  const cMapSystem* map = cArmyInstance::Map();
  if (!threat || !map || !army->IsOnMap()) return false;
  const GridPos p = army->m_gridPos, q = threat->m_gridPos;
  GridPos candidates[3];
  bool present[3] = {false, false, false};

  // Behind the nearest friend, seen from the threat.
  if (!friends.empty())
    if (const cMapObjectActiveInstance* f = FindObject(friends[0])) {
      const GridPos r = f->m_gridPos, d = Step(r.x - q.x, r.y - q.y);
      candidates[0] = Clamped(r.x + d.x, r.y + d.y, *map);
      present[0] = true;
    }
  // The nearest own building.
  {
    cListIterator it;
    it.Init(cListManager::LIST_SIDE, 2, army->m_side);
    int32_t best = INT32_MAX;
    for (cMapObjectActiveInstance* b = it.First(); b; b = it.Next()) {
      const int32_t d2 = GetGridDistanceSquared(&b->m_gridPos, &p);
      if (d2 < best) {
        best = d2;
        candidates[1] = b->m_gridPos;
        present[1] = true;
      }
    }
  }
  // Straight away from the threat, sliding along an edge it runs into.
  {
    const GridPos d = Step(p.x - q.x, p.y - q.y);
    int32_t cx = p.x + d.x, cy = p.y + d.y, ox = 0, oy = 0;
    const int32_t h = threat->m_stats.m_vision[cObjectStats::FINAL] + 2;
    if (cx < 0) ox = -cx, cx = 0;
    if (cx >= map->m_width) ox = cx - map->m_width + 1, cx = map->m_width - 1;
    if (cy < 0) oy = -cy, cy = 0;
    if (cy >= map->m_height) oy = cy - map->m_height + 1, cy = map->m_height - 1;
    if (oy != 0) cx = Slide(cx, oy, q.x, p.x, map->m_width, h);
    if (ox != 0) cy = Slide(cy, ox, q.y, p.y, map->m_height, h);
    candidates[2] = Clamped(cx, cy, *map);
    present[2] = true;
  }

  int64_t best = -1;
  GridPos chosen;
  for (int i = 0; i < 3; ++i) {
    if (!present[i]) continue;
    const int64_t value = ClosestApproach(p, candidates[i], q);
    if (value > best) {
      best = value;
      chosen = candidates[i];
    }
  }
  if (best < 1) return false;
  army->QueueMoveOrder(chosen.x, chosen.y, cOrderQueue::ADD_REPLACE, false, true);
  return true;
}

void cUnitAI::Wander() {
  cArmyInstance* const army = m_owner;
  const cMapSystem* map = cArmyInstance::Map();
  if (!map || !army->IsOnMap()) return;
  const GridPos p = army->m_gridPos;
  if (army->m_orders.GetCount() == 0) army->QueueGuardAreaOrder(p.Packed(), cOrderQueue::ADD_FRONT, false, false);
  const int32_t action = army->GetAction().action;
  const cOrder* first = army->m_orders.Front();
  if ((action != ACTION_IDLE && action != ACTION_IDLE_B && action != ACTION_IDLE_C) || !first ||
      first->m_type != ORDER_GUARD_AREA)
    return;
  // A wander radius no larger than the creature leaves it no room to stroll.
  const int32_t room = int32_t(army->m_guardRadius) - army->GetRadius();
  if (room <= 0) return;
  const GridPos centre = static_cast<const cCellOrder*>(first)->m_cell;
  const int32_t distance = crt::rand() % room;
  const float angle = float(crt::rand() % 360) * float(M_PI) / 180.0f;
  const GridPos point = Clamped(int16_t(float(centre.x) + float(distance) * std::cos(angle)),
                                int16_t(float(centre.y) + float(distance) * std::sin(angle)), *map);
  if (point == p) return;
  GridPos free;
  map->GetFreeLocation(&free, point, army->GetRadius(), 10);
  if (!free.IsNone()) army->QueueMoveOrder(free.x, free.y, cOrderQueue::ADD_FRONT, false, true);
}
