// The editor's new-map screen: while open it holds the size chosen for a new map.
#pragma once

#include <cstdint>

struct cNewMapMenu {
  // Null while the screen is not open.
  static cNewMapMenu* GetInstance();
  int16_t m_width = 0;
  int16_t m_height = 0;
};
