// The display of the zone flags; the display manager makes exactly one.
#pragma once

#include "Game/GameData/cMapObjectDisplay.h"

class cFlagDisplay : public cMapObjectDisplay {
public:
  cFlagDisplay(int16_t id, const char* name) : cMapObjectDisplay(DISPLAY_KIND_FLAG, id, name) {}
  const char* GetModelName() const override { return m_model.GetText() ? m_model.GetText() : ""; }

  uint8_t m_useBlocking = 0;
  uint8_t m_shadows = 1;
  cString m_model;
};
