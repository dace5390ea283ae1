#include "Game/Armies/UnitMovementUtils.h"

#include <algorithm>
#include <cmath>

#include "Game/Armies/UnitGroupManager.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/GameData/cMapObjectActive.h"
#include "Game/Map/cMapGrid.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Objects/cListManager.h"
#include "Game/Scenario/GameMode.h"

namespace {

constexpr float kHalfPi = 1.5707963267948966f;
constexpr float kMaxCells = 2.5f;
constexpr float kWorldPerCell = 60.0f;

// A size that is not a finite positive number counts as nothing, so the placement loops end.
float CellsOf(float worldRadius) {
  if (!std::isfinite(worldRadius) || worldRadius <= 0.0f) return 0.0f;
  return std::min(worldRadius / kWorldPerCell, kMaxCells);
}

struct Frame {
  float cx = 0, cy = 0;      // the group's centre (integer means)
  float width = 0;           // W
  float phi = 0;             // the formation's angle
  float latX = 0, latY = 0;  // the lateral axis
  int lo = 0, hi = 0;
};

Frame MakeFrame(int16_t tx, int16_t ty, int n, const UnitMovementUtils::Member* m, float* r) {
  Frame f;
  int32_t sx = 0, sy = 0;
  float sum = 0.0f;
  for (int i = 0; i < n; ++i) {
    sx += m[i].cellX;
    sy += m[i].cellY;
    r[i] = CellsOf(m[i].size);
    sum += (2.0f * r[i]) * (2.0f * r[i]);
  }
  f.cx = static_cast<float>(sx / n);
  f.cy = static_cast<float>(sy / n);
  f.width = std::sqrt(sum) + 2.0f;
  f.phi = std::atan2(static_cast<float>(ty) - f.cy, static_cast<float>(tx) - f.cx) + kHalfPi;
  f.latX = std::cos(f.phi);
  f.latY = std::sin(f.phi);
  f.lo = static_cast<int>(-f.width / 2.0f);
  f.hi = static_cast<int>(f.width / 2.0f);
  return f;
}

// Largest key first; equal keys keep their order. In place: a formation allocates nothing.
void SortByKey(UnitMovementUtils::Member* m, int n) {
  for (int i = 1; i < n; ++i) {
    const UnitMovementUtils::Member moving = m[i];
    int j = i;
    for (; j > 0 && m[j - 1].key < moving.key; --j) m[j] = m[j - 1];
    m[j] = moving;
  }
}

void Rotate(float x, float y, float angle, float* ox, float* oy) {
  UnitMovementUtils::RotatePoint(x, y, angle, 0.0f, 0.0f, ox, oy);
}

// The placed slots live with their members, so a swap moves all three.
struct Slots {
  UnitMovementUtils::Member* m;
  float* r;
  float* x;
  float* y;
  void Swap(int a, int b) {
    std::swap(m[a], m[b]);
    std::swap(r[a], r[b]);
    std::swap(x[a], x[b]);
    std::swap(y[a], y[b]);
  }
  bool Collides(float px, float py, float pr, int from, int to) const {
    for (int k = from; k < to; ++k)
      if (std::hypot(px - x[k], py - y[k]) < r[k] + pr) return true;
    return false;
  }
};

// The formation's rows, filled one at a time from the middle outwards: slot a walks to the
// right and slot b to the left, each taking the unplaced army of the current run that the slot
// suits best, until both run off the row's width or neither finds a place.
struct FormationRows {
  UnitMovementUtils::Member* m;
  float* r;
  float* sx;
  float* sy;
  Slots slots;
  const Frame& f;
  float target[2];
  float shift;
  int n;
  bool group;
  int row = 0, a = 0, b = 0, rowLimit = 0, rowFirst = 0, window = 0, i = 0;
  int runEnd;

  FormationRows(UnitMovementUtils::Member* members, float* radii, float* slotX, float* slotY, const Frame& frame,
                int16_t tx, int16_t ty, float shiftBy, int count, bool grouped)
      : m(members),
        r(radii),
        sx(slotX),
        sy(slotY),
        slots{members, radii, slotX, slotY},
        f(frame),
        target{static_cast<float>(tx), static_cast<float>(ty)},
        shift(shiftBy),
        n(count),
        group(grouped),
        runEnd(grouped ? 0 : count) {}

  float Score(int k, float px, float py) const {
    const float dx = m[k].cellX - px, dy = m[k].cellY - py;
    return std::hypot(dx, dy) + std::fabs(dx * f.latX + dy * f.latY);
  }
  void AfterPlaced(int k) {
    slots.Swap(k, i);
    rowLimit = std::min(rowLimit, static_cast<int>(sy[i] + r[i]));
    ++i;
  }

  void Fill() {
    while (i < n) {
      float pax, pay, pbx, pby;
      Rotate(static_cast<float>(a), static_cast<float>(row) - shift, f.phi, &pax, &pay);
      Rotate(static_cast<float>(b), static_cast<float>(row) - shift, f.phi, &pbx, &pby);
      pax += target[0], pay += target[1], pbx += target[0], pby += target[1];
      // Grouped, the armies are taken one run of a type at a time.
      if (group && runEnd <= i) {
        runEnd = i + 1;
        while (runEnd < n && m[runEnd].type == m[i].type) ++runEnd;
      }
      int ca = -1, cb = -1;
      Choose(pax, pay, pbx, pby, &ca, &cb);
      bool placed = false;
      if (ca != -1) placed = PlaceRightward(ca, &cb);
      if (cb != -1 && PlaceLeftward(cb)) placed = true;
      if (((a > f.hi && b < f.lo) || !placed) && i < n) NextRow();
    }
  }

  // Each slot's best army of the run; when both want the same one, or share a place, the
  // better score keeps it.
  void Choose(float pax, float pay, float pbx, float pby, int* ca, int* cb) const {
    float sa = 0.0f, sb = 0.0f;
    for (int k = i; k < runEnd; ++k) {
      if (a <= f.hi) {
        const float s = Score(k, pax, pay);
        if (*ca == -1 || s < sa) *ca = k, sa = s;
      }
      if (b >= f.lo) {
        const float s = Score(k, pbx, pby);
        if (*cb == -1 || s < sb) *cb = k, sb = s;
      }
    }
    if (*ca != -1 && *cb != -1 && (*ca == *cb || a == b)) {
      if (sb < sa)
        *ca = -1;
      else
        *cb = -1;
    }
  }

  // Slot a's army goes to the first free place rightwards, further back when the row is taken.
  bool PlaceRightward(int ca, int* cb) {
    const float rr = r[ca];
    float x = static_cast<float>(a), y = static_cast<float>(row);
    int extra = 0;
    while (slots.Collides(x, y, rr, window, i)) {
      if (x - a <= extra + rr + 2 && x + rr <= f.hi + extra) {
        x += 1.0f;
      } else {
        x = static_cast<float>(a);
        y += 1.0f;
        extra = static_cast<int>((y - row) / 2);
      }
    }
    sx[ca] = x, sy[ca] = y;
    if (b == a) b = std::min(b, static_cast<int>(x)) - 1;
    a = std::max(a, static_cast<int>(x)) + 1;
    // The army at i takes the freed place; when it is slot b's choice, that goes with it.
    if (*cb == i) *cb = ca;
    AfterPlaced(ca);
    return true;
  }

  // Slot b's army goes leftwards likewise, but gives up once it would stand too far back.
  bool PlaceLeftward(int cb) {
    const float rr = r[cb];
    float x = static_cast<float>(b), y = static_cast<float>(row);
    int extra = 0;
    for (;;) {
      if (y - row > rr + 6) return false;
      if (!slots.Collides(x, y, rr, window, i)) break;
      if (b - x <= extra + rr + 2 && x - rr >= f.lo - extra) {
        x -= 1.0f;
      } else {
        x = static_cast<float>(b);
        y += 1.0f;
        extra = static_cast<int>((y - row) / 2);
      }
    }
    sx[cb] = x, sy[cb] = y;
    b = std::min(b, static_cast<int>(x)) - 1;
    AfterPlaced(cb);
    return true;
  }

  void NextRow() {
    row = std::max(row, rowLimit) + 1;
    a = b = 0;
    rowLimit = row + 4;
    rowFirst = i;
    while (window < i && sy[window] + r[window] < row - 2) ++window;
  }

  // The last row keeps the armies' own lateral order, spread evenly when it would not fit.
  void SettleLastRow() {
    const int last = n - rowFirst;
    float lateral[UnitMovementUtils::kMaxArmies];
    bool fits = true;
    for (int k = rowFirst; k < n; ++k) {
      lateral[k] = (m[k].cellX - target[0]) * f.latX + (m[k].cellY - target[1]) * f.latY;
      if (lateral[k] < f.lo - 0.5f || lateral[k] > f.hi + 0.5f) fits = false;
    }
    if (fits) {
      for (int k = rowFirst; k < n; ++k) sx[k] = lateral[k], sy[k] = static_cast<float>(row);
    } else {
      for (int k = rowFirst; k < n; ++k) {
        int least = k;
        for (int j = k + 1; j < n; ++j)
          if (lateral[j] < lateral[least]) least = j;
        slots.Swap(k, least);
        std::swap(lateral[k], lateral[least]);
      }
      for (int k = rowFirst; k < n; ++k) {
        sx[k] = static_cast<float>(f.lo + ((k - rowFirst) * (f.hi - f.lo + 1)) / last);
        sy[k] = static_cast<float>(row);
      }
    }
    // Each of its armies steps back from any placed one it would overlap.
    for (int k = rowFirst; k < n; ++k)
      for (int j = window; j < k; ++j) {
        const float q = (r[j] + r[k]) * (r[j] + r[k]) - (sx[k] - sx[j]) * (sx[k] - sx[j]);
        if (q > 0.0f) sy[k] = std::max(sy[k], sy[j] + std::ceil(std::sqrt(q)));
      }
  }

  void WriteCells(UnitMovementUtils::Cell* out) const {
    for (int k = 0; k < n; ++k) {
      float wx, wy;
      Rotate(sx[k], sy[k], f.phi, &wx, &wy);
      out[k].x = static_cast<int16_t>(static_cast<int32_t>(target[0] + wx + 0.5f));
      out[k].y = static_cast<int16_t>(static_cast<int32_t>(target[1] + wy + 0.5f));
    }
  }
};

}  // namespace

void UnitMovementUtils::RotatePoint(float x, float y, float angle, float cx, float cy, float* outX, float* outY) {
  const float c = std::cos(angle), s = std::sin(angle);
  *outX = cx + (x - cx) * c - (y - cy) * s;
  *outY = cy + (x - cx) * s + (y - cy) * c;
}

int32_t UnitMovementUtils::FormationKey(const cArmyInstance* army) {
  const cMapObjectActive* type = army->m_type;
  const int32_t range = type ? type->m_stats.m_range : 0;
  const int32_t speed = type ? type->m_stats.m_walkspeed : 0;
  const int32_t a = army->CanAttack() ? -range : -50;
  return ((a * 25 + speed) * 4 - army->GetRadius()) * 10000 - army->m_typeId;
}

int32_t UnitMovementUtils::StagedKey(const cArmyInstance* army) {
  const cObjectStats& s = army->m_stats;
  // The body the rules give the army, not the figure as drawn.
  const float body = army->GetBodyRadius();
  const float radius = std::isfinite(body) ? body : 0.0f;
  // The computer player's own weighting of the army is not kept by its unit AI: it adds nothing.
  return 10 * s.m_combat[1] + s.m_maxLife[1] + 50 * s.m_moveSpeed[1] - 300 * s.m_range[1] +
         static_cast<int32_t>(radius * 100.0f / kWorldPerCell);
}

UnitMovementUtils::Member UnitMovementUtils::MemberOf(const cArmyInstance* army, int index, int32_t key) {
  Member m;
  m.cellX = army->m_gridPos.x;
  m.cellY = army->m_gridPos.y;
  m.type = army->m_typeId;
  m.size = army->GetBodyRadius();
  m.key = key;
  m.index = index;
  return m;
}

void UnitMovementUtils::Permute(int count, cArmyInstance** armies, const Member* members) {
  cArmyInstance* before[kMaxArmies];
  std::copy(armies, armies + count, before);
  for (int i = 0; i < count; ++i) armies[i] = before[members[i].index];
}

int UnitMovementUtils::GetSelectedUnits(cArmyInstance** out) {
  const int16_t local = cGameMode::Get().GetLocalSide();
  int n = 0;
  const cMapSystem* map = cMapSystem::GetInstance();
  if (map->m_selectedBuilding == -1) {
    cListIterator it;
    it.Init(cListManager::LIST_SELECTION, 1, -1);
    for (cMapObjectActiveInstance* o = it.First(); o && n < kMaxArmies; o = it.Next())
      if (o->m_activeKind == KIND_ARMY && o->m_side == local) out[n++] = static_cast<cArmyInstance*>(o);
    return n;
  }
  const cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  const cBuildingInstance* building = dynamic_cast<const cBuildingInstance*>(table->GetObject(map->m_selectedBuilding));
  if (!building || building->m_side != local) return 0;
  const UnitGroup* group = UnitGroupManager::GetInstance()->GetGroup(building->m_garrisonGroup);
  if (!group) return 0;
  for (int16_t i = 0; i < group->GetCount() && n < kMaxArmies; ++i)
    if (cArmyInstance* army = group->GetUnit(i)) out[n++] = army;
  return n;
}

bool UnitMovementUtils::AllSameType(int count, cArmyInstance* const* armies) {
  if (count < 1) return false;
  for (int i = 1; i < count; ++i)
    if (armies[i]->m_typeId != armies[0]->m_typeId) return false;
  return true;
}

void UnitMovementUtils::SortForFormation(int count, cArmyInstance** armies) {
  count = std::min<int>(count, kMaxArmies);
  std::sort(armies, armies + count,
            [](const cArmyInstance* a, const cArmyInstance* b) { return FormationKey(a) > FormationKey(b); });
}

void UnitMovementUtils::ComputeFormation(int16_t tx, int16_t ty, int count, cArmyInstance** armies, Cell* out,
                                         bool group) {
  count = std::min<int>(count, kMaxArmies);
  Member members[kMaxArmies];
  for (int i = 0; i < count; ++i) members[i] = MemberOf(armies[i], i, group ? FormationKey(armies[i]) : 0);
  ComputeFormation(tx, ty, count, members, out, group);
  Permute(count, armies, members);
}

void UnitMovementUtils::ComputeFormation(int16_t tx, int16_t ty, int n, Member* m, Cell* out, bool group) {
  n = std::min<int>(n, kMaxArmies);
  if (n <= 0) return;
  if (group) SortByKey(m, n);
  float r[kMaxArmies], sx[kMaxArmies] = {}, sy[kMaxArmies] = {};
  const Frame f = MakeFrame(tx, ty, n, m, r);
  const float dist = std::hypot(static_cast<float>(tx) - f.cx, static_cast<float>(ty) - f.cy);
  const float nearD = 1.414f * f.width + 2.0f, farD = 4.0f * f.width + 8.0f;
  // The shift moves only the points armies are chosen by, never the destinations.
  const float shift = dist < nearD ? nearD : (dist > farD ? farD - dist : 0.0f);
  FormationRows rows(m, r, sx, sy, f, tx, ty, shift, n, group);
  rows.Fill();
  rows.SettleLastRow();
  rows.WriteCells(out);
}

void UnitMovementUtils::ComputeStagedFormation(int16_t tx, int16_t ty, int count, cArmyInstance** armies, Cell* final,
                                               Cell* staging) {
  count = std::min<int>(count, kMaxArmies);
  Member members[kMaxArmies];
  for (int i = 0; i < count; ++i) members[i] = MemberOf(armies[i], i, StagedKey(armies[i]));
  ComputeStagedFormation(tx, ty, count, members, final, staging);
  Permute(count, armies, members);
  // Staging cells the map holds blocked (and no army stands on) fall back to the final ones.
  const cMapSystem* map = cMapSystem::GetInstance();
  for (int i = 0; i < count; ++i) {
    const cMapGrid* cell = map->GetGrid(staging[i].x, staging[i].y);
    if (cell && !cell->IsFree() && !cell->m_army) staging[i] = final[i];
  }
}

void UnitMovementUtils::ComputeStagedFormation(int16_t tx, int16_t ty, int n, Member* m, Cell* final, Cell* staging) {
  n = std::min<int>(n, kMaxArmies);
  if (n <= 0) return;
  SortByKey(m, n);
  float r[kMaxArmies], sx[kMaxArmies] = {}, sy[kMaxArmies] = {};
  const Frame f = MakeFrame(tx, ty, n, m, r);
  const float target[2] = {static_cast<float>(tx), static_cast<float>(ty)};

  int firstOpen = 0, window = 0;
  const int lastRow = static_cast<int>(8.0f * f.width);
  for (int g = 1; g < n; ++g) {
    bool found = false;
    int y = firstOpen;
    for (; y <= lastRow && !found; ++y) {
      float best = 0.0f;
      for (int x = f.lo; x <= f.hi; ++x) {
        const float px = static_cast<float>(x), py = static_cast<float>(y);
        bool free = true;
        for (int k = window; k < g && free; ++k)
          if (std::hypot(px - sx[k], py - sy[k]) < r[k] + r[g]) free = false;
        if (!free) continue;
        const float d = window < g ? std::hypot(px - sx[window], py - sy[window]) : 0.0f;
        if (!found || d < best) {
          found = true;
          best = d;
          sx[g] = px, sy[g] = py;
        }
      }
    }
    // No free point in any row: the army stands on the last row searched rather than nowhere.
    if (!found) sx[g] = 0.0f, sy[g] = static_cast<float>(std::max(firstOpen, lastRow));
    const int open = static_cast<int>(sy[g] - r[g]) - 1;
    if (open > firstOpen) {
      firstOpen = open;
      while (window < g && sy[window] + r[window] < firstOpen) ++window;
    }
  }

  float depth = 0.0f;
  for (int k = 0; k < n; ++k) depth = std::max(depth, std::floor(sy[k]));
  float mx, my;
  Rotate(0.0f, depth / 2.0f, f.phi, &mx, &my);
  mx += target[0], my += target[1];
  for (int k = 0; k < n; ++k) {
    float wx, wy;
    Rotate(sx[k], sy[k], f.phi, &wx, &wy);
    final[k].x = static_cast<int16_t>(static_cast<int32_t>(target[0] + wx));
    final[k].y = static_cast<int16_t>(static_cast<int32_t>(target[1] + wy));
    staging[k] = final[k];
  }

  // Would most of the group cross its own formation on the way in?
  int left = 0, right = 0;
  for (int k = 0; k < n; ++k) {
    const float ax = final[k].x - mx, ay = final[k].y - my;
    const float bx = m[k].cellX - f.cx, by = m[k].cellY - f.cy;
    if (static_cast<int32_t>(ax * bx + ay * by) >= 0) continue;
    if (static_cast<int32_t>(ax * by - ay * bx) < 0)
      ++left;
    else
      ++right;
  }
  if (n * 6 >= (left + right) * 10) return;
  const float turned = right < left ? f.phi - kHalfPi : f.phi + kHalfPi;
  float stx, sty;
  Rotate(0.0f, -depth / 2.0f, turned, &stx, &sty);
  stx += f.cx, sty += f.cy;
  const float vx = mx - f.cx, vy = my - f.cy, len = std::hypot(vx, vy);
  if (depth + f.width < len) {
    stx += vx * (depth + f.width) / 2.0f / len;
    sty += vy * (depth + f.width) / 2.0f / len;
  } else {
    stx += vx / 2.0f;
    sty += vy / 2.0f;
  }
  for (int k = 0; k < n; ++k) {
    float wx, wy;
    Rotate(sx[k], sy[k], turned, &wx, &wy);
    staging[k].x = static_cast<int16_t>(static_cast<int32_t>(stx + wx));
    staging[k].y = static_cast<int16_t>(static_cast<int32_t>(sty + wy));
  }
}
