// Displays of scenery features: trees, rocks, ruins and the like, grouped in the editor's
// categories.
#pragma once

#include "Game/GameData/cMapObjectDisplay.h"

class cFeatureDisplay : public cMapObjectDisplay {
public:
  cFeatureDisplay(int16_t id, const char* name) : cMapObjectDisplay(DISPLAY_KIND_FEATURE, id, name) {}
  const char* GetModelName() const override { return m_model.GetText() ? m_model.GetText() : ""; }

  uint8_t m_useBlocking = 0;  // 1: blocks movement
  uint8_t m_shadows = 1;
  int16_t m_category = -1;
  cString m_model;
  cString m_text;
};
