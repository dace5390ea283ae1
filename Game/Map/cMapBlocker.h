// The footprint of a building or feature: a small grid of map cells around the object's own
// cell that says which cells it occupies. Built once per model by laying its vertices over the
// cell grid, kept by features in a blocking file, and copied turned and scaled by each
// instance for the heading and scale at which it stands.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Game/Map/GridPos.h"
#include "Game/Scenario/StoredFields.h"

class cFile;
struct Plane;

class cMapBlocker {
public:
  // The widest footprint a mask may have, in cells: far beyond any model (a side of 512 cells
  // is over 30,000 world units), small enough that a damaged size can do no harm.
  enum { MAX_SIDE = 512 };

  cMapBlocker() = default;
  // A copy turned by angle (radians) about the corner of the object's own cell and scaled;
  // it keeps the scaled size of the source.
  cMapBlocker(const cMapBlocker& source, float angle, float scale);
  virtual ~cMapBlocker() = default;
  cMapBlocker(const cMapBlocker&) = default;
  cMapBlocker& operator=(const cMapBlocker&) = default;

  // 0 outside the mask.
  uint8_t GetValue(GridPos relative) const;
  bool IsBlocked(GridPos relative) const { return GetValue(relative) != 0; }
  // How high the footprint rises on the cell, in steps of 8 units; 0 outside the mask.
  int16_t GetHeightAt(GridPos relative) const { return static_cast<int16_t>(GetValue(relative) * 8); }

  // The footprint record, the same in every version: its size and origin, then the cells
  // column by column. A loaded cell is 1 when occupied at any height.
  template <class F>
  void Fields(F& f, const StoredContext&) {
    f("width", m_width);
    f.Check(m_width >= 0 && m_width <= MAX_SIDE);
    f("height", m_height);
    f.Check(m_height >= 0 && m_height <= MAX_SIDE);
    f("originX", m_originX);
    f("originY", m_originY);
    if constexpr (F::kReading) {
      if (!f.Ok()) return;
      m_mask.assign(static_cast<size_t>(m_width) * static_cast<size_t>(m_height), 0);
    }
    for (int32_t x = 0; x < m_width; ++x)
      for (int32_t y = 0; y < m_height; ++y) {
        uint8_t& cell = Cell(x, y);
        f("cell", cell);
        if (F::kReading) cell = cell != 0 ? 1 : 0;
      }
  }
  int16_t Save(cFile& stream, const StoredContext& at) const;
  // Takes the record only when every field was there and the size fits; otherwise the mask is
  // left as it was.
  int16_t Load(cFile& stream, const StoredContext& at);

  // Replaces the mask with the footprint of a model standing at (0, 0, 0): its main mesh, as
  // posed, and its bounding-sphere radius. False, with the mask empty, when the radius gives
  // no footprint a mask can hold.
  bool BuildFromModel(Plane* mesh, float radius);

  // The steps of BuildFromModel, for any source of points: an empty square mask sized for the
  // radius with the origin in its middle cell (false when the radius gives no size a mask can
  // hold), then every point raises its cell to its height class, then the gaps between the
  // occupied cells of each row and then of each column are filled.
  bool BeginModel(float radius);
  void AddModelPoint(float x, float y, float z);
  void FillGaps();

  std::vector<uint8_t> m_mask;  // cell (x, y) at x + y * m_width; 0 free
  int32_t m_width = 0;
  int32_t m_height = 0;
  int16_t m_originX = -1;
  int16_t m_originY = -1;

private:
  uint8_t& Cell(int32_t x, int32_t y) { return m_mask[static_cast<size_t>(x) + static_cast<size_t>(y) * m_width]; }
  uint8_t CellValue(int32_t x, int32_t y) const {
    return m_mask[static_cast<size_t>(x) + static_cast<size_t>(y) * m_width];
  }
  void Raise(int32_t x, int32_t y, uint8_t value);
  void Clear();
};
