// The apron that carries the ground past the map's edges: a narrow inner strip from the edge
// cells to a ring two cells out at the edge heights, and a wide outer strip out to 120 cells at
// height 600, with fans at the corners. The ground runs on with the edge's own layers, as dim
// as ground under the fog of war (no side ever sees there), never as a black void; far out the
// environment's distance fog takes it into its colour.
#include "Game/Map/cMapGrid.h"
#include "Game/MapDrawing/cMapSector.h"
#include "Game/Map/cMapSystem.h"

namespace {

constexpr int kApronGrid = cMapSector::kGridSize;
constexpr int kEdge = cMapSector::kSectorCells;
// Where each edge's vertices lie in the apron array: inner then outer, per edge.
enum Edge { kWest, kNorth, kEast, kSouth };
constexpr int Inner(Edge e, int k) { return e * 2 * kEdge + k; }
constexpr int Outer(Edge e, int k) { return e * 2 * kEdge + kEdge + k; }
enum Corner { kNorthWest, kSouthWest, kNorthEast, kSouthEast };
constexpr int CornerInner(Corner c) { return 8 * kEdge + 2 * c; }
constexpr int CornerOuter(Corner c) { return 8 * kEdge + 2 * c + 1; }

// A vertex of a piece: apron vertices are numbered from kApronBase, grid vertices below it.
constexpr int kApronBase = 1000;
constexpr int G(int i, int j) { return i * kApronGrid + j; }
constexpr int A(int apron) { return kApronBase + apron; }

struct PieceWriter {
  int16_t* counter;
  int16_t* apronNumbers;
  int16_t* gridNumbers;
  uint16_t* indices;
  int32_t* count;

  int16_t& number(int v) { return v >= kApronBase ? apronNumbers[v - kApronBase] : gridNumbers[v]; }
  // Numbers the piece's vertices in the given order, then appends its triangles.
  template <size_t N, size_t T>
  void operator()(const int (&order)[N], const int (&triangles)[T]) {
    for (int v : order)
      if (number(v) < 0) number(v) = (*counter)++;
    for (int v : triangles) indices[(*count)++] = static_cast<uint16_t>(number(v));
  }
};

void SetApronVertex(TerrainVertex& v, float x, float y, float z) {
  v = TerrainVertex{};
  v.x = x;
  v.y = y;
  v.z = z;
  v.nz = 1.0f;
}

// The share of its light that ground under the fog of war keeps (of 255), as the sector's
// brightness gives it.
constexpr int kFoggedSight = 100;

// The edge vertex's layers for this pass, at the brightness of the apron beside it.
void SetApronGround(TerrainVertex& v, const TerrainVertex& edge, uint8_t brightness) {
  v.blue = edge.blue;
  v.alpha = edge.alpha;
  v.red = brightness;
  v.green = 0;
}

void SetApronUv(TerrainVertex& v, float cu, float cv, const float scales[2]) {
  v.u0 = cu * scales[0];
  v.v0 = cv * scales[0];
  v.u1 = cu * scales[1];
  v.v1 = cv * scales[1];
}

// Where the sector meets the map's edges, and where its edge vertices and the apron's rings lie.
struct ApronFrame {
  const cMapSystem* map;
  int x0, y0, width, height;
  bool west, north, east, south;
  int lastI, lastJ;
};

// The positions stay for the later passes; the heights are the edge cells' own.
void PlaceApronVertices(const ApronFrame& f, TerrainVertex* apron, const TerrainVertex* grid) {
  const int W = f.map->m_width, H = f.map->m_height;
  const int lastI = f.lastI, lastJ = f.lastJ;
  const float reachLow = -static_cast<float>(cMapSector::kApronReach);
  const float reachEast = static_cast<float>((W - 1) * kCellSize + cMapSector::kApronReach);
  const float reachSouth = static_cast<float>((H - 1) * kCellSize + cMapSector::kApronReach);
  const float innerLow = -static_cast<float>(cMapSector::kApronInner);
  const float innerEast = static_cast<float>((W + 1) * kCellSize);
  const float innerSouth = static_cast<float>((H + 1) * kCellSize);
  const float top = static_cast<float>(cMapSector::kApronHeight);
  for (int j = 0; j < f.height; ++j) {
    const float y = static_cast<float>((f.y0 + j) * kCellSize);
    if (f.west) {
      SetApronVertex(apron[Inner(kWest, j)], innerLow, y, grid[G(0, j)].z);
      SetApronVertex(apron[Outer(kWest, j)], reachLow, y, top);
    }
    if (f.east) {
      SetApronVertex(apron[Inner(kEast, j)], innerEast, y, grid[G(lastI, j)].z);
      SetApronVertex(apron[Outer(kEast, j)], reachEast, y, top);
    }
  }
  for (int i = 0; i < f.width; ++i) {
    const float x = static_cast<float>((f.x0 + i) * kCellSize);
    if (f.north) {
      SetApronVertex(apron[Inner(kNorth, i)], x, innerLow, grid[G(i, 0)].z);
      SetApronVertex(apron[Outer(kNorth, i)], x, reachLow, top);
    }
    if (f.south) {
      SetApronVertex(apron[Inner(kSouth, i)], x, innerSouth, grid[G(i, lastJ)].z);
      SetApronVertex(apron[Outer(kSouth, i)], x, reachSouth, top);
    }
  }
  if (f.west && f.north) {
    SetApronVertex(apron[CornerInner(kNorthWest)], innerLow, innerLow, grid[G(0, 0)].z);
    SetApronVertex(apron[CornerOuter(kNorthWest)], reachLow, reachLow, top);
  }
  if (f.west && f.south) {
    SetApronVertex(apron[CornerInner(kSouthWest)], innerLow, innerSouth, grid[G(0, lastJ)].z);
    SetApronVertex(apron[CornerOuter(kSouthWest)], reachLow, reachSouth, top);
  }
  if (f.east && f.north) {
    SetApronVertex(apron[CornerInner(kNorthEast)], innerEast, innerLow, grid[G(lastI, 0)].z);
    SetApronVertex(apron[CornerOuter(kNorthEast)], reachEast, reachLow, top);
  }
  if (f.east && f.south) {
    SetApronVertex(apron[CornerInner(kSouthEast)], innerEast, innerSouth, grid[G(lastI, lastJ)].z);
    SetApronVertex(apron[CornerOuter(kSouthEast)], reachEast, reachSouth, top);
  }
}

// Every pass maps its own textures onto the apron.
void MapApronTextures(const ApronFrame& f, TerrainVertex* apron, const float scales[2]) {
  const int W = f.map->m_width, H = f.map->m_height;
  // Texture coordinates in cells: two and 120 cells out on the low sides, one further on the
  // high sides.
  const float uvInnerLow = -2.0f, uvOuterLow = -120.0f;
  const float uvInnerEast = static_cast<float>(W + 2), uvOuterEast = static_cast<float>(W + 120);
  const float uvInnerSouth = static_cast<float>(H + 2), uvOuterSouth = static_cast<float>(H + 120);
  for (int j = 0; j < f.height; ++j) {
    const float cy = static_cast<float>(f.y0 + j);
    if (f.west) {
      SetApronUv(apron[Inner(kWest, j)], uvInnerLow, cy, scales);
      SetApronUv(apron[Outer(kWest, j)], uvOuterLow, cy, scales);
    }
    if (f.east) {
      SetApronUv(apron[Inner(kEast, j)], uvInnerEast, cy, scales);
      SetApronUv(apron[Outer(kEast, j)], uvOuterEast, cy, scales);
    }
  }
  for (int i = 0; i < f.width; ++i) {
    const float cx = static_cast<float>(f.x0 + i);
    if (f.north) {
      SetApronUv(apron[Inner(kNorth, i)], cx, uvInnerLow, scales);
      SetApronUv(apron[Outer(kNorth, i)], cx, uvOuterLow, scales);
    }
    if (f.south) {
      SetApronUv(apron[Inner(kSouth, i)], cx, uvInnerSouth, scales);
      SetApronUv(apron[Outer(kSouth, i)], cx, uvOuterSouth, scales);
    }
  }
  SetApronUv(apron[CornerInner(kNorthWest)], uvInnerLow, uvInnerLow, scales);
  SetApronUv(apron[CornerOuter(kNorthWest)], uvOuterLow, uvOuterLow, scales);
  SetApronUv(apron[CornerInner(kSouthWest)], uvInnerLow, uvInnerSouth, scales);
  SetApronUv(apron[CornerOuter(kSouthWest)], uvOuterLow, uvOuterSouth, scales);
  SetApronUv(apron[CornerInner(kNorthEast)], uvInnerEast, uvInnerLow, scales);
  SetApronUv(apron[CornerOuter(kNorthEast)], uvOuterEast, uvOuterLow, scales);
  SetApronUv(apron[CornerInner(kSouthEast)], uvInnerEast, uvInnerSouth, scales);
  SetApronUv(apron[CornerOuter(kSouthEast)], uvOuterEast, uvOuterSouth, scales);
}

// Every pass carries its own layers onto the apron, each vertex those of the edge vertex it
// continues.
void CarryEdgeLayers(const ApronFrame& f, TerrainVertex* apron, const TerrainVertex* grid) {
  const int lastI = f.lastI, lastJ = f.lastJ;
  auto ground = [&](int a, int i, int j) {
    const cMapGrid* cell = f.map->GetGrid(static_cast<int16_t>(f.x0 + i), static_cast<int16_t>(f.y0 + j));
    const int light = cell ? cell->m_terrain.m_light : 0;
    const int value = light < 0 ? 0 : light * kFoggedSight / 255;
    SetApronGround(apron[a], grid[G(i, j)], static_cast<uint8_t>(value > 255 ? 255 : value));
  };
  for (int j = 0; j < f.height; ++j) {
    if (f.west) ground(Inner(kWest, j), 0, j), ground(Outer(kWest, j), 0, j);
    if (f.east) ground(Inner(kEast, j), lastI, j), ground(Outer(kEast, j), lastI, j);
  }
  for (int i = 0; i < f.width; ++i) {
    if (f.north) ground(Inner(kNorth, i), i, 0), ground(Outer(kNorth, i), i, 0);
    if (f.south) ground(Inner(kSouth, i), i, lastJ), ground(Outer(kSouth, i), i, lastJ);
  }
  if (f.west && f.north) ground(CornerInner(kNorthWest), 0, 0), ground(CornerOuter(kNorthWest), 0, 0);
  if (f.west && f.south) ground(CornerInner(kSouthWest), 0, lastJ), ground(CornerOuter(kSouthWest), 0, lastJ);
  if (f.east && f.north) ground(CornerInner(kNorthEast), lastI, 0), ground(CornerOuter(kNorthEast), lastI, 0);
  if (f.east && f.south) ground(CornerInner(kSouthEast), lastI, lastJ), ground(CornerOuter(kSouthEast), lastI, lastJ);
}

// A later pass draws a piece only where one of the edge vertices it continues has weight there.
struct PieceWeight {
  bool first;
  const TerrainVertex* grid;
  bool operator()(int g) const { return first || grid[g].blue != 0 || grid[g].alpha != 0; }
};

// The inner strip joins the edge vertices to the inner ring, the outer strip the inner ring to
// the outer one.
void WriteEdgeStrips(const ApronFrame& f, PieceWriter& piece, const PieceWeight& weighted) {
  const int lastI = f.lastI, lastJ = f.lastJ;
  if (f.west) {
    for (int j = 0; j < lastJ; ++j) {
      if (!weighted(G(0, j)) && !weighted(G(0, j + 1))) continue;
      const int I0 = A(Inner(kWest, j)), I1 = A(Inner(kWest, j + 1)), G0 = G(0, j), G1 = G(0, j + 1);
      piece({I0, I1, G0, G1}, {I0, G0, I1, I1, G0, G1});
    }
    for (int j = 0; j < lastJ; ++j) {
      if (!weighted(G(0, j)) && !weighted(G(0, j + 1))) continue;
      const int I0 = A(Inner(kWest, j)), I1 = A(Inner(kWest, j + 1)), O0 = A(Outer(kWest, j)),
                O1 = A(Outer(kWest, j + 1));
      piece({I0, I1, O0, O1}, {O0, I0, O1, O1, I0, I1});
    }
  }
  if (f.north) {
    for (int i = 0; i < lastI; ++i) {
      if (!weighted(G(i, 0)) && !weighted(G(i + 1, 0))) continue;
      const int I0 = A(Inner(kNorth, i)), I1 = A(Inner(kNorth, i + 1)), G0 = G(i, 0), G1 = G(i + 1, 0);
      piece({I0, I1, G0, G1}, {I0, I1, G0, G0, I1, G1});
    }
    for (int i = 0; i < lastI; ++i) {
      if (!weighted(G(i, 0)) && !weighted(G(i + 1, 0))) continue;
      const int I0 = A(Inner(kNorth, i)), I1 = A(Inner(kNorth, i + 1)), O0 = A(Outer(kNorth, i)),
                O1 = A(Outer(kNorth, i + 1));
      piece({I0, I1, O0, O1}, {O0, O1, I0, I0, O1, I1});
    }
  }
  if (f.east) {
    for (int j = 0; j < lastJ; ++j) {
      if (!weighted(G(lastI, j)) && !weighted(G(lastI, j + 1))) continue;
      const int I0 = A(Inner(kEast, j)), I1 = A(Inner(kEast, j + 1)), G0 = G(lastI, j), G1 = G(lastI, j + 1);
      piece({I0, I1, G0, G1}, {G0, I0, G1, G1, I0, I1});
    }
    for (int j = 0; j < lastJ; ++j) {
      if (!weighted(G(lastI, j)) && !weighted(G(lastI, j + 1))) continue;
      const int I0 = A(Inner(kEast, j)), I1 = A(Inner(kEast, j + 1)), O0 = A(Outer(kEast, j)),
                O1 = A(Outer(kEast, j + 1));
      piece({I0, I1, O0, O1}, {I0, O0, I1, I1, O0, O1});
    }
  }
  if (f.south) {
    for (int i = 0; i < lastI; ++i) {
      if (!weighted(G(i, lastJ)) && !weighted(G(i + 1, lastJ))) continue;
      const int I0 = A(Inner(kSouth, i)), I1 = A(Inner(kSouth, i + 1)), G0 = G(i, lastJ), G1 = G(i + 1, lastJ);
      piece({I0, I1, G0, G1}, {G0, G1, I0, I0, G1, I1});
    }
    for (int i = 0; i < lastI; ++i) {
      if (!weighted(G(i, lastJ)) && !weighted(G(i + 1, lastJ))) continue;
      const int I0 = A(Inner(kSouth, i)), I1 = A(Inner(kSouth, i + 1)), O0 = A(Outer(kSouth, i)),
                O1 = A(Outer(kSouth, i + 1));
      piece({I0, I1, O0, O1}, {I0, I1, O0, O0, I1, O1});
    }
  }
}

// Where two edges meet, a fan from the corner's own vertices closes the gap between their strips.
void WriteCornerFans(const ApronFrame& f, PieceWriter& piece, const PieceWeight& weighted) {
  const int lastI = f.lastI, lastJ = f.lastJ;
  if (f.west && f.north) {
    const int C = A(CornerInner(kNorthWest)), D = A(CornerOuter(kNorthWest)), g = G(0, 0);
    const int wI = A(Inner(kWest, 0)), wO = A(Outer(kWest, 0)), nI = A(Inner(kNorth, 0)), nO = A(Outer(kNorth, 0));
    if (weighted(g)) piece({C, wI, nI, g}, {C, nI, wI, wI, nI, g});
    if (weighted(g)) piece({C, wI, nI, D, wO, nO}, {C, wI, wO, C, wO, D, C, D, nO, C, nO, nI});
  }
  if (f.west && f.south) {
    const int C = A(CornerInner(kSouthWest)), D = A(CornerOuter(kSouthWest)), g = G(0, lastJ);
    const int wI = A(Inner(kWest, lastJ)), wO = A(Outer(kWest, lastJ)), sI = A(Inner(kSouth, 0)),
              sO = A(Outer(kSouth, 0));
    if (weighted(g)) piece({C, wI, sI, g}, {wI, g, C, C, g, sI});
    if (weighted(g)) piece({C, sI, wI, D, sO, wO}, {C, sI, sO, C, sO, D, C, D, wO, C, wO, wI});
  }
  if (f.east && f.north) {
    const int C = A(CornerInner(kNorthEast)), D = A(CornerOuter(kNorthEast)), g = G(lastI, 0);
    const int eI = A(Inner(kEast, 0)), eO = A(Outer(kEast, 0)), nI = A(Inner(kNorth, lastI)),
              nO = A(Outer(kNorth, lastI));
    if (weighted(g)) piece({C, eI, nI, g}, {nI, C, g, g, C, eI});
    if (weighted(g)) piece({C, nI, eI, D, nO, eO}, {C, nI, nO, C, nO, D, C, D, eO, C, eO, eI});
  }
  if (f.east && f.south) {
    const int C = A(CornerInner(kSouthEast)), D = A(CornerOuter(kSouthEast)), g = G(lastI, lastJ);
    const int eI = A(Inner(kEast, lastJ)), eO = A(Outer(kEast, lastJ)), sI = A(Inner(kSouth, lastI)),
              sO = A(Outer(kSouth, lastI));
    if (weighted(g)) piece({C, eI, sI, g}, {g, eI, sI, sI, eI, C});
    if (weighted(g)) piece({C, eI, sI, D, eO, sO}, {C, eI, eO, C, eO, D, C, D, sO, C, sO, sI});
  }
}

}  // namespace

bool cMapSector::BuildBorderApron(int pass, TerrainVertex* apron, int16_t* vertexCounter, int16_t* apronNumbers,
                                  const TerrainVertex* grid, int16_t* gridNumbers, uint16_t* indices,
                                  int32_t* indexCount, const float scales[2]) {
  const cMapSystem* map = cMapSystem::GetInstance();
  const int W = map->m_width, H = map->m_height;
  const bool west = m_x == 0, north = m_y == 0;
  const bool east = m_x + m_width >= W, south = m_y + m_height >= H;
  if (!west && !north && !east && !south) return false;
  if (m_width < 1 || m_width > kEdge || m_height < 1 || m_height > kEdge) return false;
  const ApronFrame frame{map, m_x, m_y, m_width, m_height, west, north, east, south, m_width - 1, m_height - 1};

  const bool first = pass == 0;
  if (first) {
    PlaceApronVertices(frame, apron, grid);
    BoundingBox working = GetWorkingBox();
    if (west) working.min.x -= static_cast<float>(kApronReach);
    if (north) working.min.y -= static_cast<float>(kApronReach);
    if (east) working.max.x += static_cast<float>(kApronReach);
    if (south) working.max.y += static_cast<float>(kApronReach);
    SetWorkingBox(working);
  }
  MapApronTextures(frame, apron, scales);
  CarryEdgeLayers(frame, apron, grid);

  PieceWriter piece{vertexCounter, apronNumbers, gridNumbers, indices, indexCount};
  const PieceWeight weighted{first, grid};
  WriteEdgeStrips(frame, piece, weighted);
  WriteCornerFans(frame, piece, weighted);
  return true;
}
