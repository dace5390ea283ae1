// The terrain brushes: heights, light values, terrain and walkability of the cells around a
// centre cell. The input handler applies one every 20 ms while a button is held; only the
// first step of a stroke takes an undo step.
#include <algorithm>
#include <cmath>
#include <limits>

#include "Framework/Services/cDice.h"
#include "Game/Editor/cEditorMain.h"
#include "Game/Editor/cTerrainPane.h"
#include "Game/Map/cMapGrid.h"
#include "Game/Map/cMapSystem.h"

namespace {

constexpr double kPi = 3.141592653589793;

// Keeps a cell's two copies of its height equal. The value is narrowed to 16 bits unchecked, so
// callers bring it into range first.
void SetHeight(cMapGrid* cell, int32_t height) {
  cell->m_height = static_cast<int16_t>(height);
  cell->m_worldPosition.z = static_cast<float>(cell->m_height);
}

// A value that must stay a 16-bit one, such as a height roughened far from the limits.
int16_t Saturate16(int32_t value) {
  return static_cast<int16_t>(
      std::clamp<int32_t>(value, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}

// Stops at the 16-bit limit: 32767 plus 1 stays 32767, where wrapping would give a negative radius
// and so an empty square.
int16_t RadiusPlus(int16_t radius, int32_t more) { return Saturate16(static_cast<int32_t>(radius) + more); }

void Refresh(const BrushSquare& square) {
  if (square.Empty()) return;
  cMapSystem::GetInstance()->RefreshSectorsInRect(GridPos(square.lowX, square.lowY),
                                                  GridPos(square.highX, square.highY));
}

BrushSquare SquareOf(int16_t x, int16_t y, int32_t radius) {
  const cMapSystem* map = cMapSystem::GetInstance();
  return BrushSquare::Around(x, y, radius, map->m_width, map->m_height);
}

// The round brush: every cell of the square but the centre within the radius, row by row from
// the lowest y, with its weight w = d2 / r2. Squares are taken in 64 bits, so a brush of any
// 16-bit radius cannot overflow them.
template <class Fn>
void ForRoundBrush(int16_t x, int16_t y, int16_t radius, Fn fn) {
  const cMapSystem* map = cMapSystem::GetInstance();
  const BrushSquare square = SquareOf(x, y, radius);
  const int64_t r2 = static_cast<int64_t>(radius) * radius;
  for (int32_t row = square.lowY; row <= square.highY; ++row)
    for (int32_t column = square.lowX; column <= square.highX; ++column) {
      const int64_t dx = column - x, dy = row - y;
      const int64_t d2 = dx * dx + dy * dy;
      // The centre is left to the caller, which sets it itself. This also covers radius 0, whose
      // square is the centre alone, so the division by r2 below never meets a zero.
      if (d2 == 0 || d2 > r2) continue;
      cMapGrid* cell = map->GetGrid(static_cast<int16_t>(column), static_cast<int16_t>(row));
      if (!cell) continue;
      // Grows with the squared distance: with radius 4, a cell 2 away has d2 = 4 and r2 = 16, so w
      // = 0.25, and a cell on the rim has w = 1.
      const float w = std::max(0.0f, static_cast<float>(d2) / static_cast<float>(r2));
      fn(cell, w);
    }
}

}  // namespace

// Both corners are inclusive. On a map 100 wide, x = 2 and r = 5 give columns 0 to 7. A centre too
// far outside, such as x = -10 with r = 5, gives 0 to -5, which Empty() reports and the row and
// column loops pass over.
BrushSquare BrushSquare::Around(int16_t x, int16_t y, int32_t r, int16_t width, int16_t height) {
  BrushSquare s;
  s.lowX = static_cast<int16_t>(std::max<int32_t>(0, x - r));
  s.lowY = static_cast<int16_t>(std::max<int32_t>(0, y - r));
  s.highX = static_cast<int16_t>(std::min<int32_t>(width - 1, x + r));
  s.highY = static_cast<int16_t>(std::min<int32_t>(height - 1, y + r));
  return s;
}

// Texturing comes before the refresh so that the refreshed sectors already have the new terrain.
// The texture radius is separate because flattening textures only its inner disc but changes
// heights out to the outer one.
void cEditorMain::FinishHeightBrush(int16_t x, int16_t y, int16_t radius, int16_t textureRadius) {
  if (cTerrainPane::HasInstance() && cTerrainPane::GetInstance()->m_autoTexturing)
    cMapSystem::GetInstance()->PaintTerrain(x, y, textureRadius, 2, -1, true);
  Refresh(SquareOf(x, y, radius));
}

// Lifts the centre by the amount, then pulls lower cells up to a bell-shaped hill around it. A
// building on the centre cell stops the whole step, while one elsewhere only keeps its own cell
// unchanged.
void cEditorMain::RaiseTerrain(int16_t x, int16_t y, int16_t radius, int16_t amount) {
  // The snapshot must precede the first height change, or Undo would bring back ground already
  // altered. Disarming it afterwards keeps the later steps of a held button from pushing older
  // undo steps out of the few that are kept.
  TakeSnapshot();
  m_snapshotArmed = false;
  cMapGrid* centre = cMapSystem::GetInstance()->GetGrid(x, y);
  if (!centre || centre->m_building) return;
  const int32_t h0 = std::min<int32_t>(kHighestHeight, centre->m_height + amount);
  SetHeight(centre, h0);
  ForRoundBrush(x, y, radius, [h0](cMapGrid* cell, float w) {
    if (cell->m_building) return;
    // With h0 = 1000 the hill is 778 high at w = 0.5 and 367 at the rim. Taking the larger of this
    // and the present height means that ground already above the hill is not cut down to it.
    const int32_t c = static_cast<int32_t>(static_cast<float>(h0) * std::exp(-(w * w)));
    SetHeight(cell, std::min<int32_t>(kHighestHeight, std::max<int32_t>(cell->m_height, c)));
  });
  FinishHeightBrush(x, y, radius, radius);
}

// The counterpart of RaiseTerrain: the centre sinks by the amount, and cells above a bowl around
// it are cut down to the bowl.
void cEditorMain::LowerTerrain(int16_t x, int16_t y, int16_t radius, int16_t amount) {
  TakeSnapshot();
  m_snapshotArmed = false;
  cMapGrid* centre = cMapSystem::GetInstance()->GetGrid(x, y);
  if (!centre || centre->m_building) return;
  const int32_t h0 = std::max<int32_t>(kLowestHeight, centre->m_height - amount);
  SetHeight(centre, h0);
  // From h0 at the centre down to 2 * h0 at the rim.
  ForRoundBrush(x, y, radius, [h0](cMapGrid* cell, float w) {
    if (cell->m_building) return;
    // With h0 = 100 the bowl stands at 129 for w = 0.5 and at 200 on the rim. A cell at 150 with w
    // = 0.5 drops to 129, while one at 100 stays, as the smaller height wins.
    const int32_t c = static_cast<int32_t>(2.0 * h0 - h0 * std::cos(w * 0.5 * kPi));
    SetHeight(cell, std::max<int32_t>(kLowestHeight, std::min<int32_t>(cell->m_height, c)));
  });
  FinishHeightBrush(x, y, radius, radius);
}

// Levels the inner disc to the centre's height and blends the ring between inner and outer toward
// it. The centre itself is the reference and does not change.
void cEditorMain::FlattenTerrain(int16_t x, int16_t y, int16_t inner, int16_t outer) {
  TakeSnapshot();
  m_snapshotArmed = false;
  const cMapSystem* map = cMapSystem::GetInstance();
  const cMapGrid* centre = map->GetGrid(x, y);
  if (!centre) return;
  inner = std::min(inner, outer);
  const int32_t h0 = centre->m_height;
  const int64_t r2 = static_cast<int64_t>(outer) * outer;
  const int64_t i2 = static_cast<int64_t>(inner) * inner;
  const BrushSquare square = SquareOf(x, y, outer);
  // Buildings do not stop this brush: it is how the ground under one is levelled.
  for (int32_t row = square.lowY; row <= square.highY; ++row)
    for (int32_t column = square.lowX; column <= square.highX; ++column) {
      const int64_t dx = column - x, dy = row - y;
      const int64_t d2 = dx * dx + dy * dy;
      cMapGrid* cell = map->GetGrid(static_cast<int16_t>(column), static_cast<int16_t>(row));
      // Cells exactly on the outer radius are left out, unlike in the round brush. With outer = 0
      // this skips every cell, so r2 is not zero where it divides below.
      if (d2 == 0 || !cell || d2 >= r2) continue;
      if (d2 < i2) {
        SetHeight(cell, h0);
        continue;
      }
      // The share of the way toward h0: 1 where the ring starts, falling to about i2 / r2 at its
      // outer edge. With outer 4 and inner 2, a cell 3 away has t = (16 - 9 + 4) / 16 = 0.6875, so
      // a height of 100 beside h0 = 200 becomes 168.
      const float t = std::max(0.0f, static_cast<float>(r2 - d2 + i2) / static_cast<float>(r2));
      SetHeight(cell, static_cast<int32_t>(static_cast<float>(h0 - cell->m_height) * t + cell->m_height));
    }
  FinishHeightBrush(x, y, outer, inner);
}

// Moves each cell of the square, not a disc, toward the average of its four direct neighbours;
// keep is the share of its own height that it retains. The results are computed in a first pass
// and written in a second, so no cell is averaged from neighbours already smoothed.
void cEditorMain::SmoothTerrain(int16_t x, int16_t y, int16_t radius, float keep) {
  TakeSnapshot();
  m_snapshotArmed = false;
  // Written as a negated test so that NaN, which fails every comparison, becomes 0 along with the
  // negative values.
  if (!(keep >= 0.0f)) keep = 0.0f;
  if (keep >= 1.0f) keep = 0.99f;
  const cMapSystem* map = cMapSystem::GetInstance();
  const BrushSquare square = SquareOf(x, y, radius);
  // Past this point both sides of the square are at least 1 cell. A negative side cast to size_t
  // would ask for an enormous buffer.
  if (square.Empty()) return;
  const int32_t across = square.highX - square.lowX + 1;
  const size_t count = static_cast<size_t>(across) * static_cast<size_t>(square.highY - square.lowY + 1);
  // The buffer only grows, so it may hold stale values beyond count; the passes below touch just
  // the first count entries.
  if (m_smoothed.size() < count) m_smoothed.resize(count);
  // Every result from the heights before the brush.
  static const int kNeighbours[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
  size_t at = 0;
  for (int32_t row = square.lowY; row <= square.highY; ++row)
    for (int32_t column = square.lowX; column <= square.highX; ++column) {
      int32_t sum = 0, found = 0;
      for (const auto& n : kNeighbours)
        if (const cMapGrid* next =
                map->GetGrid(static_cast<int16_t>(column + n[0]), static_cast<int16_t>(row + n[1]))) {
          sum += next->m_height;
          ++found;
        }
      // Only neighbours on the map count, so a corner cell divides by 2. Neighbours of 100, 100,
      // 100 and 140 average 110, and a cell at 200 with keep 0.5 then becomes 155.
      const int32_t average = found ? sum / found : 0;
      const cMapGrid* cell = map->GetGrid(static_cast<int16_t>(column), static_cast<int16_t>(row));
      m_smoothed[at++] = cell ? static_cast<int32_t>((1.0f - keep) * static_cast<float>(average) +
                                                     keep * static_cast<float>(cell->m_height))
                              : average;
    }
  // This pass must visit the cells in the same order as the first, because the running index is
  // all that ties a result to its cell. Building cells keep their height but still counted in
  // their neighbours' averages.
  at = 0;
  for (int32_t row = square.lowY; row <= square.highY; ++row)
    for (int32_t column = square.lowX; column <= square.highX; ++column, ++at) {
      cMapGrid* cell = map->GetGrid(static_cast<int16_t>(column), static_cast<int16_t>(row));
      if (cell && !cell->m_building) SetHeight(cell, m_smoothed[at]);
    }
  FinishHeightBrush(x, y, radius, radius);
}

// Adds a random change of up to noise either way to each cell of the square, then smooths the
// result. Texturing and refresh come from the SmoothTerrain call, whose own snapshot request does
// nothing because the snapshot is disarmed by then.
void cEditorMain::RoughenTerrain(int16_t x, int16_t y, int16_t radius, int16_t noise) {
  TakeSnapshot();
  m_snapshotArmed = false;
  noise = std::clamp<int16_t>(noise, 0, 50);
  const cMapSystem* map = cMapSystem::GetInstance();
  cDice* dice = cDice::GetInstance();
  const BrushSquare square = SquareOf(x, y, radius);
  for (int32_t row = square.lowY; row <= square.highY; ++row)
    for (int32_t column = square.lowX; column <= square.highX; ++column) {
      cMapGrid* cell = map->GetGrid(static_cast<int16_t>(column), static_cast<int16_t>(row));
      if (!cell || cell->m_building) continue;
      const int32_t draw = dice ? dice->RandomRange(-noise, noise) : 0;
      // No limits of the height brushes here, but the value stays a 16-bit one, never wrapping.
      SetHeight(cell, Saturate16(cell->m_height + draw));
    }
  // Stronger noise is smoothed more: noise 50 gives keep 0.7, 25 gives 0.85, and 0 gives 1, which
  // SmoothTerrain lowers to 0.99. The radius is one larger so that the seam with the untouched
  // ground is smoothed too.
  const float keep = (1.0f - static_cast<float>(noise) / 50.0f) * 0.3f + 0.7f;
  SmoothTerrain(x, y, RadiusPlus(radius, 1), keep);
}

void cEditorMain::LightenTerrain(int16_t x, int16_t y, int16_t radius, int16_t amount) {
  ShadeTerrain(x, y, radius, amount, 1);
}

void cEditorMain::DarkenTerrain(int16_t x, int16_t y, int16_t radius, int16_t amount) {
  ShadeTerrain(x, y, radius, amount, -1);
}

void cEditorMain::ShadeTerrain(int16_t x, int16_t y, int16_t radius, int16_t amount, int32_t sign) {
  TakeSnapshot();
  m_snapshotArmed = false;
  cMapGrid* centre = cMapSystem::GetInstance()->GetGrid(x, y);
  if (!centre) return;
  const auto shade = [sign](cMapGrid* cell, int32_t change) {
    int16_t& light = cell->m_terrain.m_light;
    // Each keeps to the limit it moves toward only, as a cell loaded darker or brighter may be.
    light = static_cast<int16_t>(sign > 0 ? std::min<int32_t>(kBrightest, light + change)
                                          : std::max<int32_t>(kDarkest, light - change));
  };
  shade(centre, amount);
  // Buildings do not stop the light brushes.
  ForRoundBrush(x, y, radius, [amount, &shade](cMapGrid* cell, float w) {
    // The change fades from the full amount near the centre to nothing at the rim: an amount of 20
    // gives 5 at w = 0.5.
    shade(cell, static_cast<int32_t>(amount - amount * std::sin(w * 0.5 * kPi)));
  });
  Refresh(SquareOf(x, y, radius));
}

void cEditorMain::ResetLighting() {
  TakeSnapshot();
  m_snapshotArmed = false;
  cMapSystem* map = cMapSystem::GetInstance();
  // The loop uses each GetGrid result without a null test, so it relies on an initialised map and
  // on staying within its width and height.
  if (!map->m_initialised) return;
  for (int16_t column = 0; column < map->m_width; ++column)
    for (int16_t row = 0; row < map->m_height; ++row) map->GetGrid(column, row)->m_terrain.m_light = kResetLight;
  Refresh(BrushSquare{0, 0, static_cast<int16_t>(map->m_width - 1), static_cast<int16_t>(map->m_height - 1)});
}

void cEditorMain::PaintTexture(int16_t x, int16_t y, int16_t radius, int16_t strength, bool round) {
  TakeSnapshot();
  m_snapshotArmed = false;
  cMapSystem::GetInstance()->PaintTerrain(x, y, radius, strength, m_terrainId, round);
  Refresh(SquareOf(x, y, radius));
}

void cEditorMain::PaintNonWalkable(int16_t x, int16_t y, int16_t size, bool set) {
  TakeSnapshot();
  m_snapshotArmed = false;
  // The size is divided down to a radius of at least 1: sizes 0 to 3 give 1, 4 gives 2 and 10
  // gives 3. A negative size counts as 0.
  const int16_t radius = static_cast<int16_t>(std::max<int16_t>(size, 0) / 4 + 1);
  cMapSystem::GetInstance()->SetBlockedInCircle(x, y, radius, set ? 1 : 0);
  Refresh(SquareOf(x, y, radius));
}
