// The repair sign the HUD shows over a building while it is repaired, attached to the building
// by its id.
#pragma once

#include <cstdint>

class cCrownPanel {
public:
  explicit cCrownPanel(int32_t buildingId) : m_buildingId(buildingId) {}
  void Show(bool on);
  int32_t m_buildingId;
  uint8_t m_shown = 0;
};
