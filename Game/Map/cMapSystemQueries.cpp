// What the rest of the game asks the map: ground heights and tilt, the cell under a ray, free
// spots near a cell, and the objects within a range.
#include <cmath>
#include <cstdint>
#include <climits>

#include "Engine/ar3d/LineSegment.h"
#include "Engine/ilib/VectorDynArray.h"
#include "Game/Map/cMapSectorData.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Map/cUtility.h"
#include "Game/GameData/cLiveObjects.h"

namespace {

// One cell of the map along an axis of `cells` cells: the cell index and the fraction toward
// the next. Points before the first cell take the first; at or past the last pair, the last.
void GroundAxis(float w, int16_t cells, int* g, float* f) {
  const float cell = std::floor(w / kCellSize);
  if (cell < 0.0f) {
    *g = 0;
    *f = 0.0f;
  } else if (cell < static_cast<float>(cells - 1)) {
    *g = static_cast<int>(cell);
    *f = (w - static_cast<float>(*g * kCellSize)) / kCellSize;
  } else {  // also NaN: a point nobody can stand on gets the far edge, never an index outside
    *g = cells - 2;
    *f = 1.0f;
  }
}

float Bilinear(float fx, float fy, float h00, float h01, float h10, float h11) {
  return (1.0f - fx) * (1.0f - fy) * h00 + (1.0f - fx) * fy * h01 + fx * (1.0f - fy) * h10 + fx * fy * h11;
}

// A cell coordinate as the map's 16-bit lookups take it; values that cannot be one clamp to a
// value outside every map.
int16_t ToCell(double v) {
  if (!(v > -32768.0)) return -32768;
  if (v > 32767.0) return 32767;
  return static_cast<int16_t>(v);
}

// The cells of the square ring at Chebyshev distance r around (cx, cy): the top row, then the
// sides, then the bottom row, each row outward from the centre column. Stops when visit says so.
template <class Visit>
bool VisitRing(int32_t cx, int32_t cy, int32_t r, Visit visit) {
  const auto row = [&](int32_t y) {
    for (int32_t j = 0; j <= r; ++j)
      if (visit(cx + j, y) || visit(cx - j, y)) return true;
    return false;
  };
  if (row(cy - r)) return true;
  for (int32_t y = cy - r + 1; y <= cy + r - 1; ++y)
    if (visit(cx + r, y) || visit(cx - r, y)) return true;
  return row(cy + r);
}

// Rings beyond the map's longer side hold no cell of it.
int32_t RingLimit(int32_t searchRadius, int16_t width, int16_t height) {
  const int32_t longest = width > height ? width : height;
  return searchRadius < longest ? searchRadius : longest;
}

}  // namespace

int32_t GetGridDistanceSquared(const GridPos* a, const GridPos* b) {
  const int64_t dx = a->x - b->x, dy = a->y - b->y;
  const int64_t n = dx * dx + dy * dy;
  // Cells at opposite ends of the coordinate range are farther apart than 32 bits can say.
  return n > INT32_MAX ? INT32_MAX : static_cast<int32_t>(n);
}

bool IsGridWithinRange(const GridPos* a, const GridPos* b, int32_t radius) {
  return static_cast<int64_t>(radius) * radius >= GetGridDistanceSquared(a, b);
}

float cMapSystem::GetGroundHeight(float wx, float wy) const {
  if (!m_initialised || !m_cells || m_width < kMinMapSize || m_height < kMinMapSize) return 0.0f;
  int gx, gy;
  float fx, fy;
  GroundAxis(wx, m_width, &gx, &fx);
  GroundAxis(wy, m_height, &gy, &fy);
  const cMapGrid* column = &m_cells[gx * m_height];
  const cMapGrid* next = column + m_height;
  return Bilinear(fx, fy, column[gy].m_height, column[gy + 1].m_height, next[gy].m_height, next[gy + 1].m_height);
}

float cMapSystem::GetInterpolatedHeight(float wx, float wy) const {
  const float cx = wx / kCellSize, cy = wy / kCellSize;
  const int16_t ix = ToCell(std::trunc(cx)), iy = ToCell(std::trunc(cy));
  const float fx = cx - ix, fy = cy - iy;
  const int16_t nx = ix + 1 < m_width ? static_cast<int16_t>(ix + 1) : m_width;
  const int16_t ny = iy + 1 < m_height ? static_cast<int16_t>(iy + 1) : m_height;
  return Bilinear(fx, fy, GetGridHeight(ix, iy), GetGridHeight(ix, ny), GetGridHeight(nx, iy), GetGridHeight(nx, ny));
}

void cMapSystem::GetGroundTilt(float wx, float wy, float heading, float* pitch, float* roll) const {
  const float d = kCellSize;
  const float s = std::sin(heading), c = std::cos(heading);
  const float h0 = GetGroundHeight(wx - d * s, wy + d * c);
  const float h1 = GetGroundHeight(wx + d * s, wy - d * c);
  const float h2 = GetGroundHeight(wx - d * c, wy - d * s);
  const float h3 = GetGroundHeight(wx + d * c, wy + d * s);
  *pitch = std::atan((h2 - h3) * 0.5f / d);
  *roll = std::atan((h0 - h1) * 0.5f / d);
}

void cMapSystem::PickTerrain(D3DVECTOR* out, const LineSegment& segment) const {
  float best = 2.0f;
  for (int i = 0; i < m_sectorCount && i < kMaxSectors; ++i) {
    float t = 0.0f;
    D3DVECTOR point;
    if (m_sectors[i] && m_sectors[i]->IntersectSegment(&t, segment, &point) && t < best) best = t;
  }
  if (best < 1.0f)
    segment_point_at(out, &segment, best);
  else
    *out = segment.start;
}

cMapGrid* cMapSystem::PickCell(const LineSegment& segment) const {
  D3DVECTOR p;
  PickTerrain(&p, segment);
  const int16_t x = ToCell(std::trunc(p.x + 30.0f)), y = ToCell(std::trunc(p.y + 30.0f));
  return GetGrid(static_cast<int16_t>(x / kCellSize), static_cast<int16_t>(y / kCellSize));
}

bool cMapSystem::IsSquareFree(int16_t x, int16_t y, int16_t radius) const {
  if (!GetGrid(x, y)) return false;
  GridPos low, high;
  cUtility::GetInstance()->GetGridBounds(x, y, radius, &low, &high);
  for (int32_t cx = low.x; cx <= high.x; ++cx)
    for (int32_t cy = low.y; cy <= high.y; ++cy) {
      const cMapGrid* cell = GetGrid(static_cast<int16_t>(cx), static_cast<int16_t>(cy));
      if (!cell || cell->IsUnderWater() || !cell->IsFree()) return false;
    }
  return true;
}

bool cMapSystem::IsCircleFree(int16_t x, int16_t y, int16_t radius, const cArmyInstance* ignored) const {
  if (!GetGrid(x, y)) return false;
  GridPos low, high;
  cUtility::GetInstance()->GetGridBounds(x, y, radius, &low, &high);
  const GridPos centre(x, y);
  const int32_t reach = static_cast<int32_t>(radius) * radius;
  for (int32_t cx = low.x; cx <= high.x; ++cx)
    for (int32_t cy = low.y; cy <= high.y; ++cy) {
      const GridPos p(static_cast<int16_t>(cx), static_cast<int16_t>(cy));
      if (GetGridDistanceSquared(&p, &centre) > reach) continue;
      const cMapGrid* cell = GetGrid(p);
      if (!cell) return false;
      if (cell->IsUnderWater() || !cell->IsFree()) {
        if (ignored && cell->m_army == ignored) continue;
        return false;
      }
    }
  return true;
}

void cMapSystem::GetFreeLocation(GridPos* out, GridPos centre, int16_t areaRadius, int32_t searchRadius) const {
  *out = GridPos();
  if (searchRadius < 0) return;
  if (IsSquareFree(centre.x, centre.y, areaRadius)) {
    *out = centre;
    return;
  }
  const int32_t limit = RingLimit(searchRadius, m_width, m_height);
  const auto free = [&](int32_t x, int32_t y) {
    if (!GetGrid(ToCell(x), ToCell(y)) || !IsSquareFree(static_cast<int16_t>(x), static_cast<int16_t>(y), areaRadius))
      return false;
    *out = GridPos(static_cast<int16_t>(x), static_cast<int16_t>(y));
    return true;
  };
  for (int32_t r = 1; r <= limit; ++r)
    if (VisitRing(centre.x, centre.y, r, free)) return;
}

void cMapSystem::FindFreeGrid(GridPos* out, GridPos centre, int16_t circleRadius, int32_t searchRadius,
                              const cArmyInstance* ignored, GridPos target) const {
  *out = GridPos();
  if (IsCircleFree(centre.x, centre.y, circleRadius, ignored)) {
    *out = centre;
    return;
  }
  const int32_t limit = RingLimit(searchRadius, m_width, m_height);
  const auto circleFree = [&](int32_t x, int32_t y) {
    return GetGrid(ToCell(x), ToCell(y)) &&
           IsCircleFree(static_cast<int16_t>(x), static_cast<int16_t>(y), circleRadius, ignored);
  };
  if (target.IsNone() || target == centre) {
    const auto first = [&](int32_t x, int32_t y) {
      if (!circleFree(x, y)) return false;
      *out = GridPos(static_cast<int16_t>(x), static_cast<int16_t>(y));
      return true;
    };
    for (int32_t r = 1; r <= limit; ++r)
      if (VisitRing(centre.x, centre.y, r, first)) return;
    return;
  }
  // The cheapest free cell, weighing nearness to the centre eight times nearness to the
  // target; two rings past the first that gives one, nothing can be cheaper.
  const auto distance = [](int32_t ax, int32_t ay, int32_t bx, int32_t by) {
    return std::hypot(static_cast<double>(ax - bx), static_cast<double>(ay - by));
  };
  double bestCost = 8.0 * distance(target.x, target.y, centre.x, centre.y) + 10000.0;
  int64_t bestRing = static_cast<int64_t>(searchRadius) + 1;
  for (int32_t t = 1; t <= limit && t <= bestRing + 2; ++t) {
    VisitRing(centre.x, centre.y, t, [&](int32_t x, int32_t y) {
      const double cost = 8.0 * distance(x, y, centre.x, centre.y) + distance(x, y, target.x, target.y);
      if (cost < bestCost && circleFree(x, y)) {
        *out = GridPos(static_cast<int16_t>(x), static_cast<int16_t>(y));
        bestRing = t;
        bestCost = cost;
      }
      return false;
    });
  }
}

void cMapSystem::AddSectorObject(GridPos cell, int32_t id) {
  if (cMapSectorData* sector = cell.x >= 0 && cell.y >= 0 ? GetSectorData(GetSectorIndex(cell)) : nullptr)
    sector->m_objects.push_back(id);
}

void cMapSystem::RemoveSectorObject(GridPos cell, int32_t id) {
  if (cMapSectorData* sector = cell.x >= 0 && cell.y >= 0 ? GetSectorData(GetSectorIndex(cell)) : nullptr)
    sector->RemoveObject(id);
}

void cMapSystem::GetObjectsWithinRange(GridPos centre, int32_t radius, VectorDynArray<int32_t>& out) const {
  if (!m_initialised || m_sectorsAcross < 1 || m_sectorsDown < 1) return;
  const cLiveObjects* table = cLiveObjects::Get();
  if (!table) return;
  // Objects stand in the sector of their cell but reach beyond it by their size.
  const int64_t reach = static_cast<int64_t>(radius) + 44;
  const auto clamp = [](int64_t v, int32_t hi) { return static_cast<int32_t>(v < 0 ? 0 : (v > hi ? hi : v)); };
  const int32_t lowX = clamp(centre.x - reach, m_width - 1), highX = clamp(centre.x + reach, m_width - 1);
  const int32_t lowY = clamp(centre.y - reach, m_height - 1), highY = clamp(centre.y + reach, m_height - 1);
  if (centre.x - reach > m_width - 1 || centre.x + reach < 0 || centre.y - reach > m_height - 1 || centre.y + reach < 0)
    return;
  // Sector by sector, column by column; every sector holding a cell of the square is read once.
  const int32_t firstColumn = GetSectorIndex(GridPos(static_cast<int16_t>(lowX), 0)) / m_sectorsDown;
  const int32_t lastColumn = GetSectorIndex(GridPos(static_cast<int16_t>(highX), 0)) / m_sectorsDown;
  const int32_t firstRow = GetSectorIndex(GridPos(0, static_cast<int16_t>(lowY))) % m_sectorsDown;
  const int32_t lastRow = GetSectorIndex(GridPos(0, static_cast<int16_t>(highY))) % m_sectorsDown;
  for (int32_t column = firstColumn; column <= lastColumn; ++column)
    for (int32_t row = firstRow; row <= lastRow; ++row) {
      const cMapSectorData* sector = GetSectorData(static_cast<int16_t>(column * m_sectorsDown + row));
      if (!sector) continue;
      for (int i = 0; i < sector->m_objects.size(); ++i) {
        const int32_t id = sector->m_objects[i];
        GridPos cell;
        float body = 0.0f;
        if (!table->GetObjectPlace(id, &cell, &body)) continue;
        float size = 0.0f;
        if (body > 0.0f && body < 1.0e6f) size = std::ceil(body / kCellSize);
        int64_t objectReach = radius + static_cast<int64_t>(size);
        objectReach = objectReach > 32767 ? 32767 : (objectReach < -32768 ? -32768 : objectReach);
        const int16_t reach16 = static_cast<int16_t>(objectReach);
        if (!IsGridWithinRange(&cell, &centre, reach16)) continue;
        bool listed = false;
        for (int k = 0; k < out.size() && !listed; ++k) listed = out[k] == id;
        if (!listed) out.push_back(id);
      }
    }
}

SceneObject* cMapSystem::GetSectorScene(int16_t index) const {
  const cMapSectorData* sector = GetSectorData(index);
  return sector ? sector->GetScene() : nullptr;
}
