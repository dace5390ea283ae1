// The crown the HUD shows over a building while it is repaired.
#pragma once

#include <cstdint>

class cBuildingInstance;

class cCrownPanel {
public:
  explicit cCrownPanel(cBuildingInstance* building);
  void Show(bool on);
  uint8_t m_shown = 0;
};
