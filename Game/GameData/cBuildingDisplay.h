// Displays of buildings: one model, or three stage models when an animation file is named.
#pragma once

#include "Game/GameData/cMapObjectDisplay.h"

class cBuildingDisplay : public cMapObjectDisplay {
public:
  cBuildingDisplay(int16_t id, const char* name) : cMapObjectDisplay(DISPLAY_KIND_BUILDING, id, name) {}
  const char* GetModelName() const override { return m_model.GetText() ? m_model.GetText() : ""; }

  uint8_t m_hasStages = 0;
  cString m_model;
  int32_t m_exitX = 0;
  int32_t m_exitY = 0;
  int32_t m_radiusB = -1;  // <= 0: not given
};
