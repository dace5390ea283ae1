// The HUD flag of a move point, used when the level has no flag model: an attached panel on the
// point's world position with one picture cut from "FunctionButtons.tga". Its picture shows
// from its first HUD update on, once the panel has been placed.
#pragma once

#include "Game/Hud/cAttachedPanel.h"

class cFloatingGraphic;

class MovePointFlag : public cAttachedPanel {
public:
  explicit MovePointFlag(const float point[3]);
  ~MovePointFlag() override;
  void Update(uint32_t now) override;
  // The HUD's teardown: the point forgets its flag, which then goes.
  void OnClose() override;

  cFloatingGraphic* m_image = nullptr;
};
