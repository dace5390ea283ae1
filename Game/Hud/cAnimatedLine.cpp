#include "Game/Hud/cAnimatedLine.h"

void cAnimatedLine::SetEnds(const float start[3], const float end[3]) {
  for (int i = 0; i < 3; ++i) {
    m_start[i] = start[i];
    m_end[i] = end[i];
  }
}

// Not built yet: the HUD's drawing of animated lines
void cAnimatedLine::Draw() {}
