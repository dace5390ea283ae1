// A dotted line from one world point to another, drawn over the scene: a building's rally lines,
// an army's order lines, the path finder's debug paths. The dots pulse in a wave from the first
// point to the second, where a marker shrinks; they are worked out in the 1024 x 768 virtual
// screen and only again when the projected ends move.
#pragma once

#include <cstdint>
#include <vector>

class cAnimatedLine {
public:
  enum { kScreenWidth = 1024, kScreenHeight = 768, kMarkerSize = 22 };

  // Stores both world points and works the dots out again when their projections moved.
  void SetEnds(const float start[3], const float end[3]);
  // Once per frame: the dots and the end marker, and the wave moves on.
  void Draw();
  // The dots between two screen points, clipped to the screen; none when the line misses it.
  void ComputeDots(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  // The side of the end marker the next Draw shows.
  int16_t EndMarkerSize() const { return static_cast<int16_t>(kMarkerSize - m_counter); }

  float m_start[3] = {0.0f, 0.0f, 0.0f};
  float m_end[3] = {0.0f, 0.0f, 0.0f};
  // The projected ends in virtual pixels, -1 when they could not be found.
  int32_t m_screen[4] = {-1, -1, -1, -1};
  int16_t m_counter = 0;  // 0..21, one step a draw
  int16_t m_skin = -1;    // the HUD skin's table entry, loaded at the first draw
  int16_t m_dotCount = 0;
  std::vector<int32_t> m_dotX, m_dotY;
  uint8_t m_animated = 1;  // the dots are worked out and drawn
  uint8_t m_visible = 0;
  // The marker on the second point.
  uint8_t m_endMarker = 1;

private:
  // The projected ends, corrected when one lies off the screen; true when they did not move.
  bool ProjectEnds();
};
