// The map's bulk changes of the ground: the editor's terrain and blocking brushes, the import
// of a new map from pictures, the preprocessing of a loaded level and the building shadows.
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "Framework/Text/cVorlTexture.h"
#include "Game/Map/cMapListener.h"
#include "Game/Map/cGridIterator.h"
#include "Game/Map/cMapSectorData.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Map/cTerrainSystem.h"
#include "Game/Map/cUtility.h"
#include "Platform/d3d9/D3D9.h"

namespace {

// PaintTerrain walks this many cells beyond the brush radius. Those outer cells keep their terrain
// and are only flagged for blending, so the new ground can fade into the old.
constexpr int kBrushMargin = 4;
constexpr int kMaxBlendClass = 5;
constexpr int kBlockSize = 50;
constexpr int kElevationThreshold = 20;
constexpr int kShadowLength = 8;
// In radians this is 80 degrees, whose tangent is about 5.67. Holding the slope there keeps it
// finite as the sun nears the zenith, where the tangent runs off to infinity.
constexpr float kSteepElevation = 1.3962634f;
constexpr float kSteepSlope = 5.67f;

// A picture read for the import: its top level locked for as long as the import reads it.
class ImportPicture {
public:
  ImportPicture() = default;
  ~ImportPicture() { Release(); }
  ImportPicture(const ImportPicture&) = delete;
  ImportPicture& operator=(const ImportPicture&) = delete;

  // Leaves the object either fully loaded and locked or empty, since each failing path goes
  // through Release. Calling it again first drops the earlier picture, which lets ImportMaps use
  // one object for both files.
  bool Load(const char* file) {
    Release();
    m_texture = std::make_unique<cVorlTexture>();
    if (m_texture->Load(file, 1, false) != 0 || m_texture->CreateDeviceTexture() != 0 || !m_texture->GetTexture()) {
      Release();
      return false;
    }
    IDirect3DTexture9* texture = m_texture->GetTexture();
    D3DSURFACE_DESC desc;
    if (FAILED(texture->GetLevelDesc(0, &desc))) {
      Release();
      return false;
    }
    // PixelForCell reads three separate bytes per pixel, so just the plain 24 and 32 bit layouts
    // are accepted; compressed or 16-bit pixels would be misread.
    if (desc.Format == D3DFMT_R8G8B8) {
      m_bytesPerPixel = 3;
    } else if (desc.Format == D3DFMT_A8R8G8B8 || desc.Format == D3DFMT_X8R8G8B8) {
      m_bytesPerPixel = 4;
    } else {
      Release();
      return false;
    }
    D3DLOCKED_RECT rect;
    if (FAILED(texture->LockRect(0, &rect, nullptr, 0)) || !rect.pBits) {
      Release();
      return false;
    }
    // Set as soon as the lock succeeds, so that the size check below can bail out through Release
    // and still have the level unlocked.
    m_locked = true;
    m_pixels = static_cast<const uint8_t*>(rect.pBits);
    m_pitch = rect.Pitch;
    // The level is never smaller than the size the texture reports; reading stays inside it.
    m_width = std::min<int32_t>(m_texture->GetWidth(), static_cast<int32_t>(desc.Width));
    m_height = std::min<int32_t>(m_texture->GetHeight(), static_cast<int32_t>(desc.Height));
    if (m_width < 1 || m_height < 1) {
      Release();
      return false;
    }
    return true;
  }

  // The unlock has to come before the reset, because the device texture is reached through
  // m_texture. Calling it twice is harmless: the second call finds no texture and does nothing.
  void Release() {
    if (m_texture) {
      if (m_locked && m_texture->GetTexture()) m_texture->GetTexture()->UnlockRect(0);
    }
    m_texture.reset();
    m_locked = false;
    m_pixels = nullptr;
  }

  // The pixel that covers cell (x, y) of a map of that size: its bytes b0, b1, b2 in memory.
  const uint8_t* PixelForCell(int32_t x, int32_t y, int32_t mapWidth, int32_t mapHeight) const {
    // Scales with integer division, rounding down. For a picture 256 wide and a map 500 wide, cell
    // 499 gives 256 * 499 / 500 = 255, the last column. With x and y inside the map the result
    // stays inside the picture. Rows are stepped by the pitch, which may be longer than the pixels
    // of a row.
    const int32_t px = m_width * x / mapWidth;
    const int32_t py = m_height * y / mapHeight;
    return m_pixels + static_cast<ptrdiff_t>(py) * m_pitch + static_cast<ptrdiff_t>(px) * m_bytesPerPixel;
  }

private:
  std::unique_ptr<cVorlTexture> m_texture;
  bool m_locked = false;
  const uint8_t* m_pixels = nullptr;
  int32_t m_pitch = 0;
  int32_t m_bytesPerPixel = 0;
  int32_t m_width = 0, m_height = 0;
};

int16_t Clamp(int32_t v, int32_t low, int32_t high) {
  return static_cast<int16_t>(v < low ? low : (v > high ? high : v));
}

// The shadow reach of one line step and the slope of the sun for an elevation.
struct SunLine {
  int16_t dx, dy;
  float stepLength;
  float slope;
};

// The offsets are cut to whole cells toward zero, and the step length is worked out from the cut
// values. Heading 0 gives dx 8, dy 0 and a step of exactly one cell size; at 45 degrees both are 5
// (from 5.66), so the reach is about 7.07 cells and a step about 0.88 of a cell.
SunLine MakeSunLine(float heading, float elevation) {
  SunLine s;
  s.dx = static_cast<int16_t>(std::cos(heading) * kShadowLength);
  s.dy = static_cast<int16_t>(std::sin(heading) * kShadowLength);
  const float reach = std::hypot(static_cast<float>(s.dx * kCellSize), static_cast<float>(s.dy * kCellSize));
  s.stepLength = reach / kShadowLength;
  s.slope = elevation > kSteepElevation ? kSteepSlope : (elevation <= 0.0f ? 0.0f : std::tan(elevation));
  return s;
}

// The shadow line starts at the building's top and drops by stepLength * slope per step; a cell is
// dark while its ground is at or below that line. With a step of 10 and a slope of 0.5, four steps
// drop 20, so a top at 150 darkens ground at 130 but not at 131.
bool InShadow(const SunLine& sun, int steps, const cMapGrid* building, const cMapGrid* cell) {
  const int32_t top = building->m_height + building->m_buildingHeight;
  return static_cast<float>(steps) * sun.stepLength * sun.slope <= static_cast<float>(top - cell->m_height);
}

}  // namespace

void cMapSystem::PaintTerrain(int16_t x, int16_t y, int16_t radius, int16_t strength, int16_t terrainId, bool circle) {
  if (!m_initialised) return;
  // Strengths 7 to 16 give class 1, and 47 or more give 5. Below 7 the class is 0, which changes
  // the terrain but leaves the cell's blend class and pending flag alone; ImportMaps paints with
  // strength 2 for that effect.
  int blendClass = (strength + 3) / 10;
  if (blendClass > kMaxBlendClass) blendClass = kMaxBlendClass;
  if (blendClass < 0) blendClass = 0;
  const int32_t reach = radius + kBrushMargin;
  const GridPos centre(x, y);
  const cUtility* utility = cUtility::GetInstance();
  cGridIterator it(x, y, static_cast<int16_t>(reach), circle ? cGridIterator::kCircle : 0);
  while (const GridPos* p = it.Next()) {
    cMapGrid* cell = GetGrid(*p);
    if (!cell) continue;
    const int32_t distance =
        circle ? utility->GetGridDistance(centre, *p) : std::max(std::abs(p->x - x), std::abs(p->y - y));
    // The comparison is strict, so a square brush of radius 1 paints one cell and one of radius 2
    // paints 3 by 3.
    if (distance < radius) {
      if (blendClass != 0) cell->m_terrain.m_blendClass = static_cast<uint8_t>(blendClass);
      cell->SetTerrain(terrainId);
    }
    if (blendClass != 0) cell->m_blendPending = 1;
  }
  // Turns the reached cells into sector columns and rows. On a map 500 wide, x 98 with reach 7
  // covers cells 91 to 105 and so columns 9 and 10.
  const int firstColumn = std::max(0, x - reach) / kSectorStep;
  const int lastColumn = std::min<int>(m_width - 1, x + reach) / kSectorStep;
  const int firstRow = std::max(0, y - reach) / kSectorStep;
  const int lastRow = std::min<int>(m_height - 1, y + reach) / kSectorStep;
  // Sectors are numbered column by column, so a row at or past m_sectorsDown would land in the
  // next column; the loop bounds prevent that.
  for (int column = firstColumn; column <= lastColumn && column < m_sectorsAcross; ++column)
    for (int row = firstRow; row <= lastRow && row < m_sectorsDown; ++row)
      if (cMapSectorData* sector = GetSectorData(static_cast<int16_t>(column * m_sectorsDown + row)))
        sector->m_blendPending = 1;
}

// Only the lowest bit of blocked counts: 1 sets the flag, 0 or 2 clears it. Before the map is set
// up GetGrid gives null for each cell and nothing happens.
void cMapSystem::SetBlockedInCircle(int16_t x, int16_t y, int16_t radius, int blocked) {
  cGridIterator it(x, y, radius, cGridIterator::kCircle);
  while (const GridPos* p = it.Next()) {
    cMapGrid* cell = GetGrid(*p);
    if (!cell) continue;
    if (blocked & 1)
      cell->m_flags |= cMapGrid::FLAG_BLOCKED;
    else
      cell->m_flags &= static_cast<uint8_t>(~cMapGrid::FLAG_BLOCKED);
  }
}

// Scans the whole map, and the class given here replaces whatever class the brush stored in a
// pending cell.
void cMapSystem::ApplyPendingBlends(uint8_t blendClass) {
  if (!m_initialised) return;
  const int32_t count = static_cast<int32_t>(m_width) * m_height;
  for (int32_t i = 0; i < count; ++i) {
    cMapGrid& cell = m_cells[i];
    if (!cell.m_blendPending) continue;
    cell.m_terrain.m_blendClass = blendClass;
    cell.ResetTerrainBlend();
  }
}

// Heights are imported before colours, each as a complete step. If the colour picture is refused,
// the result is false but heights already imported stay.
bool cMapSystem::ImportMaps(const char* heightFile, const char* colourFile, int16_t scheme) {
  if (!m_initialised) return false;
  const GridPos low(0, 0), high(static_cast<int16_t>(m_width - 1), static_cast<int16_t>(m_height - 1));
  ImportPicture picture;
  if (heightFile) {
    if (!picture.Load(heightFile)) {
      cMapListeners::ImportRefused(heightFile);
      return false;
    }
    // Every scheme of the catalogue can be chosen, the first included; below 0 keeps the
    // current one and paints nothing by height.
    cTerrainSystem* terrains = cTerrainSystem::GetInstance();
    const bool painted = scheme >= 0 && scheme < terrains->m_schemeCount;
    if (painted) terrains->m_currentScheme = scheme;
    for (int16_t y = 0; y < m_height; ++y)
      for (int16_t x = 0; x < m_width; ++x) {
        cMapGrid* cell = GetGrid(x, y);
        const uint8_t* b = picture.PixelForCell(x, y, m_width, m_height);
        // Three bytes summed times 5/3 is five height units per step of average brightness. Black
        // gives -200, a grey of 100 gives 300 and white gives 1075, all within 16 bits.
        // Multiplying before dividing keeps the fraction until the end.
        cell->m_height = static_cast<int16_t>((b[0] + b[1] + b[2]) * 5 / 3 - 200);
        cell->UpdateWorldPosition();
      }
    // Painting gets its own pass so that all heights are in place before terrains are picked by
    // height and slope.
    if (painted)
      for (int16_t y = 0; y < m_height; ++y)
        for (int16_t x = 0; x < m_width; ++x) PaintTerrain(x, y, 1, 2, -1, true);
    picture.Release();
    RefreshSectorsInRect(low, high);
    ApplyPendingBlends(15);
  }
  if (colourFile) {
    if (!picture.Load(colourFile)) {
      cMapListeners::ImportRefused(colourFile);
      return false;
    }
    const cTerrainSystem* terrains = cTerrainSystem::GetInstance();
    for (int16_t y = 0; y < m_height; ++y)
      for (int16_t x = 0; x < m_width; ++x) {
        // These formats store blue first in memory, so the bytes are handed over in reverse, as
        // red, green, blue. A colour that yields no terrain leaves the cell as it was.
        const uint8_t* b = picture.PixelForCell(x, y, m_width, m_height);
        // The catalogue answers with a terrain's position; cells hold terrain ids.
        const TerrainType* terrain = terrains->GetTerrain(terrains->FindTerrainByColour(b[2], b[1], b[0]));
        if (terrain) PaintTerrain(x, y, 1, 2, static_cast<int16_t>(terrain->id), true);
      }
    RefreshSectorsInRect(low, high);
    ApplyPendingBlends(5);
    picture.Release();
  }
  return true;
}

void cMapSystem::PreProcessCoverAndElevation() {
  if (!m_initialised) return;
  // Rounds up, so a partial block at the edge gets its own entry: 120 cells make 3 blocks, the
  // last 20 wide.
  const int32_t across = (m_width + kBlockSize - 1) / kBlockSize;
  const int32_t down = (m_height + kBlockSize - 1) / kBlockSize;
  // A block holds at most 2500 cells of 16-bit height, about 82 million in sum, which fits 32
  // bits. The sum over the whole map is kept in 64.
  std::vector<int32_t> sums(static_cast<size_t>(across * down), 0);
  std::vector<int32_t> counts(sums.size(), 0);
  int64_t total = 0;
  auto blockOf = [down](int32_t x, int32_t y) { return static_cast<size_t>(down * (x / kBlockSize) + y / kBlockSize); };
  for (int16_t x = 0; x < m_width; ++x)
    for (int16_t y = 0; y < m_height; ++y) {
      const int16_t h = GetGrid(x, y)->m_height;
      sums[blockOf(x, y)] += h;
      ++counts[blockOf(x, y)];
      total += h;
    }
  m_meanHeight = static_cast<int16_t>(total / (static_cast<int64_t>(m_width) * m_height));
  // Needs a second pass because a block's mean is known only once all its cells are summed.
  for (int16_t x = 0; x < m_width; ++x)
    for (int16_t y = 0; y < m_height; ++y) {
      cMapGrid* cell = GetGrid(x, y);
      const size_t block = blockOf(x, y);
      const int32_t mean = counts[block] ? sums[block] / counts[block] : 0;
      // A cell must stand more than 20 above its block's mean: with a mean of 100, 120 does not
      // count and 121 does. Flags are only added here, so ones set earlier remain.
      if (mean + kElevationThreshold < cell->m_height) cell->m_flags |= cMapGrid::FLAG_ELEVATED;
      // A blocker gives cover to its own cell and the eight around it; neighbours off the map come
      // back null and are skipped.
      if (cell->m_blockerCount > 0)
        for (int dx = -1; dx <= 1; ++dx)
          for (int dy = -1; dy <= 1; ++dy)
            if (cMapGrid* n = GetGrid(static_cast<int16_t>(x + dx), static_cast<int16_t>(y + dy)))
              n->m_flags |= cMapGrid::FLAG_COVER;
    }
}

void cMapSystem::AddBuildingShadow(GridPos cell, float heading, float elevation) {
  const cMapGrid* building = GetGrid(cell);
  if (!building) return;
  const SunLine sun = MakeSunLine(heading, elevation);
  const GridPos end(static_cast<int16_t>(cell.x + sun.dx), static_cast<int16_t>(cell.y + sun.dy));
  cGridIterator line(cell, end, cGridIterator::kLine);
  int steps = 0;
  while (const GridPos* p = line.Next()) {
    cMapGrid* c = GetGrid(*p);
    // The walk ends at the first cell that is off the map or too high for the shadow, so lower
    // ground behind a rise is not darkened.
    if (!c || !InShadow(sun, steps, building, c)) break;
    ++c->m_shadowCount;
    ++steps;
  }
}

void cMapSystem::RecomputeShadows(GridPos low, GridPos high, float heading, float elevation, int flags) {
  if (!m_initialised) return;
  const SunLine sun = MakeSunLine(heading, elevation);
  // Widens the region toward where shadows fall, then clamps it to the map. Columns 20 to 30 with
  // dx -5 become 15 to 30.
  const int16_t x0 = Clamp(low.x + (sun.dx < 0 ? sun.dx : 0), 0, m_width - 1);
  const int16_t x1 = Clamp(high.x + (sun.dx < 0 ? 0 : sun.dx), 0, m_width - 1);
  const int16_t y0 = Clamp(low.y + (sun.dy < 0 ? sun.dy : 0), 0, m_height - 1);
  const int16_t y1 = Clamp(high.y + (sun.dy < 0 ? 0 : sun.dy), 0, m_height - 1);
  // The reset runs before the count, so flags 3 recounts from zero, while 2 alone adds to the
  // counts already there.
  if (flags & 1)
    for (int16_t x = x0; x <= x1; ++x)
      for (int16_t y = y0; y <= y1; ++y) GetGrid(x, y)->m_shadowCount = 0;
  if (flags & 2) {
    for (int16_t x = x0; x <= x1; ++x)
      for (int16_t y = y0; y <= y1; ++y) {
        cMapGrid* c = GetGrid(x, y);
        // Looks back from the cell toward the sun: the line starts where a building's shadow could
        // just reach this cell and ends on the cell itself.
        const GridPos start(static_cast<int16_t>(x - sun.dx), static_cast<int16_t>(y - sun.dy));
        cGridIterator line(start, GridPos(x, y), cGridIterator::kLine);
        // The line holds at most nine cells: the sun's reach and the cell itself.
        const cMapGrid* cells[kShadowLength * 2 + 2];
        int n = 0;
        while (const GridPos* p = line.Next())
          if (n < static_cast<int>(sizeof cells / sizeof cells[0])) cells[n++] = GetGrid(*p);
        // Entry i lies n - 1 - i steps from the cell; with nine entries the first is 8 steps away
        // and the last is the cell itself. The first building that shades the cell ends the
        // search, so one pass adds at most 1.
        for (int i = 0; i < n; ++i) {
          const cMapGrid* b = cells[i];
          if (b && b->m_buildingHeight > 0 && InShadow(sun, n - 1 - i, b, c)) {
            ++c->m_shadowCount;
            break;
          }
        }
      }
  }
  cMapListeners::ShadowsChanged(GridPos(x0, y0), GridPos(x1, y1));
}
