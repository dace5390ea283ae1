/*
 * Builds and keeps a grid of blocking strengths around an origin cell, where 0 is free and 255 the
 * strongest. BuildFromModel sizes the grid with BeginModel, feeds it vertices through
 * AddModelPoint and closes the holes with FillGaps, in that order. The copying constructor derives
 * a turned and scaled mask from another one. Both write cells through Raise, so overlapping
 * contributions keep the highest value and their order does not matter. GetValue reads by position
 * relative to the origin.
 */
#include "Game/Map/cMapBlocker.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/VectorLib.h"
#include "Framework/Base/cFile.h"
#include "Game/Scenario/StoredFields.h"

namespace {

const float kCell = static_cast<float>(kCellSize);

float ReadFloat(const uint8_t* p) {
  float f;
  std::memcpy(&f, p, sizeof f);
  return f;
}
uint16_t ReadU16(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
D3DVECTOR ReadVector(const uint8_t* p) { return {ReadFloat(p), ReadFloat(p + 4), ReadFloat(p + 8)}; }

bool IsIdentity(const D3DMATRIX& m) {
  static const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  return std::memcmp(&m, identity, sizeof identity) == 0;
}

// Skinned layouts: two positions, two bone indexes stored times three, two weights.
const size_t kSkinPos1 = 12, kSkinBone0 = 48, kSkinBone1 = 50, kSkinWeight0 = 52, kSkinWeight1 = 56;

// A size the mask can hold, or -1.
int32_t SideOf(double cells) {
  // The negated test also refuses a value that is not a number. The fraction is cut off: 5.8 gives
  // 5.
  if (!(cells >= 0.0) || cells > cMapBlocker::MAX_SIDE) return -1;
  return static_cast<int32_t>(cells);
}

}  // namespace

void cMapBlocker::Clear() {
  m_mask.clear();
  m_width = m_height = 0;
  m_originX = m_originY = -1;
}

void cMapBlocker::Raise(int32_t x, int32_t y, uint8_t value) {
  if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
  uint8_t& cell = Cell(x, y);
  if (cell < value) cell = value;
}

uint8_t cMapBlocker::GetValue(GridPos relative) const {
  const int32_t x = relative.x + m_originX;
  if (x < 0) return 0;
  const int32_t y = relative.y + m_originY;
  if (y < 0 || x >= m_width || y >= m_height) return 0;
  return CellValue(x, y);
}

int16_t cMapBlocker::Save(cFile& stream, const StoredContext& at) const { return WriteRecord(stream, *this, at); }

int16_t cMapBlocker::Load(cFile& stream, const StoredContext& at) { return ReadRecord(stream, *this, at); }

bool cMapBlocker::BeginModel(float radius) {
  Clear();
  const int32_t side = SideOf(2.0 * radius / kCell);
  if (side < 0 || side + 2 > MAX_SIDE) return false;
  // The two extra cells leave room for points on the rim: a radius of 2.5 cells gives 5 + 2 = 7
  // cells with the origin at 3, covering offsets -3 to 3.
  const int32_t e = side + 2;
  m_width = m_height = e;
  m_mask.assign(static_cast<size_t>(e) * e, 0);
  m_originX = m_originY = static_cast<int16_t>(e / 2);
  return true;
}

void cMapBlocker::AddModelPoint(float x, float y, float z) {
  // Parts far below the ground (about -2000) are not part of the footprint.
  const float c = (z - 10000.0f) / -20000.0f;
  if (!(c < 0.6f)) return;
  // Floor rather than truncation puts a point half a cell left of the origin at offset -1. The
  // range is tested on the floats, so values too large for an integer never reach the casts.
  const float fx = std::floor(x / kCell), fy = std::floor(y / kCell);
  if (!(fx >= -m_originX && fx < m_width - m_originX && fy >= -m_originY && fy < m_height - m_originY)) return;
  const int32_t cx = static_cast<int32_t>(fx) + m_originX;
  const int32_t cy = static_cast<int32_t>(fy) + m_originY;
  // One step is 8 units of height: z = 100 gives 12 and 2040 gives 255. Anything below 8 still
  // gives 1, because 0 would mean a free cell.
  const uint8_t v = z > 2040.0f ? 255 : z < 8.0f ? 1 : static_cast<uint8_t>(static_cast<int32_t>(z / 8.0f));
  Raise(cx, cy, v);
}

void cMapBlocker::FillGaps() {
  // Each line's cells between its first and its last occupied one rise to the lower of the two;
  // the rows first, then the columns over what the rows left.
  const auto fillLines = [this](bool rows) {
    const int32_t lines = rows ? m_height : m_width, length = rows ? m_width : m_height;
    for (int32_t line = 0; line < lines; ++line) {
      const auto x = [&](int32_t i) { return rows ? i : line; };
      const auto y = [&](int32_t i) { return rows ? line : i; };
      int32_t first = length, last = -1;
      for (int32_t i = 0; i < length; ++i)
        if (CellValue(x(i), y(i)) != 0) {
          if (first == length) first = i;
          last = i;
        }
      if (first >= last) continue;
      // A row 0 5 0 0 3 0 becomes 0 5 3 3 3 0; a higher cell in between keeps its value.
      const uint8_t f = std::min(CellValue(x(first), y(first)), CellValue(x(last), y(last)));
      for (int32_t i = first + 1; i < last; ++i) Raise(x(i), y(i), f);
    }
  };
  fillLines(true);
  fillLines(false);
}

bool cMapBlocker::BuildFromModel(Plane* mesh, float radius) {
  if (!BeginModel(radius)) return false;
  if (!mesh) return true;
  const bool borrowed = mesh->is_shallow && mesh->source;
  // Borrowed arrays are handed back at the end, so nothing between here and there may return
  // early.
  if (borrowed) mesh->borrow_source_arrays();
  int stride = 0;
  const uint8_t* vertices = static_cast<const uint8_t*>(mesh->get_vertices(&stride));
  TransformFrame* frames = mesh->get_frames();
  const int32_t frameCount = frames ? mesh->frame_count : 0;
  for (int32_t i = 0; i < frameCount; ++i) frames[i].get_world_matrix();
  const bool skinned = mesh->vertex_type == 7 || mesh->vertex_type == 11;
  // Stays null when the first frame is not to be applied: the mesh is skinned, has no frames, is
  // in world space, or that frame is the identity.
  const D3DMATRIX* frame0 = nullptr;
  if (!skinned && frameCount > 0 && !mesh->world_space && !IsIdentity(*frames[0].get_world_matrix()))
    frame0 = frames[0].get_world_matrix();
  // The stride must cover the last field read: 56 + 4 = 60 bytes for a skinned vertex, 12 for a
  // bare position. Otherwise the mask keeps its size but stays all zero.
  const bool readable = vertices && stride >= (skinned ? static_cast<int>(kSkinWeight1 + 4) : 12);
  for (int32_t v = 0; readable && v < mesh->vertex_count; ++v) {
    const uint8_t* p = vertices + static_cast<size_t>(v) * stride;
    D3DVECTOR at;
    if (skinned) {
      const int32_t b0 = ReadU16(p + kSkinBone0) / 3, b1 = ReadU16(p + kSkinBone1) / 3;
      // A vertex naming a bone the mesh does not have is left out, never read.
      if (b0 >= frameCount || b1 >= frameCount) continue;
      // The two positions go through different bones, so both are transformed before they are
      // blended; a full first weight spares the second transform.
      const float w0 = ReadFloat(p + kSkinWeight0), w1 = ReadFloat(p + kSkinWeight1);
      D3DVECTOR p0;
      point_transform(p0, ReadVector(p), *frames[b0].get_world_matrix());
      if (w0 == 1.0f && w1 == 0.0f) {
        at = p0;
      } else {
        D3DVECTOR p1;
        point_transform(p1, ReadVector(p + kSkinPos1), *frames[b1].get_world_matrix());
        at = {p0.x * w0 + p1.x * w1, p0.y * w0 + p1.y * w1, p0.z * w0 + p1.z * w1};
      }
    } else {
      at = ReadVector(p);
      if (frame0) point_transform(at, *frame0);
    }
    AddModelPoint(at.x, at.y, at.z);
  }
  // Vertices mark only the cells they stand in, so the cells between them are filled here, once
  // all points are in.
  FillGaps();
  if (borrowed) mesh->return_source_arrays();
  return true;
}

cMapBlocker::cMapBlocker(const cMapBlocker& source, float angle, float scale) {
  const int32_t width = SideOf(std::ceil(static_cast<double>(source.m_width) * scale));
  const int32_t height = SideOf(std::ceil(static_cast<double>(source.m_height) * scale));
  // A scale that gives no size a mask can hold (negative, not a number, far too large) leaves
  // the copy empty.
  const float originX = source.m_originX * scale;
  const float originY = source.m_originY * scale;
  if (width < 0 || height < 0 || !std::isfinite(angle) || !(std::fabs(originX) <= INT16_MAX) ||
      !(std::fabs(originY) <= INT16_MAX))
    return;
  m_width = width;
  m_height = height;
  m_mask.assign(static_cast<size_t>(width) * height, 0);
  m_originX = static_cast<int16_t>(originX);
  m_originY = static_cast<int16_t>(originY);
  const float offX = source.m_originX * scale * kCell, offY = source.m_originY * scale * kCell;
  // Extra cells on each side close the gaps that enlarging opens: scale 1 gives 0, scale 2 gives
  // ceil(0.5) = 1 and so a 3 by 3 block.
  const int32_t k = static_cast<int32_t>(std::ceil((scale - 1.0f) / 2.0f));
  const float c = static_cast<float>(std::cos(angle) * scale);
  const float n = static_cast<float>(std::sin(angle) * scale);
  auto cellOf = [&](float px, float py, int32_t& cx, int32_t& cy) {
    // Turns around the source's origin, then shifts by the scaled origin: at a quarter turn and
    // scale 1, offset (2, 0) lands at about (0, 2).
    const float wx = px * c - py * n + offX, wy = px * n + py * c + offY;
    cx = static_cast<int32_t>(wx / kCell);
    cy = static_cast<int32_t>(wy / kCell);
  };
  for (int32_t y = 0; y < source.m_height; ++y) {
    for (int32_t x = 0; x < source.m_width; ++x) {
      const uint8_t v = source.CellValue(x, y);
      if (v == 0) continue;
      const float g = static_cast<float>(x - source.m_originX), h = static_cast<float>(y - source.m_originY);
      const float scaled = v * scale;
      // Strength follows the scale: at 1.5, 100 becomes 150 and 200 is held at 255. The floor of 1
      // keeps a weak cell occupied when shrinking.
      const uint8_t o = scaled < 1.0f ? 1 : scaled >= 255.0f ? 255 : static_cast<uint8_t>(scaled);
      int32_t cx, cy;
      cellOf(g * kCell, h * kCell, cx, cy);
      for (int32_t dy = -k; dy <= k; ++dy)
        for (int32_t dx = -k; dx <= k; ++dx) Raise(cx + dx, cy + dy, o);
      // A turned cell can straddle several target cells, so its other corners and its centre are
      // marked too.
      const float corners[4][2] = {{g + 1, h}, {g, h + 1}, {g + 1, h + 1}, {g + 0.5f, h + 0.5f}};
      for (const auto& corner : corners) {
        cellOf(corner[0] * kCell, corner[1] * kCell, cx, cy);
        Raise(cx, cy, o);
      }
    }
  }
}
