// Cell distances, directions, angles and screen projections for every piece of code that
// walks over the map. Distances below 100 cells come from a table of integer square roots.
#pragma once

#include <cstdint>

#include "Framework/Base/Singleton.h"
#include "Game/Map/GridPos.h"
#include "Platform/d3d9/D3D9Types.h"

class cUtility : public SingletonBase<cUtility> {
public:
  enum { kRootTableSize = 10000 };

  cUtility();
  virtual ~cUtility() = default;

  // The square of half side `radius` around (x, y), clipped to the map.
  void GetGridBounds(int16_t x, int16_t y, int16_t radius, GridPos* low, GridPos* high) const;
  // Whole cells, truncated; -1 when the distance does not fit a signed 16-bit value.
  int16_t GetGridDistance(GridPos a, GridPos b) const;
  // Degrees in 45-degree steps from the first cell to the second; equal cells give 270.
  static int16_t GetDirection(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
  // Degrees in [0, 360).
  static float GetAngle(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
  static float GetAngleF(float x1, float y1, float x2, float y2);
  static void RotateVector(D3DVECTOR* out, const D3DVECTOR& v, float radians);
  // True when the point lies in front of the main view's camera; the screen position is
  // written whenever the view could project it.
  static bool WorldToScreen(float x, float y, float z, int* screenX, int* screenY);
  // The main view's ray through a screen position as two points (w = 1); false, with both
  // points left alone, when there is no view to ask.
  static bool ScreenToWorld(int screenX, int screenY, float nearPoint[4], float farPoint[4]);

  uint16_t m_roots[kRootTableSize];
};
