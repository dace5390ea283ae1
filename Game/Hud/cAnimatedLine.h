// A dotted line from one world point to another, drawn over the scene: a building's rally lines,
// an army's order lines, the path finder's debug paths.
#pragma once

#include <cstdint>

class cAnimatedLine {
public:
  void SetEnds(const float start[3], const float end[3]);
  void Draw();
  float m_start[3] = {0.0f, 0.0f, 0.0f};
  float m_end[3] = {0.0f, 0.0f, 0.0f};
  uint8_t m_animated = 1;
  uint8_t m_visible = 0;
  // The arrow at the end.
  uint8_t m_endMarker = 0;
};
