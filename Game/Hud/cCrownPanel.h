// The animated repair sign over a building under repair: two frames that alternate every 800 ms
// of game time, so the sign stops while the game is paused. The building's first repair makes
// it; it then stays with the building, adding and removing the sign, and goes with it.
#pragma once

#include <cstdint>

#include "Game/Hud/cAttachedPanel.h"

class cBuildingInstance;

class cCrownPanel final : public cAttachedPanel {
public:
  enum : int32_t { kFrameTime = 800 };  // game ms

  // The building's panel, made on its first repair; the sign shown or removed.
  static void ShowFor(cBuildingInstance& building, bool on);
  // The panel of a building id, or null.
  static cCrownPanel* Find(int32_t buildingId);

  explicit cCrownPanel(cBuildingInstance* building);
  ~cCrownPanel() override;
  void SetRepairIcon(bool on);
  bool OnMouse(int32_t position, int32_t button) override;
  void Update(uint32_t now) override;
  void OnClose() override;
  bool GetWorldPoint(float out[3]) override;

  int16_t m_sign = -1;
  int32_t m_frameTime = 0;
  int16_t m_frame = 0;
  int16_t m_texture = -1;
};
